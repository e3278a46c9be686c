// The main road through the program's own window: photos listed and added to the basket, a task
// list opened from its file, "Save images into JPEG files in batch" answered in the options
// dialog, and the JPEG files read back by other programs; then the basket printed to a PDF file.
#include "FrameArtwork.h"
#include "ImageBox.h"
#include "MainWindowOutputs.h"
#include "PermissionsObeyed.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modMetadata.h"
#include "modSaveOpenImageList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using roadsupport::run;
using roadsupport::whenModal;

QString exiv2Value(const QString& path, const char* key) {
    return run(QStringLiteral("exiv2"), {QStringLiteral("-q"), QStringLiteral("-K"),
                                         QString::fromLatin1(key), QStringLiteral("-Pv"), path});
}

class MainRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        photos = dir.filePath(QStringLiteral("photos"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(photos);
        QDir().mkpath(out);
        for (int i = 1; i <= 3; ++i) {
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(640, 480, unsigned(i))));
            ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Canon")));
            ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Model"), QStringLiteral("EOS 5")));
            box.JpegQuality = 92;
            ASSERT_TRUE(box.SaveFile(photos + QStringLiteral("/p%1.jpg").arg(i)));
        }
        window = roadsupport::startWindow();
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    // Lists the photo folder in the folder view, selects every photo and adds them to the basket.
    void fillBasket() { roadsupport::listAndAddAll(*window, photos, 3); }

    // Writes a task-list file (resize, rotate, text, frame) and opens it into the window's lists.
    void openTaskList() {
        QStandardItemModel list;
        subAppendTaskRecord(list, testsupport::fncTask(TaskType::Resize, {"False", "50"}));
        subAppendTaskRecord(list, testsupport::fncTask(TaskType::Rotate, {"False", "90", "0"}));
        subAppendTaskRecord(
            list, testsupport::fncTask(TaskType::Text,
                                       {"False", "True", "False", "0", "0", "DejaVu Sans", "10",
                                        "False", "False", "False", "0", "0", "0", "5", "Trip"}));
        subAppendTaskRecord(list, testsupport::fncTask(TaskType::Frame, {"0", "0", "2", "1"}));
        QString file = dir.filePath(QStringLiteral("road.tbf"));
        ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(file, list));
        ASSERT_TRUE(modSaveOpenImageList::fncOpenTaskBasket(
            file, window->lvEditModel, window->lvEditPreviewModel, window->lvEditBatch, false));
        ASSERT_EQ(window->lvEditBatch.rowCount(), 4);
    }

    QTemporaryDir dir;
    QString photos;
    QString out;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

