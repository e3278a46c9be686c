// Large images live in memory of their own, kept for the next image while a batch runs: they must
// behave as any QImage (copies share, a changed copy detaches, the memory lives as long as a
// copy), and memory handed on must never be seen through an image that is gone.
#include "PixelMemory.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <vector>

namespace {

using imageops::allocateImage;
using imageops::growImageMemory;
using imageops::keptImageBytes;

// Whether the address range is mapped (mincore fails on an unmapped page); `pages` has room for
// one byte a page, made before so that nothing is mapped meanwhile.
bool mapped(const void* start, std::size_t length, std::vector<unsigned char>& pages) {
    return mincore(const_cast<void*>(start), length, pages.data()) == 0;
}

constexpr int kWide = 2000, kHigh = 1500; // 12 MB: large enough for memory of its own

// The kilobytes of 2 MiB pages the system has given the mapping that holds `address` (its
// AnonHugePages line in /proc/self/smaps), or -1 when no mapping holds it.
qint64 hugePageKilobytesAt(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.first().split('-');
        if (range.size() == 2) { // the first line of a mapping: start-end perms ...
            bool startOk = false, endOk = false;
            const quintptr start = range[0].toULongLong(&startOk, 16);
            const quintptr end = range[1].toULongLong(&endOk, 16);
            inside = startOk && endOk && start <= at && at < end;
        } else if (inside && fields.first() == "AnonHugePages:" && fields.size() > 1) {
            return fields[1].toLongLong();
        }
    }
    return -1;
}

TEST(PixelMemory, ALargeImageBehavesAsAnyImage) {
    QImage image = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.bytesPerLine(), kWide * 4);
    image.fill(qRgb(10, 20, 30));
    QImage copy = image;
    copy.setPixel(5, 5, qRgb(200, 0, 0)); // detaches: the original stays as it was
    EXPECT_EQ(image.pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(copy.pixel(5, 5), qRgb(200, 0, 0));
    const QImage survivor = image;
    image = QImage();
    EXPECT_EQ(survivor.pixel(kWide - 1, kHigh - 1), qRgb(10, 20, 30));

    // Odd widths and 8-bit formats are laid out as QImage lays out its own.
    const QImage grey = allocateImage(4001, 2001, QImage::Format_Grayscale8);
    EXPECT_EQ(grey.bytesPerLine(), QImage(4001, 1, QImage::Format_Grayscale8).bytesPerLine());
    EXPECT_TRUE(allocateImage(0, 10, QImage::Format_RGB32).isNull());
}

TEST(PixelMemory, KeptMemoryGoesOnlyToTheNextImageOnceTheLastCopyIsGone) {
    const imageops::KeepImageMemory keep;
    QImage first = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    first.fill(qRgb(1, 2, 3));
    const QImage stillUsed = first;
    first = QImage();
    QImage second = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    EXPECT_NE(second.constBits(), stillUsed.constBits());
    second.fill(qRgb(9, 9, 9));
    EXPECT_EQ(stillUsed.pixel(100, 100), qRgb(1, 2, 3));

    const uchar* memory = second.constBits();
    second = QImage(); // now kept
    const QImage third = allocateImage(kWide, kHigh - 10, QImage::Format_RGB32);
    EXPECT_EQ(third.constBits(), memory); // about the same size: the kept memory is used again
}

// Fresh image memory comes in small pages: a 2 MiB page must come from a free 2 MiB block, which
// a virtual machine's host takes back while it lies free and has to give anew, page by small page,
// on the first write. That made the first pictures of a run's workers cost as much as their
// photos' whole work.
TEST(PixelMemory, ImageMemoryIsWrittenInSmallPages) {
    QImage fresh = allocateImage(kWide, 2 * kHigh, QImage::Format_RGB32); // 24 MiB
    QImage grown = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    ASSERT_TRUE(growImageMemory(grown, kWide + 200, 2 * kHigh));
    for (QImage* image : {&fresh, &grown}) {
        image->fill(qRgb(1, 2, 3));
        EXPECT_EQ(hugePageKilobytesAt(image->constBits()), 0) << image->width() << " px wide";
    }
}

