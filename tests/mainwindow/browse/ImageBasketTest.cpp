// The basket: adding from the folder view and from basket files, page files, new basket.
#include "ImageBasket.h"

#include "BackgroundPool.h"
#include "BasketItem.h"
#include "BrowseFixture.h"
#include "FolderListing.h"
#include "FolderRows.h"
#include "ListRoles.h"
#include "QStringPrint.h"
#include "TestSupport.h"
#include "clsFileInfo.h"
#include "modAppPaths.h"
#include "modSaveOpenImageList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace FolderListing;

namespace {

struct BasketTest : ::testing::Test {
    browsetest::PhotoFolder folder;
    QStandardItemModel folderRows;
    QStandardItemModel basketRows;
    ImageBasket basket{basketRows};

    void SetUp() override { listFolder(); }
    void listFolder() {
        folderRows.clear();
        FolderListingRun run(folder.dir.path(), fncListFiles(folder.dir.path()),
                             ViewMode::Thumbnail, QSize(40, 40));
        for (int i = 0; i < run.count(); ++i)
            folderRows.appendRow(
                FolderRows::fncMakeRow(run.path(i), run.take(i), ViewMode::Thumbnail, 0, {}));
    }
    int folderRow(const QString& name) const {
        for (int r = 0; r < folderRows.rowCount(); ++r)
            if (folderRows.item(r)->text() == name)
                return r;
        return -1;
    }
    QString text(int row, int column) const { return basketRows.item(row, column)->text(); }
    QString tag(int row) const { return basketRows.item(row)->data(kTagRole).toString(); }
};

} // namespace

TEST_F(BasketTest, MultipageFileBecomesOnePageFilePerPageAndIsAddedOnce) {
    const int scan = folderRow(QStringLiteral("scan.tif"));
    QList<int> progress;
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, scan, ImageBasket::Road::AddCommand,
                                     [&](int page, int) { progress << page; }),
              3);
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    ASSERT_EQ(basketRows.rowCount(), 3);
    const QRegularExpression pageName(QStringLiteral("^scan\\.tif(\\d)_\\d+\\.tif$"));
    const QString resolutions[] = {"64 x 48", "48 x 64", "80 x 40"};
    QSet<QString> files;
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text(r, BasketItem::FileName), QStringLiteral("scan%1").arg(r + 1));
        EXPECT_EQ(text(r, BasketItem::Path), folder.path(QStringLiteral("scan.tif")));
        EXPECT_EQ(text(r, BasketItem::Resolution), resolutions[r]);
        const QFileInfo page(tag(r));
        EXPECT_EQ(page.absolutePath(), QFileInfo(modAppPaths::fncTempFolder()).absoluteFilePath());
        const auto match = pageName.match(page.fileName());
        ASSERT_TRUE(match.hasMatch()) << page.fileName().toStdString();
        EXPECT_EQ(match.captured(1).toInt(), r + 1);
        ImageBox check;
        ASSERT_TRUE(check.LoadFile(tag(r)));
        EXPECT_EQ(check.PageCount(tag(r)), 1);
        EXPECT_EQ(QStringLiteral("%1 x %2").arg(check.ImageWidth()).arg(check.ImageHeight()),
                  resolutions[r]);
        EXPECT_EQ(basketRows.item(r)->data(Qt::DecorationRole).value<QImage>().size(),
                  QSize(40, 40));
        files << tag(r);
    }
    EXPECT_EQ(files.size(), 3);
    EXPECT_EQ(basket.pageFiles(), files);

    // A multipage file already split counts as present, even under new titles.
    basketRows.item(1)->setText(QStringLiteral("renamed"));
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, scan, ImageBasket::Road::AddCommand), 0);
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, scan, ImageBasket::Road::Drag), 0);
    EXPECT_EQ(basketRows.rowCount(), 3);
}

// A multipage file whose name is as long as the file system allows still splits: its page files'
// names are shortened to fit beside the page number.
TEST_F(BasketTest, AMultipageFileOfTheLongestNameStillGivesItsPages) {
    const QString longName = QString(247, u'x') + QStringLiteral(".tif");
    ASSERT_EQ(longName.toUtf8().size(), 251);
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("scan.tif")), folder.path(longName)));
    listFolder();
    EXPECT_EQ(
        basket.fncAddFolderRow(folderRows, folderRow(longName), ImageBasket::Road::AddCommand), 3);
    ASSERT_EQ(basketRows.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const QFileInfo page(tag(r));
        EXPECT_TRUE(page.isFile()) << r;
        EXPECT_EQ(page.absolutePath(), QFileInfo(modAppPaths::fncTempFolder()).absoluteFilePath());
        EXPECT_LE(page.fileName().toUtf8().size(), 255);
        EXPECT_TRUE(page.fileName().startsWith(QString(200, u'x')));
    }
}

