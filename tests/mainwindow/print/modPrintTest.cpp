// The preview and batch prints into real PDF files, read back by a PDF reader, with the print
// dialog played by the scripted dialog service.
#include "modPrint.h"

#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A basket of generated photos; showing a row records it.
class FakeBasket : public PrintBasket {
  public:
    explicit FakeBasket(int rows) {
        for (int i = 0; i < rows; ++i)
            images.push_back(testsupport::makePhoto(320 + 40 * i, 240, unsigned(i + 1)));
    }
    int fncRowCount() const override { return int(images.size()); }
    QString fncRowText(int row) const override { return QStringLiteral("photo%1.jpg").arg(row); }
    QImage fncShowRow(int row) override {
        shown.push_back(row);
        if (onShow)
            onShow(row);
        return images[size_t(row)];
    }
    // The preview shows the first photo.
    QImage fncPreviewImage() const override { return images.empty() ? QImage() : images[0]; }

    std::vector<QImage> images;
    std::vector<int> shown;
    std::function<void(int)> onShow;
};

// The number of pages pdfinfo reads in the file; -1 when it cannot read it.
int pdfPages(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class PrintFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        modMain::gCancel = false;
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& report) {
                reports << report.routine + ": " + report.description;
            });
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }
    void TearDown() override { modGlobalErrorHandling::subSetErrorSink(previousSink); }

    // The user picks the PDF printer with the given choices and confirms.
    void confirmToPdf(std::function<void(QPrinter&)> choose = {}) {
        dialogs.answerPrint([this, choose](QPrinter& printer) {
            handedOver.copies = printer.copyCount();
            handedOver.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            handedOver.grey = printer.colorMode() == QPrinter::GrayScale;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            if (choose)
                choose(printer);
            return true;
        });
    }

    struct {
        int copies = 0;
        bool landscape = false;
        bool grey = false;
    } handedOver;
    shell::ScriptedDialogService dialogs;
    QTemporaryDir dir;
    QString pdf;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

TEST_F(PrintFixture, BatchOfThreeImagesIsOneJobOfThreePages) {
    FakeBasket basket(3);
    std::vector<std::pair<int, QString>> progress;
    basket.onShow = [&](int) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<frmStatus*>(w); status && status->isVisible())
                progress.emplace_back(status->pbQueue->value(), status->lblMessage->text());
    };
    confirmToPdf();
    modPrint::subBatchPrint(basket, nullptr);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_EQ(dialogs.printQuestions, 1);
    EXPECT_EQ(basket.shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pdfPages(pdf), 3);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[2].first, 2);                        // the bar runs 1, 2, 3 of 3
    EXPECT_EQ(progress[2].second, "Printing.. photo1.jpg"); // before row 2's text is set
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmStatus*>(w) && w->isVisible()) << "status window left open";
}

TEST_F(PrintFixture, NothingIsPrintedFromTheBasketUnlessConfirmed) {
    {
        FakeBasket empty(0);
        modPrint::subBatchPrint(empty, nullptr);
        EXPECT_EQ(dialogs.printQuestions, 0);
    }
    {
        FakeBasket one(1);
        confirmToPdf();
        modPrint::subBatchPrint(one, nullptr);
        EXPECT_EQ(dialogs.printQuestions, 1);
        EXPECT_EQ(one.shown, (std::vector<int>{0}));
        EXPECT_EQ(pdfPages(pdf), 1) << "the dialog itself prints nothing more";
    }
    {
        FakeBasket three(3);
        dialogs.answerPrint([](QPrinter& printer) {
            printer.setCopyCount(4);
            return false; // cancelled, but the choice is still kept
        });
        modPrint::subBatchPrint(three, nullptr);
        EXPECT_TRUE(three.shown.empty());
        EXPECT_EQ(modINI::gSetup.PrintSettings.PrintOption138, 4);
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Cancel pressed while a photo is read for its page: that page is not printed, nor any after it.
TEST_F(PrintFixture, CancelInTheStatusWindowPrintsNothingAfterTheClick) {
    FakeBasket basket(4);
    basket.onShow = [](int row) {
        if (row != 1)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<frmStatus*>(w); status && status->isVisible())
                QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
    };
    confirmToPdf();
    modPrint::subBatchPrint(basket, nullptr);
    EXPECT_EQ(basket.shown, (std::vector<int>{0, 1}));
    EXPECT_FALSE(modMain::gCancel);
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PrintFixture, ChoicesInTheDialogPersistAfterARestart) {
    modINI::subLoadSetup(); // a fresh program folder: the defaults, and the settings file's path
    FakeBasket basket(2);
    confirmToPdf([](QPrinter& printer) {
        printer.setCopyCount(2);
        printer.setPageOrientation(QPageLayout::Portrait); // turned from the photos' landscape
        printer.setColorMode(QPrinter::GrayScale);
        printer.setPageSize(QPageSize(QPageSize::Letter));
    });
    modPrint::subBatchPrint(basket, nullptr);
    // Two copies of two images on a PDF printer that does not copy by itself.
    EXPECT_EQ(pdfPages(pdf), 4);

    // Exit and start again.
    modINI::subSaveSetup();
    modINI::gSetup = SetupRecord();
    modINI::subLoadSetup();
    const setup::PrintSettings& stored = modINI::gSetup.PrintSettings;
    EXPECT_EQ(stored.PrintOption138, 2);
    EXPECT_EQ(stored.PrintOption135, 0);
    EXPECT_EQ(stored.PrintOption132, 1);
    EXPECT_EQ(stored.PrintOption136, 2);
    EXPECT_EQ(stored.PrintOption139, 100.0);

    // The next print hands them to the dialog.
    QFile::remove(pdf);
    confirmToPdf();
    modPrint::subPreviewPrint(basket.images[0], nullptr);
    EXPECT_EQ(handedOver.copies, 2);
    EXPECT_FALSE(handedOver.landscape);
    EXPECT_TRUE(handedOver.grey);
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