// Growing hands the memory from the old image to the new one: the old rows stay at its start, and
// only the one QImage that owns the memory may take it.
TEST(PixelMemory, OnlyALargeImageHeldAloneGrowsAndItsRowsStay) {
    QImage image = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    image.setPixel(kWide - 1, kHigh - 1, qRgb(7, 8, 9));
    {
        const QImage shared = image;
        EXPECT_FALSE(growImageMemory(image, kWide + 200, kHigh + 100));
        EXPECT_EQ(image.size(), QSize(kWide, kHigh));
    }
    {
        QImage view(image.bits(), kWide, kHigh, image.bytesPerLine(), image.format());
        EXPECT_FALSE(growImageMemory(view, kWide + 200, kHigh + 100)) << "not the owner";
    }
    EXPECT_FALSE(growImageMemory(image, kWide - 1, kHigh + 100)) << "a shrink";
    QImage small = allocateImage(100, 100, QImage::Format_RGB32);
    EXPECT_FALSE(growImageMemory(small, 200, 200));
    QImage ordinary(kWide, kHigh, QImage::Format_RGB32);
    EXPECT_FALSE(growImageMemory(ordinary, kWide + 200, kHigh + 100));

    ASSERT_TRUE(growImageMemory(image, kWide + 200, kHigh + 100));
    EXPECT_EQ(image.size(), QSize(kWide + 200, kHigh + 100));
    EXPECT_EQ(image.bytesPerLine(), (kWide + 200) * 4);
    QRgb last;
    std::memcpy(&last, image.constBits() + (qsizetype(kHigh) * kWide - 1) * 4, sizeof last);
    EXPECT_EQ(last, qRgb(7, 8, 9)) << "the old rows at the old width";
    EXPECT_EQ(reinterpret_cast<const QRgb*>(image.constBits())[0], qRgb(1, 2, 3));
    image.setPixel(kWide + 199, kHigh + 99, qRgb(4, 5, 6)); // the whole new size is there

    QImage indexed = allocateImage(4001, 2500, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    ASSERT_TRUE(growImageMemory(indexed, 4003, 2700));
    EXPECT_EQ(indexed.colorTable(), QList<QRgb>({qRgb(0, 0, 0), qRgb(255, 0, 0)}));

    const void* start = image.constBits();
    const std::size_t length = std::size_t(image.sizeInBytes());
    std::vector<unsigned char> pages(length / 4096 + 1);
    ASSERT_TRUE(mapped(start, length, pages));
    image = QImage();
    EXPECT_FALSE(mapped(start, length, pages)) << "the grown memory goes back to the system";
}

// Memory that cannot be extended where it lies (the addresses after it are taken) moves to a
// new place, its pages with it.
TEST(PixelMemory, MemoryBlockedWhereItLiesMovesWithItsPixels) {
    QImage image = allocateImage(kWide, kHigh, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    image.setPixel(kWide - 1, kHigh - 1, qRgb(7, 8, 9));
    const uchar* start = image.constBits();
    constexpr std::size_t kLength = 12 << 20; // the image's memory: whole 2 MiB pages
    void* blocker = mmap(const_cast<uchar*>(start) + kLength, 4096, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // Taken already (EEXIST) blocks as well as our page does.
    ASSERT_TRUE(blocker != MAP_FAILED || errno == EEXIST);

    ASSERT_TRUE(growImageMemory(image, kWide + 200, kHigh + 100));
    EXPECT_NE(image.constBits(), start);
    EXPECT_EQ(reinterpret_cast<quintptr>(image.constBits()) % (2 << 20), 0u) << "huge pages";
    QRgb last;
    std::memcpy(&last, image.constBits() + (qsizetype(kHigh) * kWide - 1) * 4, sizeof last);
    EXPECT_EQ(last, qRgb(7, 8, 9));
    std::vector<unsigned char> pages(kLength / 4096);
    EXPECT_FALSE(mapped(start, kLength, pages)) << "the old place is given up";
    if (blocker != MAP_FAILED)
        munmap(blocker, 4096);
}

// A kept mapping may be longer than its image: growing within it moves nothing. The grown memory
// is kept once, when the grown image goes; the old image's cleanup gives nothing back twice.
TEST(PixelMemory, GrowingUsesSpareLengthFirstAndTheGrownMemoryIsKeptOnce) {
    const imageops::KeepImageMemory keep;
    allocateImage(kWide, kHigh, QImage::Format_RGB32); // 12 MiB, now kept
    const qint64 keptLength = keptImageBytes();
    ASSERT_GT(keptLength, 0);
    QImage image = allocateImage(kWide, kHigh * 3 / 4, QImage::Format_RGB32); // in that memory
    EXPECT_EQ(keptImageBytes(), 0);
    const uchar* start = image.constBits();
    ASSERT_TRUE(growImageMemory(image, kWide, kHigh));
    EXPECT_EQ(image.constBits(), start);

    ASSERT_TRUE(growImageMemory(image, kWide + 200, kHigh + 100));
    image.fill(qRgb(9, 9, 9));
    const uchar* grown = image.constBits();
    image = QImage();
    EXPECT_GE(keptImageBytes(), qint64(kWide + 200) * (kHigh + 100) * 4);
    EXPECT_LT(keptImageBytes(), qint64(kWide + 200) * (kHigh + 100) * 4 + (2 << 20));
    const QImage next = allocateImage(kWide + 200, kHigh + 100, QImage::Format_RGB32);
    EXPECT_EQ(next.constBits(), grown);
    EXPECT_EQ(keptImageBytes(), 0);
}

// Kept memory never stands beside fresh memory: an image that finds no kept memory of its size
// first gives kept memory back, as much as it takes, so that what is kept needs no share of a
// batch's budget. An image that does find it takes it.
TEST(PixelMemory, FreshMemoryIsTakenOnlyAfterKeptMemoryIsGivenBack) {
    const imageops::KeepImageMemory keep;
    {
        const QImage small = allocateImage(kWide, kHigh, QImage::Format_RGB32);     // 12 MiB
        const QImage large = allocateImage(kWide, 2 * kHigh, QImage::Format_RGB32); // 24 MiB
    }                                                                               // both kept
    const qint64 both = keptImageBytes();
    ASSERT_GE(both, qint64(36) << 20);
    {
        const QImage reused = allocateImage(kWide, kHigh, QImage::Format_RGB32);
        EXPECT_EQ(keptImageBytes(), both - (qint64(12) << 20)) << "the 12 MiB taken again";
    }
    ASSERT_EQ(keptImageBytes(), both);
    const QImage larger = allocateImage(kWide, 4 * kHigh, QImage::Format_RGB32); // 48 MiB
    ASSERT_FALSE(larger.isNull());
    EXPECT_EQ(keptImageBytes(), 0) << "48 MiB fresh: all 36 MiB kept given back first";
}

} // namespace