TEST_F(BasketTest, RowsOfEachRoad) {
    const int beach = folderRow(QStringLiteral("beach.jpg"));
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, beach, ImageBasket::Road::AddCommand), 1);
    EXPECT_EQ(text(0, BasketItem::FileName), "beach");
    EXPECT_EQ(tag(0), folder.path(QStringLiteral("beach.jpg")));
    EXPECT_EQ(text(0, BasketItem::Resolution), "640 x 480");
    EXPECT_EQ(text(0, BasketItem::Size), folderRows.item(beach, FolderItem::Size)->text());
    EXPECT_EQ(text(0, BasketItem::Path), tag(0));
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, beach, ImageBasket::Road::Drag), 0);

    EXPECT_EQ(basket.fncAddFolderRow(folderRows, folderRow(QStringLiteral("scan.tif")),
                                     ImageBasket::Road::Drag),
              3);
    EXPECT_EQ(text(2, BasketItem::FileName), "scan(2)");
    EXPECT_TRUE(QFileInfo(tag(2)).fileName().startsWith(QLatin1String("scan2_")));
    // A name is shown as it stands, even one that looks like a place marker.
    ASSERT_TRUE(QFile::copy(folder.path("scan.tif"), folder.path("100%2.tif")));
    listFolder();
    EXPECT_EQ(basket.fncAddFolderRow(folderRows, folderRow(QStringLiteral("100%2.tif")),
                                     ImageBasket::Road::Drag),
              3);
    EXPECT_EQ(text(5, BasketItem::FileName), "100%2(2)");

    // A file listed in a basket file: the same display name as by hand, and its description.
    EXPECT_EQ(basket.fncAddListedFile(folder.path(QStringLiteral("dunes.png")), "sand"), 1);
    EXPECT_EQ(text(7, BasketItem::FileName), "dunes");
    EXPECT_EQ(text(7, BasketItem::Resolution), "640 x 480");
    EXPECT_EQ(text(7, BasketItem::Description), "sand");
    EXPECT_EQ(basket.fncAddListedFile(folder.path(QStringLiteral("broken.jpg")), {}), 0);
}

TEST_F(BasketTest, BasketFilesGiveBackTheSameRowsNamesAndDescriptions) {
    auto snapshot = [&] {
        QStringList rows;
        for (int r = 0; r < basketRows.rowCount(); ++r)
            rows << text(r, BasketItem::FileName) + "|" + text(r, BasketItem::Path) + "|" +
                        text(r, BasketItem::Description);
        return rows;
    };
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        basket.subNewBasket();
        for (const char* name : {"beach.jpg", "scan.tif", "dunes.png"})
            basket.fncAddFolderRow(folderRows, folderRow(QString::fromLatin1(name)),
                                   ImageBasket::Road::AddCommand);
        // One description per source file (a file's page rows share it), with commas, quotes
        // and line breaks.
        for (int r = 0; r < basketRows.rowCount(); ++r)
            basketRows.item(r, BasketItem::Description)
                ->setText(QStringLiteral("at, \"sea\" ") +
                          QFileInfo(text(r, BasketItem::Path)).baseName() + "\n& more");
        QStringList expected = snapshot();
        ASSERT_EQ(expected.size(), 5);
        if (format == 1) // a favourites file keeps paths only
            for (QString& row : expected)
                row = row.left(row.lastIndexOf('|') + 1);

        QString file = folder.path(QStringLiteral("set"));
        ASSERT_TRUE(modSaveOpenImageList::fncSaveImageBasket(format, file, basketRows));
        EXPECT_TRUE(file.endsWith(format == 1 ? ".ibf" : ".ibd"));
        ImageBasketFileTarget target(basket);
        ASSERT_TRUE(modSaveOpenImageList::fncOpenImageBasket(file, target));
        ASSERT_TRUE(QTest::qWaitFor([&] { return basket.fncThumbnailsPending() == 0; },
                                    testsupport::kWorkerWaitMs));
        EXPECT_EQ(snapshot(), expected);
    }
}

