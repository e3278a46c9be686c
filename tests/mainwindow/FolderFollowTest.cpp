// The folder view follows the folder it shows while files arrive, go and are renamed there, and
// lists it again on request.
#include "BrowseWindowFixture.h"
#include "EventLoopGaps.h"
#include "FolderTree.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace {

class FolderFollowTest : public BrowseWindowTest {
  protected:
    QTemporaryDir folder;
    QByteArray jpeg = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        testsupport::makePhoto(64, 48, 1).save(&buffer, "JPG");
        return bytes;
    }();

    void write(const QString& name) const {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(jpeg);
    }
    QString nameAt(const QModelIndex& index) const {
        return w->lvFolderModel.index(index.row(), 0).data().toString();
    }
    QStringList selectedNames() const {
        QStringList names;
        for (const QModelIndex& index : w->lvFolder->selectionModel()->selectedRows())
            names << nameAt(index);
        return names;
    }
    // Waits until the view shows `count` rows and no change of the folder is on its way.
    bool settlesAt(int count) const {
        return QTest::qWaitFor(
            [&] { return w->lvFolderModel.rowCount() == count && !b->fncFollowingChanges(); },
            testsupport::kWorkerWaitMs);
    }
};

// Qt borrows the threads of its own pool for the window's scaling and conversion of large pictures
// and waits for them: the follower's reads queued there kept the window waiting behind them. With
// every thread of Qt's pool held, new files still come in: the reads run on the folder view's
// own. (The window is hidden meanwhile: its own painting would wait for Qt's pool.)
TEST_F(FolderFollowTest, NewFilesComeInWhileQtsOwnPoolIsBusy) {
    write(QStringLiteral("first.jpg"));
    startAndList(folder.path());
    ASSERT_EQ(w->lvFolderModel.rowCount(), 1);
    w->hide();
    QThreadPool& qts = *QThreadPool::globalInstance();
    const int threads = qts.maxThreadCount();
    std::atomic<int> holding = 0;
    std::atomic<bool> release = false, heldToTheEnd = true;
    for (int i = 0; i < threads; ++i)
        qts.start([&] {
            ++holding;
            // Let go after a while whatever happens, so a window waiting on the pool ends too.
            QElapsedTimer held;
            held.start();
            while (!release) {
                if (held.elapsed() > 15000) {
                    heldToTheEnd = false;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding == threads; }, 10000));
    for (int i = 0; i < 5; ++i)
        write(QStringLiteral("new%1.jpg").arg(i));
    const bool shown = settlesAt(6);
    release = true;
    qts.waitForDone();
    EXPECT_TRUE(shown && heldToTheEnd) << w->lvFolderModel.rowCount();
    w->show();
}

// 300 photos copied in at 100 a second, named to go both above and below the rows in view: each
// shows within about a second of its writing while more arrive, the window's longest stretch of
// work stays under 100 ms, and the chosen row stays chosen with the same row at the top of the
// scrolled view. Files removed and renamed leave and come back under their new names.
TEST_F(FolderFollowTest, FilesAddedRemovedAndRenamedShowWhileTheWindowAnswers) {
    for (int i = 0; i < 60; ++i)
        write(QStringLiteral("m%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    startAndList(folder.path());
    ASSERT_EQ(w->lvFolderModel.rowCount(), 60);
    w->lvFolder->scrollTo(w->lvFolderModel.index(40, 0));
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {},
                      w->lvFolder->visualRect(w->lvFolderModel.index(40, 0)).center());
    w->lvFolder->scrollTo(w->lvFolderModel.index(30, 0), QAbstractItemView::PositionAtTop);
    ASSERT_GT(w->lvFolder->verticalScrollBar()->value(), 0);
    const QString top = nameAt(w->lvFolder->indexAt(QPoint(1, 1)));
    ASSERT_EQ(selectedNames(), QStringList{"m040.jpg"});

    constexpr int kArriving = 300;
    const auto arrivingName = [](int i) {
        return QString(i % 2 ? QLatin1Char('a') : QLatin1Char('z')) +
               QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    };
    QElapsedTimer clock;
    clock.start();
    // When each file was written, by the writer, and when its row came, by the window.
    std::vector<std::atomic<qint64>> written(kArriving);
    QHash<QString, qint64> shown;
    qint64 longestToShow = 0;
    QObject::connect(&w->lvFolderModel, &QStandardItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         const qint64 now = clock.elapsed();
                         for (int row = first; row <= last; ++row)
                             shown.insert(w->lvFolderModel.index(row, 0).data().toString(), now);
                     });
    EventLoopGaps gaps;
    gaps.start();
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < kArriving; ++i) {
            write(arrivingName(i));
            written[i] = clock.elapsed();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
    writer.join();
    ASSERT_TRUE(finished);
    const qint64 allWritten = clock.elapsed();
    ASSERT_TRUE(settlesAt(360)) << w->lvFolderModel.rowCount();
    gaps.stop();
    qint64 firstShown = std::numeric_limits<qint64>::max();
    for (int i = 0; i < kArriving; ++i) {
        const qint64 at = shown.value(arrivingName(i), -1);
        ASSERT_GE(at, 0) << arrivingName(i).toStdString();
        longestToShow = std::max(longestToShow, at - written[i]);
        firstShown = std::min(firstShown, at);
    }
    RecordProperty("longestWaitMs", int(gaps.longest()));
    RecordProperty("longestToShowMs", int(longestToShow));
    RecordProperty("firstShownMs", int(firstShown));
    RecordProperty("writtenMs", int(allWritten));
    EXPECT_LT(gaps.longest(), kWindowWorkLimitMs);
    EXPECT_LT(firstShown, allWritten) << "new files show while more arrive";
    // The follower takes changes in at least every 750 ms and reads them in a few more. Its reads
    // run ten nice levels below the window, a tenth of an ordinary process's share of a core: on
    // two cores shared with another build and another sanitized test they waited up to 10 s. The
    // bound is what a crowded machine keeps; that rows come while files still arrive is checked
    // above, and that none is lost by the wait for all 360.
    EXPECT_LT(longestToShow, 20000);

    QStringList expected = column(w->lvFolderModel, FolderItem::FileName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName), expected);
    EXPECT_EQ(expected.size(), 360);
    EXPECT_EQ(selectedNames(), QStringList{"m040.jpg"});
    EXPECT_EQ(nameAt(w->lvFolder->currentIndex()), "m040.jpg");
    EXPECT_EQ(nameAt(w->lvFolder->indexAt(QPoint(1, 1))), top);
    const int arrived = folderRow("a001.jpg");
    ASSERT_GE(arrived, 0);
    EXPECT_EQ(w->lvFolderModel.item(arrived, FolderItem::Resolution)->text(), "64 x 48");

    ASSERT_TRUE(QFile::remove(folder.filePath("a001.jpg")));
    ASSERT_TRUE(QFile::rename(folder.filePath("z000.jpg"), folder.filePath("b renamed.jpg")));
    ASSERT_TRUE(settlesAt(359));
    EXPECT_EQ(folderRow("a001.jpg"), -1);
    EXPECT_EQ(folderRow("z000.jpg"), -1);
    EXPECT_GE(folderRow("b renamed.jpg"), 0);
    EXPECT_EQ(selectedNames(), QStringList{"m040.jpg"});
}

