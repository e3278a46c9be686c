// Cancel in a package build's status window, clicked while the template is read and while the
// photos are converted, ends the build at once: the photos under way stop where they are, and the
// package holds the photos done at the click, or is not written when none was.
#include "../mainwindow/CancelTiming.h"
#include "BatchPipeline.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "frmScreensaverDemo.h"
#include "frmSlideShow.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int kPhotos = 12;

class PackageCancelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        modMain::gCancel = false;
        // Every photo is under way at once, as on a machine with a core for each.
        savedLimits = batchpipeline::gLimits();
        batchpipeline::gLimits().photos = kPhotos;
        // A small photo first, then large ones (one photo under many names: the work is the
        // same for each), and a list whose every row takes a good part of a second of a large
        // one: once the first photo is in, the others are still under way.
        ImageBox photo;
        ASSERT_TRUE(photo.setBitmapHandle(testsupport::makePhoto(640, 480, 4)));
        ASSERT_TRUE(photo.SaveFile(dir.filePath(QStringLiteral("p01.jpg"))));
        const QString large = dir.filePath(QStringLiteral("p02.jpg"));
        ASSERT_TRUE(photo.setBitmapHandle(testsupport::makePhoto(3200, 2400, 5)));
        ASSERT_TRUE(photo.SaveFile(large));
        for (int i = 1; i <= kPhotos; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            if (i > 2) {
                ASSERT_TRUE(QFile::copy(large, dir.filePath(name)));
            }
            auto* row = new QStandardItem(name);
            row->setData(dir.filePath(name), kTagRole);
            basket.appendRow(row);
        }
        using testsupport::fncTask;
        subAppendTaskRecord(tasks, fncTask(TaskType::Rotate, {"False", "17", "0"}));
        subAppendTaskRecord(tasks, fncTask(TaskType::Sharpen, {"3"}));
        subAppendTaskRecord(tasks, fncTask(TaskType::Blur, {"4"}));
    }
    void TearDown() override {
        batchpipeline::gLimits() = savedLimits;
        modMain::gCancel = false;
    }
    modScreensaver::PackageJob job() { return {&basket, &tasks, &box, nullptr, nullptr}; }

    QTemporaryDir dir;
    QStandardItemModel basket;
    QStandardItemModel tasks;
    ImageBox box;
    shell::ScriptedDialogService dialogs;
    batchpipeline::Limits savedLimits;
};

} // namespace

TEST_F(PackageCancelTest, CancelEndsTheBuildAtOnceWhileTheTemplateIsReadOrPhotosAreConverted) {
    struct Case {
        const char* name;
        bool slideshow;
        // When the click comes: the heading shown, the photos done.
        QString heading;
        int photosDone;
    };
    const Case cases[] = {
        {"slideshow, while its template is read", true, QStringLiteral("Loading plugin..."), 0},
        {"screensaver, once a photo is in", false,
         QStringLiteral("Adding image 2 of %1...").arg(kPhotos), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output =
            dir.filePath(c.slideshow ? QStringLiteral("show.exe") : QStringLiteral("saver.scr"));
        dialogs.answerSave(output);
        qint64 cpuAtClick = -1;
        qint64 cpuMs = -1;
        QString headingAtClick;
        int doneAtClick = -1;
        HideWatch ended;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            frmStatus* status = shownStatusWindow();
            // The bar counts from -1 until the build first sets it.
            const int done = std::max(0, status ? status->pbQueue->value() : 0);
            if (cpuAtClick >= 0 || !status || done < c.photosDone ||
                status->lblStatus->text() != c.heading)
                return;
            headingAtClick = status->lblStatus->text();
            doneAtClick = done;
            ended.onHide = [&] {
                if (cpuMs < 0)
                    cpuMs = processCpuMs() - cpuAtClick;
            };
            status->installEventFilter(&ended);
            cpuAtClick = processCpuMs();
            QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
        });
        watcher.start(5);

        modScreensaver::BuildOutcome outcome;
        if (c.slideshow) {
            frmSlideShow dialog(job());
            dialog.chkProcessEditingList->setChecked(true);
            QTest::mouseClick(dialog.cmdCreate, Qt::LeftButton);
            outcome = dialog.fncOutcome();
        } else {
            frmScreensaverDemo dialog(job());
            dialog.BasketMode = 1;
            dialog.chkProcessTaskBasket->setChecked(true);
            QTest::mouseClick(dialog.cmdGenerate, Qt::LeftButton);
            outcome = dialog.fncOutcome();
        }
        watcher.stop();

        ASSERT_GE(cpuAtClick, 0) << "Cancel was never pressed";
        ASSERT_GE(cpuMs, 0) << "the status window stayed";
        EXPECT_EQ(headingAtClick, c.heading);
        // Each photo costs a good part of a second of CPU here, and the others are under way at
        // the click: finished, they would cost several seconds. Stopped where they are, they cost
        // a fraction of one.
        RecordProperty(c.slideshow ? "slideshow_cancel_cpu_ms" : "screensaver_cancel_cpu_ms",
                       int(cpuMs));
        EXPECT_LT(cpuMs, kLongestCancelMs) << "ms of CPU after the click";
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.images, doneAtClick);
        const QString told =
            dialogs.messageTexts().isEmpty() ? QString() : dialogs.messageTexts().last();
        if (doneAtClick == 0) {
            EXPECT_EQ(outcome.status, modScreensaver::BuildStatus::NotWritten);
            EXPECT_FALSE(QFileInfo::exists(output));
            EXPECT_TRUE(told.contains(QStringLiteral("cancelled before its first image")))
                << told.toStdString();
        } else {
            EXPECT_EQ(outcome.status, modScreensaver::BuildStatus::Written);
            EXPECT_TRUE(told.contains(QStringLiteral("holds %1 of the %2 images because the build "
                                                     "was cancelled")
                                          .arg(doneAtClick)
                                          .arg(kPhotos)))
                << told.toStdString();
        }
    }
}
