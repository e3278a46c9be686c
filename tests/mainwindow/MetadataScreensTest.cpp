// Renders the metadata panel with both tabs filled and each of its dialogs, for a look.
#include "AttributeExchange.h"
#include "MetadataPanelFixture.h"
#include "frmExifEditAttribute.h"
#include "frmExifNewAttribute.h"
#include "frmIPTCCategory.h"
#include "frmIPTCKeywords.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>

namespace {

// Shows the widget, waits until the window system has exposed it and drains pending events so it
// is laid out and painted, then saves a grab into the screens folder; a null image or a failed
// save fails the test but lets it go on.
void render(QWidget& widget, const QString& name) {
    widget.show();
    // An assertion inside this helper returns only from render, so the test continues with the
    // next dialog even if this window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    const QImage shot = widget.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testsupport::screensDir()).filePath(name)));
}

} // namespace

TEST_F(MetadataPanelTest, RendersThePanelAndItsDialogs) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    {
        // The box lives only inside this block, so it is gone before the window loads the same
        // file and shows these IPTC values on its second tab.
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path("camera.jpg")));
        box.setIptcCaption("Harbour at dawn");
        box.setIptcCity("Porto");
        box.IptcAddKeyword("boats");
        box.IptcAddKeyword("sea");
        box.IptcAddSupplementalCategory("Travel");
        box.setIptcUrgency(5);
        box.setIptcDateCreated(QDate(2006, 12, 10));
        ASSERT_TRUE(box.WriteMetadata(path("camera.jpg")));
    }
    startWithPhotos();
    showFile("camera.jpg");
    clickRow(w->lvExif, exifRow("Model"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PicMetadata->grab().toImage().save(
        QDir(testsupport::screensDir()).filePath("metadata-exif.png")));
    showTab(1);
    clickRow(w->lvIPTC, iptcRow("Keywords"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PicMetadata->grab().toImage().save(
        QDir(testsupport::screensDir()).filePath("metadata-iptc.png")));

    // The edit dialog is built after the globals are set; a text value and then a QDateTime value
    // give two renderings of the same dialog.
    modMetadata::gAttributeName = "ImageDescription";
    modMetadata::gAttributeValue = QStringLiteral("Boats in the harbour at dawn");
    frmExifEditAttribute editText;
    render(editText, "metadata-edit-text.png");
    modMetadata::gAttributeName = "DateTimeOriginal";
    modMetadata::gAttributeValue = QDateTime(QDate(2006, 12, 10), QTime(23, 58, 20));
    frmExifEditAttribute editDate;
    render(editDate, "metadata-edit-date.png");
    // The add dialog is given the basket's EXIF list; the attribute and value are filled in before
    // the grab.
    frmExifNewAttribute add(b->lvExifList);
    add.cmbAttribute->setCurrentText("Artist");
    QTest::keyClicks(add.txtValue, "Jane Doe");
    render(add, "metadata-add.png");
    frmIPTCKeywords keywords;
    // subSetUp receives the main window's image box, which holds the keywords written to
    // camera.jpg above.
    keywords.subSetUp(w->ibMainBox);
    render(keywords, "metadata-keywords.png");
    frmIPTCCategory categories;
    categories.subSetUp(w->ibMainBox);
    render(categories, "metadata-categories.png");
}