// Opening a basket file lists every row at once, from the file's text; the checks follow, each to
// its own row wherever the user has moved it meanwhile: a file no decoder reads or that is gone
// loses its row then, a multipage file gives its pages where its row stands, and the others get
// their thumbnail, resolution, size and type.
TEST_F(BasketTest, AnOpenedBasketShowsItsRowsAtOnceAndFillsInTheirThumbnails) {
    const QString file = folder.path(QStringLiteral("trip.ibd"));
    {
        QFile list(file);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        const std::pair<const char*, const char*> entries[] = {
            {"dunes.png", "sand"},   {"broken.jpg", "bad"},         {"moved.jpg", "gone"},
            {"scan.tif", "pages"},   {"beach.jpg", "sea, at dusk"}, {"notes.txt", "text"},
            {"locked.jpg", "locked"}};
        for (const auto& [name, description] : entries)
            list.write(
                (QStringLiteral("\"%1\",\"%2\"\r\n")
                     .arg(folder.path(QString::fromLatin1(name)), QString::fromLatin1(description)))
                    .toUtf8());
    }
    auto rows = [&] {
        QStringList texts;
        for (int r = 0; r < basketRows.rowCount(); ++r)
            texts << text(r, BasketItem::FileName) + "|" + text(r, BasketItem::Description);
        return texts;
    };
    // A photo that may not be read; the test's user may read anything, so it is seen to only
    // when the lock holds.
    const QString locked = folder.path(QStringLiteral("locked.jpg"));
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("beach.jpg")), locked));
    QFile(locked).setPermissions(QFileDevice::Permissions{});
    const bool lockHolds = !QFile(locked).open(QIODevice::ReadOnly);
    ImageBasketFileTarget target(basket);
    ASSERT_TRUE(modSaveOpenImageList::fncOpenImageBasket(file, target));
    EXPECT_EQ(rows(), (QStringList{"dunes|sand", "broken|bad", "moved|gone", "scan|pages",
                                   "beach|sea, at dusk", "notes|text", "locked|locked"}));
    EXPECT_EQ(basket.fncThumbnailsPending(), 7);

    // While the files are checked, the user moves the fifth row to the top, types a description
    // on the multipage file's row and takes the last row out: its check is dropped unsaid.
    basketRows.insertRow(0, basketRows.takeRow(4));
    basketRows.item(4, BasketItem::Description)->setText(QStringLiteral("typed"));
    basketRows.removeRow(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return basket.fncThumbnailsPending() == 0; },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(rows(), (QStringList{"beach|sea, at dusk", "dunes|sand", "scan1|typed", "scan2|typed",
                                   "scan3|typed"}));
    for (int r : {0, 1}) {
        SCOPED_TRACE(r);
        int width = 0;
        int height = 0;
        const QImage own = fncLoadThumbnail(tag(r), QSize(40, 40), 1.0, width, height);
        EXPECT_EQ(basketRows.item(r)->data(Qt::DecorationRole).value<QImage>(), own);
        EXPECT_EQ(text(r, BasketItem::Resolution), "640 x 480");
        modMain::gFileInfo().setFilePath(tag(r));
        EXPECT_EQ(text(r, BasketItem::Size), modMain::gFileInfo().fSizeFormated(0));
        EXPECT_EQ(basketRows.item(r, BasketItem::Size)->data(kSortKeyRole).toLongLong(),
                  QFileInfo(tag(r)).size());
        EXPECT_EQ(text(r, BasketItem::Type), modMain::gFileInfo().fType());
    }
    // The files left out, in the basket file's order, each once.
    const ImageBasket::LeftOut leftOut = basket.fncTakeOpenedLeftOut();
    EXPECT_EQ(leftOut.gone, QStringList{folder.path(QStringLiteral("moved.jpg"))});
    ASSERT_EQ(leftOut.unreadable.size(), 2);
    EXPECT_TRUE(leftOut.unreadable[0].startsWith(folder.path("broken.jpg") + ": "));
    EXPECT_TRUE(leftOut.unreadable[1].startsWith(folder.path("notes.txt") + ": "));
    EXPECT_TRUE(basket.fncTakeOpenedLeftOut().unreadable.isEmpty());

    // Opened again with the locked photo left in: it is named with the system's reason.
    ASSERT_TRUE(modSaveOpenImageList::fncOpenImageBasket(file, target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return basket.fncThumbnailsPending() == 0; },
                                testsupport::kWorkerWaitMs));
    if (lockHolds) {
        EXPECT_TRUE(basket.fncTakeOpenedLeftOut().unreadable.contains(
            locked + QStringLiteral(": it cannot be opened: Permission denied")));
    }

    // Opening another basket drops what the first still had to read.
    ASSERT_TRUE(modSaveOpenImageList::fncOpenImageBasket(file, target));
    EXPECT_EQ(basket.fncThumbnailsPending(), 7);
    basket.subClearRows();
    EXPECT_EQ(basket.fncThumbnailsPending(), 0);
    EXPECT_EQ(basket.fncAddListedFile(folder.path(QStringLiteral("dunes.png")), {}), 1);
    QTest::qWait(0);
    EXPECT_EQ(rows(), QStringList{"dunes|"});
}

