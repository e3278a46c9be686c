// A folder of thousands of photos in the running window: the folder view fills and the basket
// takes every row at the pace of the reads behind them, and the window keeps answering.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"
#include "EventLoopGaps.h"
#include "FolderListing.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <time.h>

namespace {

constexpr int kPhotos = 4000;

// kPhotos small JPEG photos IMG_00000.jpg ...; a few distinct pictures written under every name.
void writePhotos(const QString& folder) {
    QList<QByteArray> pictures;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(testsupport::makePhoto(160, 120, seed));
        pictures << buffer.data();
    }
    for (int i = 0; i < kPhotos; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pictures[i % pictures.size()]);
    }
}

// The CPU time every thread of the program has used, in ms. Work is compared by it rather than by
// the clock: on a busy machine both the window and the reads wait for cores, and not alike.
qint64 programCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The same folder's facts read as the window reads them, without a window: what the listing
// costs the reads alone, in ms of CPU time.
qint64 engineListingCpuMs(const QString& folder, QSize thumbSize, double pixelRatio) {
    const qint64 before = programCpuMs();
    FolderListingRun run(folder, FolderListing::fncListFiles(folder),
                         FolderListing::ViewMode::Thumbnail, thumbSize, pixelRatio);
    for (int i = 0; i < run.count(); ++i)
        run.take(i);
    return programCpuMs() - before;
}

// Bounds for a sanitized build on a busy machine, where the GUI thread's share costs several
// times what it costs in a release build (its allocations most). The window lists at the reads'
// pace: within twice their time in a release build. folderwindowbench measures the same on a
// folder of 10,000 photos. The listing's own bound only catches a hang: on a busy machine the
// reads slow down with it, and the bound on the ratio of their CPU times is the one that tells.
// That ratio is near 2.7 here on a quiet machine and 3.9 on a busy one (the view is laid out once
// a slice, and a slow listing has more slices); a listing that does a file's work again for
// every row it shows costs many times more.
constexpr qint64 kListingMs = 120000;
constexpr double kListingToEngine = 6;
constexpr qint64 kAddingMs = 15000;
// The longest the GUI thread may work without answering, in ms of its own CPU time. The window
// aims at 100; a sanitized build spends up to about three times that in one stretch here.
constexpr qint64 kLongestWorkMs = 400;

TEST_F(BrowseWindowTest, AFolderOfThousandsListsAndFillsTheBasketWithoutStalling) {
    QTemporaryDir big;
    writePhotos(big.path());
    startAndList(photos.dir.path());
    EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = programCpuMs();
    b->ftvBrowse_FolderSelected(big.path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == big.path();
        },
        120000));
    const qint64 listing = clock.elapsed();
    const qint64 listingCpu = programCpuMs() - cpuBefore;
    gaps.stop();
    ASSERT_EQ(w->lvFolderModel.rowCount(), kPhotos);
    const QStringList names = column(w->lvFolderModel, FolderItem::FileName);
    EXPECT_EQ(names.first(), "IMG_00000.jpg");
    EXPECT_EQ(names.last(), "IMG_03999.jpg");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Resolution).count("160 x 120"), kPhotos);
    EXPECT_EQ(panel("folder"), "Current Folder - " + big.path());

    // One photo is in the basket already: the add takes the others, in the folder's order.
    selectFolderRows({"IMG_00005.jpg"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 1);
    w->lvFolder->selectAll();
    EventLoopGaps addGaps;
    addGaps.start();
    clock.restart();
    w->cmdAddToQueue->click();
    const qint64 adding = clock.elapsed();
    addGaps.stop();
    ASSERT_EQ(w->lvPagesModel.rowCount(), kPhotos);
    const QStringList titles = column(w->lvPagesModel, BasketItem::FileName);
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"IMG_00005", "IMG_00000", "IMG_00001"}));
    EXPECT_EQ(titles.last(), "IMG_03999");
    EXPECT_EQ(int(QSet<QString>(titles.begin(), titles.end()).size()), kPhotos);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Resolution).count("160 x 120"), kPhotos);
    EXPECT_EQ(panel("queue"), QString::number(kPhotos) + " file(s) in basket");
    // Added again, every one is a duplicate.
    w->cmdAddToQueue->click();
    EXPECT_EQ(w->lvPagesModel.rowCount(), kPhotos);

    EXPECT_LT(gaps.longest(), kLongestWorkMs) << "while listing";
    EXPECT_LT(addGaps.longest(), kLongestWorkMs) << "while adding";
    RecordProperty("listing_longest_ms", int(gaps.longest()));
    RecordProperty("adding_longest_ms", int(addGaps.longest()));
    EXPECT_LT(listing, kListingMs);
    EXPECT_LT(adding, kAddingMs);
    RecordProperty("listing_ms", int(listing));
    RecordProperty("adding_ms", int(adding));
    const qint64 engine =
        engineListingCpuMs(big.path(), QSize(w->gFolderThumbWidth, w->gFolderThumbHeight),
                           w->lvFolder->devicePixelRatioF());
    RecordProperty("listing_cpu_ms", int(listingCpu));
    RecordProperty("engine_listing_cpu_ms", int(engine));
    EXPECT_LT(listingCpu, kListingToEngine * engine)
        << "the reads alone took " << engine << " ms of CPU time";
}

} // namespace