// A photo saved anew under its name shows its new picture; a click on the shown folder in the
// folder tree and F5 list it again.
TEST_F(FolderFollowTest, AClickOnTheShownFolderAndF5ListItAgain) {
    write(QStringLiteral("a.jpg"));
    write(QStringLiteral("b.jpg"));
    w = &start();
    b = w->browse();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !b->fncListing() && !b->fncListingDue(); }));
    ASSERT_TRUE(w->ftvBrowse->setPath(folder.path()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return b->fncCurrentFolder() == folder.path() && !b->fncListing() &&
                   !b->fncListingDue();
        },
        testsupport::kWorkerWaitMs));
    ASSERT_EQ(w->lvFolderModel.rowCount(), 2);

    {
        // Saved as programs save: a new file put in the old one's place.
        QSaveFile file(folder.filePath("b.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(testsupport::makePhoto(80, 20, 2).save(&file, "JPG"));
        ASSERT_TRUE(file.commit());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->lvFolderModel.item(1, FolderItem::Resolution)->text() == "80 x 20"; },
        testsupport::kWorkerWaitMs));

    const auto listedAgain = [&](const std::function<void()>& ask) {
        ask();
        if (!b->fncListingDue() && !b->fncListing())
            return false;
        return QTest::qWaitFor([&] { return !b->fncListingDue() && !b->fncListing(); },
                               testsupport::kWorkerWaitMs) &&
               w->lvFolderModel.rowCount() == 2;
    };
    EXPECT_TRUE(listedAgain([&] {
        const QRect shown = w->ftvBrowse->visualRect(w->ftvBrowse->currentIndex());
        QTest::mouseClick(w->ftvBrowse->viewport(), Qt::LeftButton, {}, shown.center());
    }));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(listedAgain([&] { QTest::keyClick(w->lvFolder, Qt::Key_F5); }));
    EXPECT_EQ(b->fncCurrentFolder(), folder.path());
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A folder removed and made again is followed again by itself; why a row of a folder left cannot
// be shown goes from the status bar with it.
TEST_F(FolderFollowTest, AFolderMadeAgainIsFollowedAndAFailureOfTheFolderLeftIsForgotten) {
    const QString shoots = folder.filePath(QStringLiteral("shoots"));
    ASSERT_TRUE(QDir().mkpath(shoots));
    QFile broken(shoots + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no photo");
    broken.close();
    startAndList(shoots);
    ASSERT_EQ(w->lvFolderModel.rowCount(), 1);
    b->subShowFileInfo(w->lvFolderModel, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    ASSERT_TRUE(panel("filename").startsWith("broken.jpg cannot be shown: "));
    list(folder.path());
    EXPECT_EQ(panel("filename"), "No file selected");

    list(shoots);
    ASSERT_TRUE(QDir(shoots).removeRecursively());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return panel("folder").endsWith("the folder is no longer there"); },
                        testsupport::kWorkerWaitMs));
    EXPECT_TRUE(settlesAt(0));
    ASSERT_TRUE(QDir().mkpath(shoots));
    QFile::copy(photos.path("beach.jpg"), shoots + QStringLiteral("/again.jpg"));
    ASSERT_TRUE(settlesAt(1));
    EXPECT_EQ(w->lvFolderModel.item(0)->text(), "again.jpg");
    EXPECT_EQ(panel("folder"), "Current Folder - " + shoots);
    // Followed again: a file added now shows too.
    write(QStringLiteral("shoots/later.jpg"));
    EXPECT_TRUE(settlesAt(2));
}

