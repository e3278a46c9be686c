// The main window, the edit view and the batch summary on a plain and on a scaled display: every
// caption fits where it is shown and every picture has a form for the screen's pixels. Built twice,
// once with QUILLOMAR_TEST_SCALE=2 (two screen pixels to each of Qt's); the pictures of each run
// are saved under screens/ with the scale in their names.
#include <QByteArray>
#include <QtGlobal>

#ifndef QUILLOMAR_TEST_SCALE
#define QUILLOMAR_TEST_SCALE 1
#endif

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaleSet = qputenv("QT_SCALE_FACTOR", QByteArray::number(QUILLOMAR_TEST_SCALE));
} // namespace

#include "EditViewFixture.h"
#include "QtDialogService.h"
#include "ScreenChecks.h"
#include "isExplorerBar.h"

#include <QDir>
#include <QMessageBox>
#include <QScreen>

class WholeCaptionsTest : public EditViewTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kScaleSet);
        ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
                         QUILLOMAR_TEST_SCALE);
        EditViewTest::SetUp();
    }

    // Saves the widget's picture as screens/<name>@<scale>x.png and checks it.
    void look(QWidget& widget, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1@%2x.png").arg(name).arg(QUILLOMAR_TEST_SCALE);
        EXPECT_TRUE(widget.grab().toImage().save(QDir(testsupport::screensDir()).filePath(file)));
        const QStringList cut = testsupport::fncCutCaptions(widget);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        const QStringList coarse = testsupport::fncCoarsePictures(widget);
        EXPECT_TRUE(coarse.isEmpty()) << coarse.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(WholeCaptionsTest, TheExplorerAndTheEditViewShowWholeCaptionsAndSharpPictures) {
    writePhoto(QStringLiteral("a.jpg"), 968, 787);
    frmMain& w = start();
    w.cmdAddToQueue->click();
    look(w, QStringLiteral("whole-explorer"));
    click(w.CmdPreviewEdit);
    look(w, QStringLiteral("whole-edit"));
    for (const char* task : {"Text", "Resize", "Frame", "Mask", "Shadow"}) {
        chooseTask(QString::fromLatin1(task));
        look(w, QStringLiteral("whole-edit-%1").arg(QString::fromLatin1(task).toLower()));
    }
    // The task basket's list and toolbar, under the explorer's tab.
    click(w.cmdOK);
    click(w.CmdPreviewEdit);
    w.tbsBrowse->setCurrentIndex(1);
    look(w, QStringLiteral("whole-task-basket"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(WholeCaptionsTest, TheBatchSummaryShowsItsWholeTitle) {
    shell::MessageRequest request;
    request.caption = QStringLiteral("Quillomar Photo Batch Processor");
    request.text = QStringLiteral("1 photo saved.");
    QMessageBox box;
    shell::QtDialogService::subPrepareMessageBox(box, request);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_GE(box.width(), shell::QtDialogService::fncTitleWidth(box));
    look(box, QStringLiteral("whole-summary"));
}