TEST_F(MainRoadTest, BasketTasksAndOptionsBecomeJpegFiles) {
    fillBasket();
    openTaskList();

    bool answered = false;
    dialogs.answerFolder(out);
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->sldJPGQuality->setValue(77);
        dialog->chkJPGProgressive->setChecked(true);
        dialog->OptName[1]->click();
        dialog->cboRenamePrefix->setCurrentText(QStringLiteral("[Resulting resolution]"));
        dialog->cboSeparator1->setCurrentText(QStringLiteral("_"));
        dialog->cboSeparator2->setCurrentText(QStringLiteral("-"));
        dialog->cboRenameSuffix->setCurrentText(QStringLiteral("Trip"));
        dialog->optDestinationFolder[1]->click();
        QTest::mouseClick(dialog->cmdBrowseFolder, Qt::LeftButton);
        dialog->chkProcessEditingList->setChecked(true);
        answered = true;
        QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
    });
    // "Save images into JPEG files in batch" of the "Save Batch" menu; it ends with its summary.
    dialogs.answerMessage(shell::MsgAnswer::OK);
    window->dummy()->mnuBatch[0]->trigger();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("Saved 3, skipped 0, failed 0.\nSaved into ") + out});
    EXPECT_FALSE(modINI::gSetup.BatchSaveSettings.Proceed) << "cleared after the batch";

    // 640 x 480 halved, turned upright, framed.
    using frameartwork::Piece;
    const int side = frameartwork::pieceSize(2, Piece::Left).width();
    const QSize expected(240 + 2 * side,
                         320 + frameartwork::pieceSize(2, Piece::TopLeft).height() +
                             frameartwork::pieceSize(2, Piece::BottomLeft).height());
    const QString size = QStringLiteral("%1x%2").arg(expected.width()).arg(expected.height());
    const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names,
              (QStringList{size + "_p1-Trip.jpg", size + "_p2-Trip.jpg", size + "_p3-Trip.jpg"}));
    ASSERT_FALSE(modMetadata::gSoftwareName.isEmpty());
    for (const QString& name : names) {
        const QString path = out + QLatin1Char('/') + name;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QImage(path).size(), expected);
        EXPECT_EQ(run(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%Q"), path}),
                  "77");
        EXPECT_TRUE(
            run(QStringLiteral("file"), {QStringLiteral("-b"), path}).contains("progressive"));
        EXPECT_EQ(exiv2Value(path, "Exif.Image.Software"), modMetadata::gSoftwareName);
        EXPECT_EQ(exiv2Value(path, "Exif.Image.Make"), "Canon");
        EXPECT_EQ(exiv2Value(path, "Exif.Image.Model"), "EOS 5");
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();

    // A second run left with Exit writes nothing more.
    whenModal([](QWidget* modal) {
        QTest::mouseClick(qobject_cast<frmSaveSinglePage*>(modal)->cmdCancel, Qt::LeftButton);
    });
    QTest::mouseClick(window->cmdBatch[0], Qt::LeftButton);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// The folder typed into the options dialog is where the batch writes. A folder nothing can be
// placed in is told as Save is pressed, with the dialog still open and no photo read; the folder
// typed next is made and used.
TEST_F(MainRoadTest, TheTypedDestinationFolderIsWhereTheBatchWrites) {
    fillBasket();
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    const QString typed = dir.filePath(QStringLiteral("typed/trip"));
    bool keptOpen = false;
    QString told;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->OptName[0]->click();
        dialog->chkProcessEditingList->setChecked(false);
        dialog->chkImportEXIF->setChecked(false);
        dialog->chkImportIPTC->setChecked(false);
        dialog->optDestinationFolder[1]->click();
        testsupport::retypeBox(dialog->txtDestinationFolder, locked + QStringLiteral("/out"));
        dialogs.answerMessage(shell::MsgAnswer::OK);
        {
            PermissionsObeyed obeyed;
            QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
        }
        told = dialogs.messageTexts().value(0);
        keptOpen = dialog->isVisible() && !QFileInfo::exists(typed);
        dialogs.messages.clear();
        testsupport::retypeBox(dialog->txtDestinationFolder, typed);
        QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
    });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    window->dummy()->mnuBatch[0]->trigger();
    EXPECT_EQ(told,
              QStringLiteral("The folder %1/out cannot be made: Permission denied.").arg(locked));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("Saved 3, skipped 0, failed 0.\nSaved into ") + typed});
    EXPECT_EQ(QDir(typed).entryList(QDir::Files, QDir::Name),
              (QStringList{"p1.jpg", "p2.jpg", "p3.jpg"}));
    EXPECT_EQ(modINI::gSetup.BatchSaveSettings.DestinationFolder, typed + QLatin1Char('/'));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MainRoadTest, BasketPrintsToOnePdfPageAnImage) {
    fillBasket();
    const QString pdf = dir.filePath(QStringLiteral("basket.pdf"));
    dialogs.answerPrint([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    QTest::mouseClick(window->cmdBatch[6], Qt::LeftButton);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << info.toStdString();
    EXPECT_EQ(modINI::gSetup.PrintSettings.PrintOption135, 1);
    EXPECT_EQ(window->ibMainBox.Tag, photos + QStringLiteral("/p3.jpg")) << "each row was shown";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// The "Preview" menu's "Print image" prints the picture on the preview, as its toolbar button does.
TEST_F(MainRoadTest, PreviewMenuPrintsThePreviewImage) {
    fillBasket();
    window->browse()->subShowFileInfo(window->lvPagesModel, 0);
    ASSERT_TRUE(window->ibMainBox.HasImage());
    ASSERT_TRUE(window->mnuPreview[4]->isEnabled());
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    dialogs.answerPrint([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    window->mnuPreview[4]->trigger();
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))))
        << info.toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