// While the rows are held (a batch reads them by their place), checks that would take a row out
// or put pages in wait, and come in once the rows are free again; the others fill their rows.
// Another program swapping a FIFO and a basket entry's file back and forth while the entries are
// checked: a check that looks at the name while the file is there and opens it once the FIFO is
// would wait for a writer for ever. Every check ends, with the pages or with a refusal.
TEST_F(BasketTest, AFifoPutInPlaceOfAnEntryNeverHoldsItsCheck) {
    // Several pages: the check ends with the count and reads no thumbnail by the name.
    const QString entry = folder.path(QStringLiteral("entry.tif"));
    const QString fifo = folder.path(QStringLiteral("fifo"));
    ASSERT_TRUE(QFile::copy(folder.path(QStringLiteral("scan.tif")), entry));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::vector<BasketThumbnails::Result> results;
    BasketThumbnails checks([&](const BasketThumbnails::Result& r) { results.push_back(r); });
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, QFile::encodeName(entry).constData(), AT_FDCWD,
                        QFile::encodeName(fifo).constData(), RENAME_EXCHANGE);
    });
    constexpr std::size_t kChecks = 200;
    for (std::size_t i = 0; i < kChecks; ++i)
        checks.fncRequest(entry, QSize(40, 40), 1.0);
    const bool ended =
        QTest::qWaitFor([&] { return results.size() == kChecks; }, testsupport::kWorkerWaitMs);
    stop = true;
    swapper.join();
    // A check left waiting is let go by a writer, so that the test itself ends.
    while (results.size() < kChecks) {
        for (const QString& name : {entry, fifo})
            if (const int writer =
                    ::open(QFile::encodeName(name).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                writer >= 0)
                ::close(writer);
        QTest::qWait(10);
    }
    EXPECT_TRUE(ended);
    for (const BasketThumbnails::Result& r : results) {
        EXPECT_FALSE(r.gone);
        EXPECT_TRUE(r.pages == 3 || !r.unreadable.isEmpty())
            << r.pages << " " << r.unreadable.toStdString();
    }
}

