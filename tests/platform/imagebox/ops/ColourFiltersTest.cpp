/*
 * Tests the colour, filter and red-eye operations on pictures built by the helpers. Amounts that
 * change nothing hand back the very picture, brightness and contrast rise with the amount and
 * touch only the chosen channels, and inverting twice restores the input with its alpha. Blur and
 * sharpen grow with the level, keep flat colour, and give the same rows however the picture is
 * split into bands. Sharpening in place matches sharpening into a new picture without changing a
 * picture shared with another owner.
 */
#include "Colour.h"
#include "Filters.h"
#include "OpsTestHelpers.h"
#include "RedEye.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace imageops;
using namespace opstest;

namespace {
// Averages the red channel over every pixel; the brightness test reads a higher mean as a brighter
// picture.
double meanRed(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qRed(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

// The red channel's standard deviation, the square root of the mean squared distance from meanRed;
// the contrast test reads a wider spread as more contrast.
double spreadRed(const QImage& image) {
    const double mean = meanRed(image);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += std::pow(qRed(image.pixel(x, y)) - mean, 2);
    return std::sqrt(sum / (image.width() * image.height()));
}

// A 30 by 20 premultiplied photo whose row 5 is one colour at alpha 90, so the tests meet partly
// transparent pixels; setPixel gets the premultiplied value because the format stores it that way.
QImage translucent() {
    QImage image = photo(30, 20).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 30; ++x)
        image.setPixel(x, 5, qPremultiply(qRgba(200, 100, 50, 90)));
    return image;
}
} // namespace

// Amounts that change nothing hand the image back as it is: the same pixels in the same memory,
// neither copied nor read, and not even detached (its cache key stays).
TEST(Colour, FiftyAndNoChannelHandTheImageBackWithoutAPassOverIt) {
    // The translucent picture checks that a premultiplied format is handed back untouched too.
    for (const QImage& input : {photo(50, 40), translucent()}) {
        const qint64 key = input.cacheKey();
        for (const ImageResult& made :
             {adjustContrast(input, 50, {}), adjustBrightness(input, 50, {}),
              adjustContrast(input, 90, {false, false, false})}) {
            ASSERT_TRUE(made.ok());
            EXPECT_EQ(made.image.constBits(), input.constBits());
        }
        // The in-place calls get a copy held alone, so unchanged constBits and cacheKey show they
        // neither reallocated nor detached it.
        QImage own = input.copy();
        const uchar* where = own.constBits();
        const qint64 ownKey = own.cacheKey();
        ASSERT_TRUE(adjustBrightnessInPlace(own, 50, {}).ok());
        ASSERT_TRUE(adjustContrastInPlace(own, 50, {}).ok());
        EXPECT_EQ(own.constBits(), where);
        EXPECT_EQ(own.cacheKey(), ownKey);
        // The input's key is unchanged, so none of the calls above detached it.
        EXPECT_EQ(input.cacheKey(), key);
    }
}

TEST(Colour, AmountsAreMonotoneAndTouchOnlyTheChosenChannels) {
    const QImage input = photo(60, 40);
    double lastMean = -1, lastSpread = -1;
    // Each step must raise red's mean and spread strictly; starting both at -1 lets amount 0 pass.
    for (const int amount : {0, 25, 50, 75, 100}) {
        const double mean = meanRed(adjustBrightness(input, amount, {}).image);
        const double spread = spreadRed(adjustContrast(input, amount, {}).image);
        EXPECT_GT(mean, lastMean) << amount;
        EXPECT_GT(spread, lastSpread) << amount;
        lastMean = mean;
        lastSpread = spread;
    }
    const QImage redOnly = adjustBrightness(input, 100, {true, false, false}).image;
    const QImage contrastBlue = adjustContrast(input, 0, {false, false, true}).image;
    for (const QPoint at : {QPoint(0, 0), QPoint(30, 20), QPoint(59, 39)}) {
        const QRgb before = input.pixel(at);
        // Brightness 100 on red only adds 128, clamped at 255: red 200 gives 255, red 60 gives
        // 188.
        EXPECT_EQ(qRed(redOnly.pixel(at)), std::min(255, qRed(before) + 128));
        EXPECT_EQ(qGreen(redOnly.pixel(at)), qGreen(before));
        EXPECT_EQ(qBlue(redOnly.pixel(at)), qBlue(before));
        // Contrast on blue only must leave red as it was.
        EXPECT_EQ(qRed(contrastBlue.pixel(at)), qRed(before));
    }
}

TEST(Colour, InvertTwiceGivesTheInputAndKeepsAlpha) {
    const QImage input = translucent();
    const QImage once = invert(input).image;
    // Row 5 has blue 50 at alpha 90; inverted and unpremultiplied it reads about 255 - 50 = 205,
    // within 2 for premultiplied rounding.
    EXPECT_NEAR(qBlue(qUnpremultiply(once.pixel(3, 5))), 205, 2);
    EXPECT_EQ(qAlpha(once.pixel(3, 5)), 90);
    EXPECT_TRUE(samePixels(invert(once).image, input));
    // 0xFF0080FF inverts channel by channel: red 00 to FF, green 80 to 7F, blue FF to 00, alpha
    // kept at FF.
    EXPECT_EQ(invert(filled(2, 2, 0xFF0080FFu)).image.pixel(1, 1), 0xFFFF7F00u);
}

TEST(Filters, BlurAndSharpenGrowWithTheLevel) {
    const QImage input = photo(120, 90);
    // Both runs start from the input's own detail, so level 1 must already differ from the input.
    double lastBlurred = detail(input), lastSharpened = detail(input);
    for (int level = 1; level <= 10; ++level) {
        const double blurred = detail(blur(input, level).image);
        const double sharpened = detail(sharpen(input, level).image);
        EXPECT_LT(blurred, lastBlurred) << level;
        EXPECT_GT(sharpened, lastSharpened) << level;
        lastBlurred = blurred;
        lastSharpened = sharpened;
    }
}

TEST(Filters, KeepFlatColourSizeAndFormatAndIgnoreLevelsBelowOne) {
    const QImage flat = filled(33, 17, 0xFF6699CCu);
    for (int level : {1, 5, 10, 99}) {
        EXPECT_TRUE(samePixels(blur(flat, level).image, flat)) << level;
        EXPECT_TRUE(samePixels(sharpen(flat, level).image, flat)) << level;
    }
    const QImage input = photo(40, 30);
    EXPECT_TRUE(samePixels(blur(input, 0).image, input));
    EXPECT_TRUE(samePixels(sharpen(input, -3).image, input));
    // Levels above 10 act as 10, just as levels of 0 or below hand back the input's pixels.
    EXPECT_TRUE(samePixels(blur(input, 99).image, blur(input, 10).image));
    const QImage soft = blur(translucent(), 3).image;
    EXPECT_EQ(soft.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(soft.size(), QSize(30, 20));
    // A 1 by 1 grey picture, narrower than the kernel, must keep its one pixel.
    const QImage tiny = sharpen(filled(1, 1, 0xFF808080u), 10).image; // narrower than the kernel
    EXPECT_EQ(tiny.pixel(0, 0), 0xFF808080u);
}

TEST(RedEye, DarkensRedPupilsInsideTheRegionOnly) {
    QImage input = filled(40, 20, qRgb(210, 160, 130)); // skin
    for (const int x : {5, 25}) {
        input.setPixel(x, 10, qRgb(220, 40, 50)); // pupils
        input.setPixel(x + 1, 10, qRgb(150, 120, 110));
    }
    // Only x 0 to 19 is corrected, so the pupil at x 5 darkens while the one at x 25 stays.
    const QImage fixed = fixRedEye(input, QRect(0, 0, 20, 20)).image;
    EXPECT_LT(qRed(fixed.pixel(5, 10)), 60);
    // Green keeps its 40 at the pupil: the correction lowers red there.
    EXPECT_EQ(qGreen(fixed.pixel(5, 10)), 40);
    EXPECT_EQ(fixed.pixel(6, 10), input.pixel(6, 10));
    EXPECT_EQ(fixed.pixel(0, 0), input.pixel(0, 0));
    EXPECT_EQ(fixed.pixel(25, 10), input.pixel(25, 10)); // outside the region
    // An empty rectangle corrects nothing.
    EXPECT_TRUE(samePixels(fixRedEye(input, QRect()).image, input));
}

// Large images are split into bands over the cores; an image that varies only down its
// columns must come out the same in every column, and the same as a narrow copy that runs
// in one band.
TEST(Filters, BandsOverTheCoresGiveTheSameRowsAsOneBand) {
    // Each row is one colour that varies down the column, blue alternating 0 and 255, so a seam
    // between bands shows as a row unlike the narrow copy's.
    const auto profile = [](int width) {
        QImage image(width, 1500, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb colour = qRgb((y * 37) % 256, (y * 11) % 256, y % 2 ? 255 : 0);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line, line + width, colour);
        }
        return image;
    };
    // The wide picture is large enough to be split into bands; the 3-pixel-wide copy runs in one
    // band.
    const QImage wide = profile(1200), narrow = profile(3);
    const struct {
        const char* name;
        std::function<QImage(const QImage&)> op;
    } ops[] = {
        {"blur", [](const QImage& i) { return blur(i, 7).image; }},
        {"sharpen", [](const QImage& i) { return sharpen(i, 4).image; }},
    };
    for (const auto& o : ops) {
        const QImage a = o.op(wide), b = o.op(narrow);
        for (int y = 0; y < a.height(); y += 7)
            for (const int x : {0, 333, 777, 1199})
                ASSERT_EQ(a.pixel(x, y), b.pixel(1, y)) << o.name << " " << x << "," << y;
    }
}

// Sharpening over the picture itself gives the pixels of sharpening into a new one: on pictures
// cut into bands over the cores (whose rows near a band's edge its neighbour still reads), on
// pictures narrower or shorter than the kernel, with and without alpha. A picture shared with
// another QImage is not changed under it.
TEST(Filters, SharpeningInPlaceGivesTheNewPicturesPixels) {
    // Cases: a picture banded over the cores, one narrow and tall, one shorter than the kernel, a
    // single pixel, and a premultiplied one with alpha.
    const QImage cases[] = {photo(1200, 1500), photo(3, 1500), photo(31, 7), photo(1, 1),
                            translucent()};
    for (const QImage& input : cases)
        for (const int level : {1, 4, 10}) {
            SCOPED_TRACE(testing::Message() << input.width() << " x " << input.height() << " level "
                                            << level << " format " << int(input.format()));
            const QImage expected = sharpen(input, level).image;
            QImage own = input.copy();
            const uchar* memory = own.constBits();
            const ImageResult made = sharpenInPlace(own, level);
            ASSERT_TRUE(made.ok());
            // Memory at the same address shows no second picture was allocated.
            EXPECT_EQ(own.constBits(), memory); // no second picture
            EXPECT_TRUE(samePixels(own, expected));
            EXPECT_TRUE(samePixels(made.image, expected));

            const QImage before = input.copy();
            // Shares its pixels with input, so sharpening it in place must leave input as it was.
            QImage shared = input;
            ASSERT_TRUE(sharpenInPlace(shared, level).ok());
            EXPECT_TRUE(samePixels(shared, expected));
            EXPECT_TRUE(samePixels(input, before));
        }
}
