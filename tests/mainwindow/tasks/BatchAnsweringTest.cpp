// The window answers through a batch of large photos with a long task list: its thread never
// works long at a stretch nor waits for the disk to take a photo's file, so the progress window
// repaints and its Cancel is taken at once, and a Cancel pressed in the middle stops the batch with
// the photos not reached left unwritten.
#include "../CancelTiming.h"
#include "../EventLoopGaps.h"
#include "BatchPipeline.h"
#include "EditViewFixture.h"
#include "ListBatch.h"
#include "MainWindowOutputs.h"
#include "TaskListRows.h"
#include "frmStatus.h"
#include "modSaveOpenImageList.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <time.h>

namespace {

constexpr int kPhotos = 14;
// The bytes the calling thread has handed to the system to write, in all.
qint64 threadBytesWritten() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The files of a folder (those matching `names`, or all) with their sizes and times, to tell
// whether anything was written.
QStringList filesWithTimes(const QString& folder, const QStringList& names = {}) {
    QStringList files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(names, QDir::Files | QDir::Hidden))
        files << QStringLiteral("%1 %2 %3")
                     .arg(file.fileName(), QString::number(file.size()),
                          QString::number(file.lastModified().toMSecsSinceEpoch()));
    return files;
}

// The photos the batch has put in place; a file the disk is still taking has a name of its own.
const QStringList kPhotoFiles{QStringLiteral("*.jpg")};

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

    int written() const { return int(QDir(out).entryList(kPhotoFiles, QDir::Files).size()); }
    qint64 writtenBytes() const {
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(out).entryInfoList(kPhotoFiles, QDir::Files))
            bytes += file.size();
        return bytes;
    }

    QString out;
    EventLoopGaps gaps;
    batchpipeline::Limits savedLimits;
};

} // namespace

TEST_F(BatchAnsweringTest, ALongListOverLargePhotosNeverHoldsTheWindow) {
    startWithLongListOverLargePhotos();
    const qint64 windowWroteBefore = threadBytesWritten();
    runBatch([] {});
    const qint64 windowWrote = threadBytesWritten() - windowWroteBefore;
    EXPECT_EQ(written(), kPhotos);
    // A file's bytes go to the disk from other threads, whose sync may take long: the window's
    // own writes are a small part of one photo's file.
    ASSERT_GE(windowWroteBefore, 0) << "the system tells no thread's writes";
    EXPECT_LT(windowWrote, writtenBytes() / kPhotos / 4)
        << "bytes written by the window's thread, of " << writtenBytes();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(QStringLiteral("Saved 14, skipped 0")))
        << dialogs.messageTexts()[0].toStdString();
    RecordProperty("longest_work_ms", int(gaps.longest()));
    EXPECT_LT(gaps.longest(), kWindowWorkLimitMs) << "the window's thread worked this long (ms)";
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
    RecordProperty("longest_work_ms", int(gaps.longest()));
    EXPECT_LT(gaps.longest(), kWindowWorkLimitMs) << "the window's thread worked this long (ms)";
}

// Cancel ends the batch at once whatever its photos are doing (decoding, resizing, turning,
// sharpening, framing, encoding): the work done after the click is a small part of one photo's,
// nothing is written after it, and the photos not written are told as not processed.
TEST_F(BatchAnsweringTest, CancelEndsTheBatchAtOnceAndWritesNothingAfterTheClick) {
    startWithLongListOverLargePhotos();
    QStringList atClick;
    qint64 cpuAtClick = -1;
    QElapsedTimer sinceClick;
    QString heading;
    HideWatch ended;
    qint64 cpuMs = -1;
    qint64 wallMs = -1;
    runBatch([&] {
        frmStatus* status = shownStatusWindow();
        if (cpuAtClick >= 0 || !status || written() < 1)
            return;
        atClick = filesWithTimes(out, kPhotoFiles);
        cpuAtClick = processCpuMs();
        sinceClick.start();
        // The batch is over when its window goes, before the summary and the lists' refresh.
        ended.onHide = [&] {
            if (cpuMs >= 0)
                return;
            cpuMs = processCpuMs() - cpuAtClick;
            wallMs = sinceClick.elapsed();
        };
        status->installEventFilter(&ended);
        QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
        heading = status->lblStatus->text();
    });
    ASSERT_GE(cpuAtClick, 0) << "the batch ended before Cancel could be pressed";
    ASSERT_GE(cpuMs, 0) << "the progress window stayed";
    EXPECT_EQ(heading, QStringLiteral("Please wait...... cancelling operation"));
    EXPECT_EQ(filesWithTimes(out), atClick) << "written after the click, or left beside";
    // Each photo costs more than a second of CPU here, and thirteen are under way at the click:
    // finished, they would cost over ten. Stopped where they are, with their memory given back,
    // they cost a fraction of that; a loaded machine stretches the clock, not this. The clock's
    // bound only catches a wait.
    RecordProperty("cancel_cpu_ms", int(cpuMs));
    EXPECT_LT(cpuMs, kLongestCancelMs)
        << "ms of CPU after the click (" << wallMs << " ms of clock)";
    EXPECT_LT(wallMs, 10000);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const int saved = int(atClick.size());
    const QString notProcessed =
        kPhotos - saved == 1 ? QStringLiteral("1 photo was not processed.")
                             : QStringLiteral("%1 photos were not processed.").arg(kPhotos - saved);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(QStringLiteral("Saved %1,").arg(saved)))
        << dialogs.messageTexts()[0].toStdString();
    EXPECT_TRUE(dialogs.messageTexts()[0].contains(notProcessed))
        << dialogs.messageTexts()[0].toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// The status window follows the batch: its message names each photo as it is worked on, and its
// bar counts the photos done, one step a photo.
TEST_F(BatchAnsweringTest, TheBarCountsEachPhotoDoneAndTheMessageNamesThePhoto) {
    for (int i = 1; i <= 4; ++i)
        writePhoto(QStringLiteral("p%1.jpg").arg(i), 1200, 900, unsigned(i));
    frmMain& w = start();
    subPlugOutputCommands(w);
    w.lvFolder->selectAll();
    click(w.cmdAddToQueue);
    ASSERT_EQ(w.lvPagesModel.rowCount(), 4);
    QStandardItemModel list;
    subAppendTaskRecord(list, testsupport::fncTask(TaskType::Sharpen, {"3"}));
    QString file = dir.filePath(QStringLiteral("sharpen.tbf"));
    ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(file, list));
    ASSERT_TRUE(modSaveOpenImageList::fncOpenTaskBasket(file, w.lvEditModel, w.lvEditPreviewModel,
                                                        w.lvEditBatch, false));
    out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    batchpipeline::gLimits().photos = 1; // one photo after another, each long enough to be seen

    QStringList messages;
    std::vector<int> values;
    int maximum = 0;
    runBatch([&] {
        frmStatus* status = shownStatusWindow();
        if (!status)
            return;
        maximum = status->pbQueue->maximum();
        const int value = status->pbQueue->value();
        if (values.empty() || values.back() != value)
            values.push_back(value);
        const QString message = status->lblMessage->text();
        if (!message.isEmpty() && (messages.isEmpty() || messages.last() != message))
            messages << message;
    });
    EXPECT_EQ(written(), 4);
    EXPECT_EQ(maximum, 4);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Working with - p1.jpg (1 of 4)"),
                                     QStringLiteral("Working with - p2.jpg (2 of 4)"),
                                     QStringLiteral("Working with - p3.jpg (3 of 4)"),
                                     QStringLiteral("Working with - p4.jpg (4 of 4)")}));
    ASSERT_GE(values.size(), 4u);
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