TEST_F(BasketTest, ChecksThatReshapeTheBasketWaitWhileItsRowsAreHeld) {
    const QString file = folder.path(QStringLiteral("held.ibf"));
    {
        QFile list(file);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        for (const char* name : {"beach.jpg", "broken.jpg", "scan.tif", "moved.jpg"})
            list.write(folder.path(QString::fromLatin1(name)).toUtf8() + "\r\n");
    }
    bool held = true;
    basket.rowsHeld = [&] { return held; };
    int done = 0;
    basket.onOpenedReadsDone = [&] { ++done; };
    ImageBasketFileTarget target(basket);
    ASSERT_TRUE(modSaveOpenImageList::fncOpenImageBasket(file, target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return basket.fncChecksRunning() == 0; },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(basket.fncThumbnailsPending(), 3);
    EXPECT_EQ(basketRows.rowCount(), 4);
    EXPECT_EQ(text(0, BasketItem::Resolution), "640 x 480");
    EXPECT_EQ(done, 0);

    held = false;
    basket.subApplyHeldChecks();
    EXPECT_EQ(basket.fncThumbnailsPending(), 0);
    EXPECT_EQ(done, 1);
    QStringList titles;
    for (int r = 0; r < basketRows.rowCount(); ++r)
        titles << text(r, BasketItem::FileName);
    EXPECT_EQ(titles, (QStringList{"beach", "scan1", "scan2", "scan3"}));
}

TEST_F(BasketTest, PageFileNamesNeverCollideAndNewBasketDeletesOnlyItsOwn) {
    QSet<QString> names;
    for (int i = 0; i < 300; ++i)
        names << basket.fncReservePageFile(QStringLiteral("x"));
    EXPECT_EQ(names.size(), 300);
    EXPECT_FALSE(names.contains(QString()));
    for (const QString& name : names)
        QFile::remove(name);

    const QString foreign = QDir(modAppPaths::fncTempFolder()).filePath("kept.tif");
    QFile(foreign).open(QIODevice::WriteOnly);
    basket.fncAddFolderRow(folderRows, folderRow(QStringLiteral("scan.tif")),
                           ImageBasket::Road::AddCommand);
    const QStringList pages(basket.pageFiles().cbegin(), basket.pageFiles().cend());
    ASSERT_EQ(pages.size(), 3);
    basket.subNewBasket();
    EXPECT_EQ(basketRows.rowCount(), 0);
    for (const QString& page : pages)
        EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(QFile::exists(foreign));
}

// A file written over (as a batch writes its photos) refreshes every row that stands for it, by
// whatever path: its own, through a linked folder, through a link. The files a batch wrote are
// matched with the basket's rows in one pass: a batch of thousands of photos over a basket of
// thousands held the window for half a minute, looking every row up again for every file.
TEST_F(BasketTest, FilesWrittenOverRefreshTheRowsThatStandForThemInOnePass) {
    const QString beach = folder.path(QStringLiteral("beach.jpg"));
    const QString linkedFolder = folder.path(QStringLiteral("linked"));
    const QString link = folder.path(QStringLiteral("beach.lnk.jpg"));
    ASSERT_TRUE(QFile::link(folder.dir.path(), linkedFolder));
    ASSERT_TRUE(QFile::link(beach, link));
    for (const QString& path : {beach, linkedFolder + QStringLiteral("/beach.jpg"), link})
        ASSERT_EQ(basket.fncAddListedFile(path, {}), 1);
    ASSERT_TRUE(testsupport::makePhoto(320, 200, 9).save(beach, "JPEG", 90));

    // Rows of files elsewhere and files written elsewhere, a batch's worth of each.
    QTemporaryDir written;
    QStringList outputs{beach};
    for (int i = 0; i < 2000; ++i) {
        auto* row = new QStandardItem;
        row->setData(folder.path(QStringLiteral("gone%1.jpg").arg(i)), kTagRole);
        basketRows.appendRow(row);
        outputs << written.filePath(QStringLiteral("out%1.jpg").arg(i));
        QFile(outputs.last()).open(QIODevice::WriteOnly);
    }
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    EXPECT_EQ(basket.fncRefreshFiles(outputs), 3);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    EXPECT_LT(after.tv_sec - before.tv_sec, 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text(r, BasketItem::Resolution), "320 x 200");
        EXPECT_EQ(basketRows.item(r, BasketItem::Size)->data(kSortKeyRole).toLongLong(),
                  QFileInfo(beach).size());
    }
}

// Checks that came in while the window was busy are handed over a slice at a time, and the
// window's own events run between the slices.
TEST_F(BasketTest, ChecksThatPiledUpAreHandedOverInSlicesWithTheWindowsEventsBetween) {
    std::vector<quint64> tickets;
    BasketThumbnails checks([&](const BasketThumbnails::Result& r) {
        tickets.push_back(r.ticket);
        QThread::msleep(3); // a row's work, as the basket does it
    });
    constexpr int kChecks = 40;
    for (int i = 0; i < kChecks; ++i)
        checks.fncRequest(folder.path(QStringLiteral("beach.jpg")), QSize(40, 40), 1.0);
    // The window is busy until every check is done: all of them wait to be handed over.
    backgroundpool::fncPool().waitForDone();
    std::size_t handedBeforeEvent = 0;
    bool eventRan = false;
    QObject window;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            handedBeforeEvent = tickets.size();
            eventRan = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickets.size() == kChecks && eventRan; },
                                testsupport::kWorkerWaitMs));
    EXPECT_GT(handedBeforeEvent, 0u);
    EXPECT_LT(handedBeforeEvent, std::size_t(kChecks));
    // Each check once.
    std::sort(tickets.begin(), tickets.end());
    EXPECT_EQ(std::adjacent_find(tickets.begin(), tickets.end()), tickets.end());
    EXPECT_EQ(checks.fncPending(), 0);
}
