// Printing the basket through the program's window with the real print routine into PDF files,
// read back as a reader shows them: every page holds its whole photo, turned its own way.
#include "ImageBox.h"
#include "MainWindowOutputs.h"
#include "PdfPages.h"
#include "PrintOptionsPage.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

class BasketPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        window = std::make_unique<frmMain>();
        subPlugOutputCommands(*window);
        window->resize(1024, 768);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pdf = dir.filePath(QStringLiteral("basket.pdf"));
    }
    void TearDown() override {
        window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    // Writes the photos as JPEG files into a new folder, lists it and adds them all with the add
    // button.
    void basketOf(const QList<QImage>& photos) {
        const QString folder = dir.filePath(QStringLiteral("photos%1").arg(++folders));
        QDir().mkpath(folder);
        for (int i = 0; i < photos.size(); ++i) {
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(photos[i]));
            ASSERT_TRUE(box.SaveFile(folder + QStringLiteral("/photo%1.jpg").arg(i + 1)));
        }
        roadsupport::listAndAddAll(*window, folder, int(photos.size()));
    }

    // The user sends the print to the PDF file, after `onPage` played them on the image page.
    void printToPdf(std::function<void(PrintOptionsPage&)> onPage = {}) {
        dialogs.answerPrint([this, onPage](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            pagesInDialog = dialogs.printPages.size();
            if (onPage && pagesInDialog == 1)
                onPage(*qobject_cast<PrintOptionsPage*>(dialogs.printPages.first()));
            return true;
        });
        QTest::mouseClick(window->cmdBatch[6], Qt::LeftButton);
    }

    // Every page of the PDF shows its photo whole, on paper turned the photo's way.
    void expectWholePhotos(const QList<QImage>& photos) {
        const QList<QImage> pages = testsupport::renderPdfPages(pdf, 30);
        ASSERT_EQ(pages.size(), photos.size());
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const QImage& photo = photos[i];
            EXPECT_EQ(pages[i].width() > pages[i].height(), photo.width() > photo.height());
            const QRect inked = testsupport::inkedRect(pages[i]);
            EXPECT_NEAR(double(inked.width()) / inked.height(),
                        double(photo.width()) / photo.height(), 0.05);
            const double difference = testsupport::pictureDifference(pages[i], photo);
            EXPECT_LT(difference, 12.0)
                << testsupport::dumpImage(pages[i], QStringLiteral("page%1").arg(i)).toStdString()
                << " "
                << testsupport::dumpImage(photo, QStringLiteral("photo%1").arg(i)).toStdString();
        }
    }

    QTemporaryDir dir;
    QString pdf;
    qsizetype pagesInDialog = 0;
    int folders = 0;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

// With the stored defaults, photos larger than the paper at their own size print whole.
TEST_F(BasketPrintTest, OnePhotoAndALandscapeAndPortraitPairPrintWhole) {
    const QList<QImage> one{testsupport::makePhoto(1600, 1000, 3)};
    basketOf(one);
    printToPdf();
    EXPECT_EQ(pagesInDialog, 1) << "the dialog carries the image page";
    expectWholePhotos(one);

    dialogs.answerMessage(shell::MsgAnswer::No); // the photos added were never saved
    window->cmdPagesNew->click();
    QFile::remove(pdf);
    const QList<QImage> pair{testsupport::makePhoto(1600, 1000, 4),
                             testsupport::makePhoto(900, 1400, 5)};
    basketOf(pair);
    printToPdf();
    expectWholePhotos(pair);
    EXPECT_EQ(modINI::gSetup.PrintSettings.PrintOption135, -1) << "still as the image";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    // Nothing was told but the new basket's question.
    EXPECT_EQ(dialogs.messageTexts().size(), 1) << dialogs.messageTexts().join("\n").toStdString();
}

TEST_F(BasketPrintTest, AFileGoneBeforeItsPageIsSkippedAndNamed) {
    const QList<QImage> photos{testsupport::makePhoto(400, 300, 1),
                               testsupport::makePhoto(400, 300, 2),
                               testsupport::makePhoto(300, 400, 3)};
    basketOf(photos);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    printToPdf([this](PrintOptionsPage&) {
        QFile::remove(dir.filePath(QStringLiteral("photos1/photo2.jpg")));
    });
    expectWholePhotos({photos[0], photos[2]});
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().endsWith(QStringLiteral(":\nphoto2")))
        << dialogs.messageTexts().first().toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// What the user sets on the image page lands on the paper and is kept for the next print.
TEST_F(BasketPrintTest, ImagePageOfTheDialogPlacesThePhotoAndIsKept) {
    const QList<QImage> photo{testsupport::makePhoto(200, 100, 6)};
    basketOf(photo);
    printToPdf([](PrintOptionsPage& page) {
        page.show();                                         // as the dialog shows it
        for (QCheckBox* box : {page.chkFit, page.chkCentre}) // on their boxes
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        page.cboOrientation->setCurrentIndex(1); // portrait, though the photo is wide
    });
    const QList<QImage> pages = testsupport::renderPdfPages(pdf, 30);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_LT(pages[0].width(), pages[0].height());
    // Fitted across the page's printable width and centred from top to bottom.
    const QRect inked = testsupport::inkedRect(pages[0]);
    EXPECT_GT(inked.width(), pages[0].width() * 8 / 10);
    EXPECT_NEAR(inked.center().y(), pages[0].height() / 2, 3);
    EXPECT_LT(testsupport::pictureDifference(pages[0], photo[0]), 12.0);

    const setup::PrintSettings& kept = modINI::gSetup.PrintSettings;
    EXPECT_TRUE(kept.PrintOption141);
    EXPECT_TRUE(kept.PrintOption140);
    EXPECT_EQ(kept.PrintOption135, 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
