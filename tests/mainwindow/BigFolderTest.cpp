// A folder of thousands of photos in the running window: the folder view fills and the basket
// takes every row at the pace of the reads behind them, and the window keeps answering.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"
#include "EventLoopGaps.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

namespace {

constexpr int kPhotos = 2000;

// kPhotos small JPEG photos IMG_0000.jpg ...; a few distinct pictures written under every name.
void writePhotos(const QString& folder) {
    QList<QByteArray> pictures;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(testsupport::makePhoto(160, 120, seed));
        pictures << buffer.data();
    }
    for (int i = 0; i < kPhotos; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pictures[i % pictures.size()]);
    }
}

// Generous bounds for a sanitized build on two busy cores: rows handled one round of the event
// loop at a time take several times as long.
constexpr qint64 kListingMs = 40000;
constexpr qint64 kAddingMs = 10000;
// The longest the GUI thread may work without answering, in ms of its own CPU time. The window
// aims at 100; a sanitized build spends up to about twice that in one stretch here.
constexpr qint64 kLongestWorkMs = 400;

TEST_F(BrowseWindowTest, AFolderOfThousandsListsAndFillsTheBasketWithoutStalling) {
    QTemporaryDir big;
    writePhotos(big.path());
    startAndList(photos.dir.path());
    EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    b->ftvBrowse_FolderSelected(big.path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == big.path();
        },
        120000));
    const qint64 listing = clock.elapsed();
    gaps.stop();
    ASSERT_EQ(w->lvFolderModel.rowCount(), kPhotos);
    const QStringList names = column(w->lvFolderModel, FolderItem::FileName);
    EXPECT_EQ(names.first(), "IMG_0000.jpg");
    EXPECT_EQ(names.last(), "IMG_1999.jpg");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Resolution).count("160 x 120"), kPhotos);
    EXPECT_EQ(panel("folder"), "Current Folder - " + big.path());

    // One photo is in the basket already: the add takes the others, in the folder's order.
    selectFolderRows({"IMG_0005.jpg"});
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
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"IMG_0005", "IMG_0000", "IMG_0001"}));
    EXPECT_EQ(titles.last(), "IMG_1999");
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
}

} // namespace
