// A canvas made of the image itself must give the very bytes the copying canvas gives, whichever
// way it goes: a growing canvas of a large photo held alone grows its memory and moves the rows
// within it; anything else is copied as before, and a picture shared with another owner keeps
// its pixels.
#include "Geometry.h"
#include "OpsTestHelpers.h"
#include "PixelMemory.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace imageops;
using namespace opstest;

namespace {

constexpr QRgb kBack = 0x80102030u; // half transparent: premultiplied images store it otherwise

// A photo in memory of allocateImage, in the format; with an alpha channel it is translucent in
// places.
QImage ownedPhoto(int width, int height, QImage::Format format) {
    QImage pixels = photo(width, height).convertToFormat(QImage::Format_ARGB32);
    if (format != QImage::Format_RGB32) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (QRgb((x + 3 * y) & 0xFF) << 24);
        }
    }
    pixels.convertTo(format);
    QImage image = allocateImage(width, height, format);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.constScanLine(y), std::size_t(pixels.bytesPerLine()));
    image.setDotsPerMeterX(11811); // 300 dpi, as a camera's photo: both ways must treat it alike
    return image;
}

bool sameBytes(const QImage& a, const QImage& b) {
    return a.format() == b.format() && a.size() == b.size() &&
           a.bytesPerLine() == b.bytesPerLine() && a.dotsPerMeterX() == b.dotsPerMeterX() &&
           std::memcmp(a.constBits(), b.constBits(), std::size_t(a.sizeInBytes())) == 0;
}

TEST(CanvasInPlace, GivesTheBytesOfTheCopyingCanvas) {
    // 10.48 MB, just short of a whole number of huge pages: large memory of its own, which a 1 px
    // border already makes longer. Odd sides.
    constexpr int w = 1501, h = 1745;
    constexpr auto rgb = QImage::Format_RGB32;
    constexpr auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    const struct {
        const char* name;
        int width, height;
        QImage::Format format;
        qint64 left, top, right, bottom;
        bool inPlace; // the old picture's memory became the new one's
    } cases[] = {
        {"20 px all round", w, h, rgb, -20, -20, w + 20, h + 20, true},
        {"1 px all round, alpha", w, h, premultiplied, -1, -1, w + 1, h + 1, true},
        {"right only", w, h, rgb, 0, 0, w + 7, h, true},
        {"bottom only", w, h, rgb, 0, 0, w, h + 1, true},
        {"top only", w, h, premultiplied, 0, -9, w, h, true},
        {"left and bottom", w - 1, h, rgb, -5, 0, w - 1, h + 3, true},
        {"corners swapped", w, h, rgb, w + 20, h + 20, -20, -20, true},
        {"a cut", w, h, rgb, 10, 5, w + 20, h + 20, false},
        {"a shrink", w, h, rgb, -3, -4, w - 10, h - 8, false},
        {"format to convert", w, h, QImage::Format_ARGB32, -20, -20, w + 20, h + 20, false},
        {"small", 65, 47, rgb, -20, -20, 65 + 20, 47 + 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeepImageMemory keep; // memory given back shows as kept
        QImage image = ownedPhoto(c.width, c.height, c.format);
        const ImageResult expected = canvas(image, c.left, c.top, c.right, c.bottom, kBack);
        ASSERT_TRUE(expected.ok());
        ASSERT_EQ(keptImageBytes(), 0);

        const ImageResult made = canvasInPlace(image, c.left, c.top, c.right, c.bottom, kBack);
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        EXPECT_TRUE(sameBytes(made.image, expected.image));
        EXPECT_TRUE(sameBytes(image, expected.image));
        if (c.width * c.height * 4 > (8 << 20)) {
            EXPECT_EQ(keptImageBytes() == 0, c.inPlace);
        }
    }
}

TEST(CanvasInPlace, ASharedPictureKeepsItsPixelsAndRefusedSizesChangeNothing) {
    constexpr int w = 1600, h = 1400;
    QImage image = ownedPhoto(w, h, QImage::Format_RGB32);
    const QImage other = image;
    const QImage before = image.copy();
    const ImageResult expected = canvas(image, -20, -20, w + 20, h + 20, kBack);
    ASSERT_TRUE(canvasInPlace(image, -20, -20, w + 20, h + 20, kBack).ok());
    EXPECT_TRUE(sameBytes(image, expected.image));
    EXPECT_TRUE(sameBytes(other, before));

    QImage alone = before;
    const ImageResult refused = canvasInPlace(alone, 0, 0, 70000, h, kBack);
    EXPECT_EQ(refused.kind, OpError::TooLarge);
    EXPECT_TRUE(sameBytes(alone, before));

    const ImageResult same = canvasInPlace(alone, 0, 0, w, h, kBack);
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.image.constBits(), before.constBits()); // nothing to change: not even a copy
}

} // namespace
