// Packages through the program's own window: the batch commands "Generate Slide show" and
// "Generate screensaver" answered in their dialogs, and the one-image greeting and screensaver of
// the file in the preview; each package read back with the runtimes' reader.
#include "ImageBox.h"
#include "MainWindowOutputs.h"
#include "MainWindowPackages.h"
#include "PackageReader.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "frmGreetingDemo.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmScreensaverDemo.h"
#include "frmSlideShow.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Plays the user in the next modal window of class Window once it is up.
template <typename Window> void whenModal(std::function<void(Window*)> answer, bool* seen) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seen] {
        if (auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            answer(modal);
        }
    });
    timer->start();
}

class PackageRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        window = std::make_unique<frmMain>();
        subPlugOutputCommands(*window);
        window->resize(1024, 768);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 1; i <= 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(400, 300, unsigned(i))));
            ASSERT_TRUE(box.SaveFile(path));
            ASSERT_EQ(window->browse()->basket().fncAddListedFile(path, {}), 1);
        }
        // One task: halve the photos.
        subAppendTaskRecord(window->lvEditBatch,
                            testsupport::fncTask(TaskType::Resize, {"False", "50"}));
    }
    void TearDown() override {
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
        EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
        EXPECT_FALSE(window->fncLongJobRunning());
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<frmStatus*>(top) && top->isVisible());
        window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    QStringList rowTexts() const {
        QStringList texts;
        for (int row = 0; row < window->lvPagesModel.rowCount(); ++row)
            texts << window->lvPagesModel.index(row, 0).data().toString();
        return texts;
    }
    // The entries of a package, as its runtime reads them, each checked to be a 200 x 150 JPEG.
    static QStringList entries(const QString& path, bool slideshow) {
        package::PackageReader reader;
        if (reader.open(path, slideshow) != package::PackageReader::Status::Ok)
            return {QStringLiteral("unreadable: ") + reader.errorString()};
        QStringList names;
        for (int i = 0; i < reader.images().size(); ++i) {
            names << QString::fromUtf8(reader.images().at(i).Name);
            EXPECT_EQ(reader.loadImage(i).size(), QSize(200, 150)) << names.last().toStdString();
        }
        return names;
    }

    QTemporaryDir dir;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

TEST_F(PackageRoadTest, BatchCommandsBuildASlideshowAndAScreensaverOfTheBasket) {
    bool seen = false;
    whenModal<frmSlideShow>(
        [](frmSlideShow* dialog) {
            dialog->txtInterval->setText(QStringLiteral("6"));
            dialog->chkProcessEditingList->setChecked(true);
            QTest::mouseClick(dialog->cmdCreate, Qt::LeftButton);
        },
        &seen);
    dialogs.answerSave(dir.filePath(QStringLiteral("Holiday")));
    QTest::mouseClick(window->cmdBatch[batchcommands::SlideShow], Qt::LeftButton);
    ASSERT_TRUE(seen);
    const QString slideshow = dir.filePath(QStringLiteral("Holiday.exe"));
    EXPECT_EQ(entries(slideshow, true), rowTexts());
    package::PackageReader reader;
    ASSERT_EQ(reader.open(slideshow, true), package::PackageReader::Status::Ok);
    EXPECT_EQ(
        reader.readOptions(),
        (package::SlideShowOptions{std::int32_t(modINI::gSetup.SlideShowSettings.BackColor), 6}));
    EXPECT_EQ(modINI::gSetup.SlideShowSettings.Interval, 6);

    // "Generate screensaver out of the image basket" of the "Save Batch" menu.
    seen = false;
    whenModal<frmScreensaverDemo>(
        [](frmScreensaverDemo* dialog) {
            EXPECT_EQ(dialog->BasketMode, 1);
            dialog->chkProcessTaskBasket->setChecked(true);
            QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
        },
        &seen);
    dialogs.answerSave(dir.filePath(QStringLiteral("Garden")));
    window->dummy()->mnuBatch[batchcommands::Screensaver]->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("Garden.scr")), false), rowTexts());
    EXPECT_TRUE(dialogs.messageTexts().isEmpty())
        << dialogs.messageTexts().join("\n").toStdString();
}

// Cancel in the status window, pressed when row 2 comes up, keeps the package of row 1.
TEST_F(PackageRoadTest, CancelInTheStatusWindowEndsTheBasketPackageWhole) {
    const QString second = rowTexts().at(1);
    bool cancelled = false;
    // Checked whenever the build lets events through: a photo converted ahead may be on the
    // window for no longer than one such pass.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* status = qobject_cast<frmStatus*>(top);
            if (!cancelled && status && status->isVisible() &&
                status->lblMessage->text() == second) {
                EXPECT_EQ(status->parentWidget(), window.get());
                cancelled = true;
                QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
            }
        }
    });
    watch.start();
    bool seen = false;
    whenModal<frmScreensaverDemo>(
        [](frmScreensaverDemo* dialog) { QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton); },
        &seen);
    dialogs.answerSave(dir.filePath(QStringLiteral("Short.scr")));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(window->cmdBatch[batchcommands::Screensaver], Qt::LeftButton);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("Short.scr")), false),
              QStringList{rowTexts().at(0)});
    // The package short of photos is not passed off as the whole basket.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{dir.filePath(QStringLiteral("Short.scr")) +
                          " holds 1 of the 3 images because the build was cancelled."});
}

TEST_F(PackageRoadTest, PreviewImageBecomesAGreetingOrASingleImageScreensaver) {
    window->browse()->subShowFileInfo(window->lvPagesModel, 1);
    ASSERT_EQ(window->ibMainBox.Tag, dir.filePath(QStringLiteral("p2.jpg")));
    modINI::gSetup.GreetingSettings.ProcessTasks = 1;
    modINI::gSetup.ScreensaverSettings.ProcessTasks = 1;

    bool seen = false;
    whenModal<frmGreetingDemo>(
        [](frmGreetingDemo* dialog) { QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton); },
        &seen);
    dialogs.answerSave(dir.filePath(QStringLiteral("Card")));
    subSaveAsGreeting(*window);
    ASSERT_TRUE(seen);
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("Card.exe")), false), QStringList{"Single"});

    seen = false;
    whenModal<frmScreensaverDemo>(
        [](frmScreensaverDemo* dialog) {
            EXPECT_EQ(dialog->BasketMode, 0);
            QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
        },
        &seen);
    dialogs.answerSave(dir.filePath(QStringLiteral("One.SCR")));
    subSaveAsSingleScreensaver(*window);
    ASSERT_TRUE(seen);
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("One.SCR")), false), QStringList{"Single"});

    // A preview larger than a greeting may be is refused before any dialog.
    window->lvEditBatch.removeRows(0, window->lvEditBatch.rowCount());
    ImageBox big;
    ASSERT_TRUE(big.setBitmapHandle(testsupport::makePhoto(900, 500, 9)));
    const QString bigPath = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(big.SaveFile(bigPath));
    ASSERT_EQ(window->browse()->basket().fncAddListedFile(bigPath, {}), 1);
    window->browse()->subShowFileInfo(window->lvPagesModel, 3);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    subSaveAsGreeting(*window);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().at(0).startsWith(
        QStringLiteral("Greeting image is confined to 800x600")));
}
