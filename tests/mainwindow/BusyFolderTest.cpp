// A folder the window shows fills with files many times a second (a batch writing into it, a
// camera import): the window keeps answering throughout.
#include "EventLoopGaps.h"
#include "FolderTree.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "frmMainBrowse.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The longest the window's thread may work at a stretch, in its own CPU time. The folder view
// takes the new files in beside the folder tree's own work: the optimized build's longest stretch
// is near 15 ms here, the sanitized build's, whose allocator pays for every row and repaint, up to
// 260 ms on a crowded machine, as in the big-folder test.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLongestWorkMs = 400;
#else
constexpr qint64 kLongestWorkMs = 100;
#endif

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
        testsupport::kWorkerWaitMs));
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
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, testsupport::kWorkerWaitMs);
    writer.join();
    ASSERT_TRUE(finished);
    // The changes that came last are taken in too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.ftvBrowse->model()->rowCount(w.ftvBrowse->currentIndex()) == 4; }, 5000));
    RecordProperty("longest_work_ms", int(gaps.longest()));
    EXPECT_LT(gaps.longest(), kLongestWorkMs);
    EXPECT_EQ(w.ftvBrowse->Path(), busy);
}

} // namespace
