// Renders the edit view with a crop region drawn on the preview, its frame and eight grab handles
// shown over the photo, for a look.
#include "EditViewFixture.h"
#include "ImageBoxView.h"

#include <QLabel>
#include <QRadioButton>

TEST_F(EditViewTest, RendersACropSelectionWithItsHandles) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Crop"));
    panels().picCrop->optCropSelect[0]->click();
    w.ibMainBox.setAutoZoom(false);
    w.ibMainBox.setZoom(100);
    w.subResize();
    click(panels().picCrop->chkCropMouse);
    const QPoint from(120, 90), to(420, 330);
    QTest::mouseMove(w.ibMain, from);
    QTest::mousePress(w.ibMain, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.ibMain, to);
    QTest::mouseRelease(w.ibMain, Qt::LeftButton, {}, to);
    ASSERT_EQ(w.ibMainBox.Overlay().size(), 17u) << "the frame and two squares a handle";
    EXPECT_TRUE(testsupport::renderScreen(w, QStringLiteral("editview-crop-selection")));
}