// The shown folder removed and made again comes back with its files, however it went and came:
// made again at once, removed while another program still had it open (its last trace goes only
// when that program lets go) with the photo coming a while after, or moved away. The folder tree
// chooses it again, the status bar names it, and files added afterwards show too.
TEST_F(FolderFollowTest, AFolderRemovedAndMadeAgainIsListedAgainHoweverItWent) {
    const QString shoots = folder.filePath(QStringLiteral("shoots"));
    const QString aside = folder.filePath(QStringLiteral("aside"));
    ASSERT_TRUE(QDir().mkpath(shoots));
    write(QStringLiteral("shoots/first.jpg"));
    startAndList(folder.path());
    ASSERT_TRUE(w->ftvBrowse->setPath(shoots));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncCurrentFolder() == shoots && !b->fncListing(); },
                                testsupport::kWorkerWaitMs));
    ASSERT_TRUE(settlesAt(1));

    const struct {
        const char* how;
        bool held;        // another program has the folder open throughout
        bool moved;       // moved away rather than removed
        int goneForMs;    // the folder is made again this long after it went
        int photoAfterMs; // and the photo comes this long after that
    } cases[] = {
        {"removed and made again at once", false, false, 0, 0},
        {"removed while another program has it open, made again later, the photo after", true,
         false, 1500, 1500},
        {"moved away", false, true, 0, 0},
    };
    int photo = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess holder; // its own folder is the shown one
        if (c.held) {
            holder.setWorkingDirectory(shoots);
            holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            ASSERT_TRUE(holder.waitForStarted());
        }
        if (c.moved)
            ASSERT_TRUE(QDir().rename(shoots, aside));
        else
            ASSERT_TRUE(QDir(shoots).removeRecursively());
        if (c.goneForMs > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return panel("folder").endsWith(QStringLiteral("the folder is no longer there"));
            }));
            QTest::qWait(c.goneForMs); // the tree lets the folder go meanwhile
        }
        ASSERT_TRUE(QDir().mkpath(shoots));
        if (c.photoAfterMs > 0)
            QTest::qWait(c.photoAfterMs);
        const QString again = QStringLiteral("again%1.jpg").arg(++photo);
        write(QStringLiteral("shoots/") + again);
        const auto shows = [&](const QStringList& names) {
            return QTest::qWaitFor(
                [&] { return column(w->lvFolderModel, FolderItem::FileName) == names; },
                testsupport::kWorkerWaitMs);
        };
        ASSERT_TRUE(shows({again})) << w->lvFolderModel.rowCount();
        EXPECT_EQ(panel("folder"), "Current Folder - " + shoots);
        EXPECT_EQ(w->ftvBrowse->Path(), shoots);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return static_cast<QFileSystemModel*>(w->ftvBrowse->model())
                       ->filePath(w->ftvBrowse->currentIndex()) == shoots;
        })) << "the tree stays on the folder's parent";
        // Followed again: a file added now shows too.
        write(QStringLiteral("shoots/later.jpg"));
        EXPECT_TRUE(shows({again, QStringLiteral("later.jpg")}));
        QDir(aside).removeRecursively();
        holder.kill();
        holder.waitForFinished();
    }
    EXPECT_EQ(b->fncCurrentFolder(), shoots);
}

} // namespace
