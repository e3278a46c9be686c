// Large images live in memory of their own, kept for the next image while a batch runs: they must
// behave as any QImage (copies share, a changed copy detaches, the memory lives as long as a
// copy), and memory handed on must never be seen through an image that is gone.
#include "PixelMemory.h"

#include <gtest/gtest.h>

namespace {

using imageops::allocateImage;

constexpr int kWide = 2000, kHigh = 1500; // 12 MB: large enough for memory of its own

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

} // namespace
