// A folder the window shows fills with files many times a second (a batch writing into it, a
// camera import): the window keeps answering throughout.
#include "FolderTree.h"
#include "MainWindowFixture.h"
#include "frmMainBrowse.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

namespace {

// The longest stretch the GUI thread spent working between two ticks of a short timer, in ms of
// its own CPU time: work that keeps the event loop from answering. Time the thread waits for a
// core on a busy machine is not counted; it is not the window's doing.
class EventLoopGaps {
  public:
    EventLoopGaps() {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            const qint64 now = threadCpuMs();
            mLongest = std::max(mLongest, now - mAtLastTick);
            mAtLastTick = now;
        });
    }
    void start() {
        mAtLastTick = threadCpuMs();
        mTimer.start();
    }
    qint64 longest() const { return mLongest; }

  private:
    static qint64 threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    QTimer mTimer;
    qint64 mAtLastTick = 0;
    qint64 mLongest = 0;
};

TEST_F(MainWindowTest, AFolderFillingFastLeavesTheWindowAnswering) {
    QTemporaryDir dir;
    const QString busy = dir.filePath(QStringLiteral("import"));
    ASSERT_TRUE(QDir().mkpath(busy + QStringLiteral("/older")));
    SetupRecord setup = defaults();
    setup.FolderTreeSettings.LastFolder = busy;
    writeSettings(setup);
    frmMain& w = start();
    frmMainBrowse* b = w.browse();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return b->fncCurrentFolder() == busy && !b->fncListing() && !b->fncListingDue(); },
        30000));
    // The tree shows the folder open, so it watches it.
    w.ftvBrowse->expand(w.ftvBrowse->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.ftvBrowse->model()->rowCount(w.ftvBrowse->currentIndex()) == 1; }));

    // Camera files of 20 kB arrive 100 times a second, as the folder itself grows too.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const QByteArray bytes(20 * 1024, '\x5a');
        for (int i = 0; i < 300; ++i) {
            QFile file(busy + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            file.close();
            if (i % 100 == 99)
                QDir().mkdir(busy + QStringLiteral("/day%1").arg(i / 100));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done = true;
    });
    EventLoopGaps gaps;
    gaps.start();
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    writer.join();
    ASSERT_TRUE(finished);
    // The changes that came last are taken in too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.ftvBrowse->model()->rowCount(w.ftvBrowse->currentIndex()) == 4; }, 5000));
    EXPECT_LT(gaps.longest(), 100);
    EXPECT_EQ(w.ftvBrowse->Path(), busy);
}

} // namespace
