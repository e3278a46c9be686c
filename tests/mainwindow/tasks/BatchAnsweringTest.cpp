// The window answers through a batch of large photos with a long task list: its thread never
// works long at a stretch, so the progress window repaints and its Cancel is taken at once, and a
// Cancel pressed in the middle stops the batch with the photos not reached left unwritten.
#include "../EventLoopGaps.h"
#include "BatchPipeline.h"
#include "EditViewFixture.h"
#include "ListBatch.h"
#include "MainWindowOutputs.h"
#include "TaskListRows.h"
#include "frmStatus.h"
#include "modSaveOpenImageList.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace {

constexpr int kPhotos = 14;
// The longest the window's thread may work at a stretch, in its own CPU time: a repaint or a
// click waits no longer. Time it waits for a core on a busy machine is not its doing. The
// sanitizers' allocator and shadow memory make the same work cost two to three times as much, and
// on a crowded machine an odd stretch of it reaches the optimized build's bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLongestWorkMs = 150;
#else
constexpr qint64 kLongestWorkMs = 100;
#endif

frmStatus* shownStatusWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<frmStatus*>(widget); status && status->isVisible())
            return status;
    return nullptr;
}

class BatchAnsweringTest : public EditViewTest {
  protected:
    // Every photo of the basket is worked on at once, as on a machine with a core for each.
    void SetUp() override {
        EditViewTest::SetUp();
        savedLimits = batchpipeline::gLimits();
        batchpipeline::gLimits().photos = kPhotos;
    }
    void TearDown() override {
        EditViewTest::TearDown();
        batchpipeline::gLimits() = savedLimits;
    }

    // Fourteen large photos (one photo under many names: the work is the same for each) in the
    // basket and a list of resize, two crops (typed, and drawn on a fitted preview), a turn by 17
    // degrees, sharpen, text, watermark and frame.
    void startWithLongListOverLargePhotos() {
        const QString first = writePhoto(QStringLiteral("p01.jpg"), 3200, 2400, 5);
        for (int i = 2; i <= kPhotos; ++i)
            ASSERT_TRUE(QFile::copy(
                first, photos + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
        const QString mark =
            writeSolidPicture(QStringLiteral("mark.png"), QSize(240, 120), Qt::darkYellow);
        frmMain& w = start();
        subPlugOutputCommands(w);
        w.lvFolder->selectAll();
        click(w.cmdAddToQueue);
        ASSERT_EQ(w.lvPagesModel.rowCount(), kPhotos);

        using testsupport::fncTask;
        QStandardItemModel list;
        subAppendTaskRecord(list, fncTask(TaskType::Resize, {"False", "80"}));
        subAppendTaskRecord(list,
                            fncTask(TaskType::Crop, {"True", "0", "40", "30", "2400", "1800"}));
        subAppendTaskRecord(list, fncTask(TaskType::Crop, {"False", "20", "10", "480", "390", "500",
                                                           "400", "500", "400"}));
        subAppendTaskRecord(list, fncTask(TaskType::Rotate, {"False", "17", "0"}));
        subAppendTaskRecord(list, fncTask(TaskType::Sharpen, {"3"}));
        subAppendTaskRecord(
            list,
            fncTask(TaskType::Text, {"True", "True", "False", "0", "0", "DejaVu Sans", "28", "True",
                                     "False", "False", "16777215", "0", "0", "8", "Trip 2004"}));
        subAppendTaskRecord(list, fncTask(TaskType::Watermark, {"False", "40", "0", mark}));
        subAppendTaskRecord(list, fncTask(TaskType::Frame, {"0", "0", "2", "1"}));
        QString file = dir.filePath(QStringLiteral("long.tbf"));
        ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(file, list));
        ASSERT_TRUE(modSaveOpenImageList::fncOpenTaskBasket(
            file, w.lvEditModel, w.lvEditPreviewModel, w.lvEditBatch, false));
        ASSERT_EQ(w.lvEditBatch.rowCount(), 8);
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Runs the JPEG batch into `out`, measuring the window's thread from the moment the progress
    // window is up to the batch's summary; `whileRunning` is called every 10 ms on the window's
    // thread meanwhile.
    void runBatch(const std::function<void()>& whileRunning) {
        QTimer watcher;
        bool measuring = false;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!measuring && shownStatusWindow()) {
                measuring = true;
                gaps.start();
            }
            whileRunning();
        });
        ASSERT_TRUE(fncRunListBatch(*window, dialogs, out, [&] { watcher.start(10); }));
        ASSERT_TRUE(measuring);
        gaps.stop();
    }

    int written() const { return int(QDir(out).entryList(QDir::Files).size()); }

    QString out;
    EventLoopGaps gaps;
    batchpipeline::Limits savedLimits;
};

} // namespace

TEST_F(BatchAnsweringTest, ALongListOverLargePhotosNeverHoldsTheWindow) {
    startWithLongListOverLargePhotos();
    runBatch([] {});
    EXPECT_EQ(written(), kPhotos);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(QStringLiteral("Saved 14, skipped 0")))
        << dialogs.messageTexts()[0].toStdString();
    EXPECT_LT(gaps.longest(), kLongestWorkMs) << "the window's thread worked this long (ms)";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(BatchAnsweringTest, CancelPressedMidBatchIsTakenAtOnceAndStopsIt) {
    startWithLongListOverLargePhotos();
    bool pressed = false;
    runBatch([&] {
        frmStatus* status = shownStatusWindow();
        if (pressed || !status || written() < 2)
            return;
        pressed = true;
        QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(pressed);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains(QStringLiteral("The batch was cancelled")))
        << dialogs.messageTexts()[0].toStdString();
    EXPECT_LT(written(), kPhotos);
    EXPECT_LT(gaps.longest(), kLongestWorkMs) << "the window's thread worked this long (ms)";
}
