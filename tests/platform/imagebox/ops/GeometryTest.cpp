/*
 * Checks the geometry operations (flip, mirror, rotate, resize, percentage scale, rectangle and
 * ellipse crops, canvas) against Qt's own transforms and against marker pixels whose landing place
 * is worked out by hand. Each call returns an ImageResult. The tests check its ok() and its error
 * as well as the image. Refused inputs must give a null image and an error that mentions pixels.
 * The shared helpers photo, filled, samePixels and toWorkingFormat build the inputs and compare
 * the results.
 */
#include "Geometry.h"

#include "OpsTestHelpers.h"

#include <QTransform>
#include <gtest/gtest.h>

using namespace imageops;
using namespace opstest;

namespace {
// Fill for any area the input does not cover: rotated corners, canvas margins and the outside of
// an ellipse. It is opaque, so exact pixel equality holds.
constexpr QRgb kBack = 0xFF102030u;
// Opaque red that tags one pixel so its position can be followed through an operation.
constexpr QRgb kMarker = 0xFFFF0000u;

// A photo with a red marker pixel at (x, y).
QImage marked(int width, int height, int x, int y) {
    QImage image = photo(width, height);
    // The marker overwrites whatever photo() put at that position, so later checks for kMarker do
    // not depend on the photo's content there.
    image.setPixel(x, y, kMarker);
    return image;
}
} // namespace

// Both cases move the marker from (0, 0) of a 37 x 21 image. A horizontal flip sends x to width -
// 1 = 36, and a vertical flip sends y to height - 1 = 20.
TEST(Flip, TwiceGivesTheInputAndOnceMirrorsTheMarker) {
    const QImage input = marked(37, 21, 0, 0);
    const struct {
        FlipAxis axis;
        QPoint marker;
    } cases[] = {
        {FlipAxis::Horizontal, {36, 0}},
        {FlipAxis::Vertical, {0, 20}},
    };
    for (const auto& c : cases) {
        const ImageResult once = flip(input, c.axis);
        ASSERT_TRUE(once.ok());
        EXPECT_EQ(once.image.pixel(c.marker), kMarker);
        // Flipping the first result again must restore every pixel, so one flip is its own
        // inverse.
        EXPECT_TRUE(samePixels(flip(once.image, c.axis).image, input));
    }
}

// Every road of the flip (rows copied, rows reversed four pixels at a time with a tail, in place
// with a middle row or column, a shared image left alone) against Qt's own mirroring.
TEST(Flip, MatchesQtMirroringForEveryAxisSizeAndFormat) {
    // The sizes include single rows and columns, odd sides with a middle row or column, and widths
    // such as 9, 37 and 64 that do and do not divide by four.
    const QSize sizes[] = {{1, 1}, {7, 1}, {1, 6}, {3, 3}, {8, 8}, {9, 4}, {37, 21}, {64, 5}};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_ARGB32, QImage::Format_RGB888};
    const struct {
        bool horizontal, vertical;
    } axes[] = {{true, false}, {false, true}, {true, true}};
    for (const QSize size : sizes)
        for (const QImage::Format format : formats)
            for (const auto axis : axes) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " format " << format
                             << " axes " << axis.horizontal << axis.vertical);
                QImage input = photo(size.width(), size.height());
                // Formats other than RGB32 get one half-transparent corner. It is set through
                // ARGB32 so the value is read as unpremultiplied before the conversion to the
                // target format. RGB32 has no alpha to test.
                if (format != QImage::Format_RGB32) {
                    input = input.convertToFormat(QImage::Format_ARGB32);
                    input.setPixel(0, 0, 0x80402010u); // a translucent corner
                    input = input.convertToFormat(format);
                }
                // Qt mirrors the working-format copy, so matching it also requires mirror to
                // return the working format.
                const QImage expected =
                    toWorkingFormat(input).mirrored(axis.horizontal, axis.vertical);

                const ImageResult made = mirror(input, axis.horizontal, axis.vertical);
                ASSERT_TRUE(made.ok());
                EXPECT_EQ(made.image.format(), expected.format());
                EXPECT_TRUE(samePixels(made.image, expected));

                // copy() leaves this image as the sole owner of its pixels. mirrorInPlace must
                // therefore reuse the same buffer, which the constBits address check confirms.
                QImage owned = toWorkingFormat(input).copy();
                const uchar* memory = owned.constBits();
                ASSERT_TRUE(mirrorInPlace(owned, axis.horizontal, axis.vertical).ok());
                EXPECT_TRUE(samePixels(owned, expected));
                EXPECT_EQ(owned.constBits(), memory); // flipped where it lies

                // shared and other hold one buffer through Qt's implicit sharing. Mirroring shared
                // must detach it, so other still sees the unmirrored pixels.
                QImage shared = toWorkingFormat(input).copy();
                const QImage other = shared;
                ASSERT_TRUE(mirrorInPlace(shared, axis.horizontal, axis.vertical).ok());
                EXPECT_TRUE(samePixels(shared, expected));
                EXPECT_TRUE(
                    samePixels(other, toWorkingFormat(input))); // the other copy keeps its pixels
            }
}

TEST(Rotate, QuarterTurnsAreExactAndFourGiveTheInput) {
    const QImage input = marked(40, 25, 39, 0); // top-right corner
    // Four steps of each angle make 360, -360, 720 and 1800 degrees, all whole turns. The result
    // must equal the input exactly even with Smooth resampling, so quarter turns must be lossless.
    for (const double step : {90.0, -90.0, 180.0, 450.0}) {
        QImage image = input;
        for (int i = 0; i < 4; ++i)
            image = rotate(image, step, kBack, Resampling::Smooth).image;
        EXPECT_TRUE(samePixels(image, input)) << step;
    }
    // Counter-clockwise: the top-right corner comes to the top-left.
    const QImage turned = rotate(input, 90, kBack, Resampling::Nearest).image;
    // A quarter turn swaps the sides, so 40 x 25 becomes 25 x 40.
    EXPECT_EQ(turned.size(), QSize(25, 40));
    EXPECT_EQ(turned.pixel(0, 0), kMarker);
    // A clockwise quarter turn takes the top-right corner (39, 0) to the bottom-right corner (24,
    // 39) of the 25 x 40 result.
    EXPECT_EQ(rotate(input, -90, kBack, Resampling::Nearest).image.pixel(24, 39), kMarker);
}

// Large enough for bands and tiles, with sides that are no multiple of the tile: every pixel of a
// quarter turn lands where Qt's own turn puts it.
TEST(Rotate, QuarterTurnsOfALargeImageMatchQtsTurnPixelForPixel) {
    const QImage input = photo(1037, 701);
    for (const double degrees : {90.0, 270.0}) {
        const ImageResult turned = rotate(input, degrees, kBack, Resampling::Smooth);
        ASSERT_TRUE(turned.ok());
        // With y pointing down, Qt's positive rotate turns clockwise. rotate(-degrees) is
        // therefore the counter-clockwise turn that this rotate must make.
        EXPECT_TRUE(samePixels(turned.image, input.transformed(QTransform().rotate(-degrees))))
            << degrees;
    }
}

TEST(Rotate, AnyAngleGrowsToTheBoundingBoxWithBackColourCorners) {
    // A white input keeps every pixel it covers distinct from kBack.
    const QImage input = filled(200, 100, 0xFFFFFFFFu);
    for (const Resampling resampling : {Resampling::Smooth, Resampling::Nearest}) {
        const ImageResult turned = rotate(input, 30, kBack, resampling);
        ASSERT_TRUE(turned.ok());
        // The exact box is 173.2 + 50 = 223.2 wide and 100 + 86.6 = 186.6 high, which the expected
        // size takes up to whole pixels.
        EXPECT_EQ(turned.image.size(),
                  QSize(224, 187)); // 200 cos 30 + 100 sin 30, 200 sin 30 + 100 cos 30
        // The bounding box's corners lie outside the turned rectangle and take the back colour.
        // The centre (112, 93) lies inside it and stays white.
        EXPECT_EQ(turned.image.pixel(0, 0), kBack);
        EXPECT_EQ(turned.image.pixel(223, 186), kBack);
        EXPECT_EQ(turned.image.pixel(112, 93), 0xFFFFFFFFu);
    }
    // Positive angles turn counter-clockwise: the top-left corner becomes the leftmost point,
    // 200 sin 30 = 100 pixels down (turning clockwise would lift it to the top edge).
    const QImage corner = rotate(marked(200, 100, 1, 1), 30, kBack, Resampling::Nearest).image;
    // The scan keeps the last matching pixel. If nothing matches, markerAt stays at (0, 0) and the
    // y check fails.
    QPoint markerAt;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            if (corner.pixel(x, y) == kMarker)
                markerAt = QPoint(x, y);
    // Worked through the centre mapping used further down, with centre (100, 50) and marker centre
    // (1.5, 1.5): dx = -98.5 and dy = -48.5. Then x = -85.3 - 24.25 + 112 ≈ 2.45 and y = 49.25 -
    // 42.0 + 93.5 ≈ 100.75, which floor to (2, 100).
    EXPECT_NEAR(markerAt.x(), 2, 2);
    EXPECT_NEAR(markerAt.y(), 100, 2);
}

TEST(Resize, GivesTheAskedSizeInBothModes) {
    const QImage input = photo(120, 80);
    // The sizes cover growing, shrinking, unequal scaling of the two sides, 1 x 1, the same size,
    // and a 4000 x 3 extreme that needs both modes to work at any ratio.
    const QSize sizes[] = {{240, 160}, {60, 40}, {17, 300}, {1, 1}, {120, 80}, {4000, 3}};
    for (const Resampling resampling : {Resampling::Smooth, Resampling::Nearest})
        for (const QSize& size : sizes) {
            const ImageResult result = resize(input, size.width(), size.height(), resampling);
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            EXPECT_EQ(result.image.size(), size);
            // An RGB32 input stays RGB32 in both modes, whereas an alpha input comes back
            // premultiplied.
            EXPECT_EQ(result.image.format(), QImage::Format_RGB32);
        }
}

TEST(Resize, SmoothKeepsFlatColourAndAveragesFineDetailAway) {
    // A flat colour must come through an unequal smooth resize (97 x 61 to 31 x 200) unchanged, so
    // resampling may not drift by rounding.
    const QImage flat = filled(97, 61, 0xFF4080C0u);
    EXPECT_TRUE(
        samePixels(resize(flat, 31, 200, Resampling::Smooth).image, filled(31, 200, 0xFF4080C0u)));

    QImage stripes(200, 200, QImage::Format_RGB32); // one-pixel black and white columns
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y)
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    // 200 to 50 is a factor of four, so each smooth output pixel spans two black and two white
    // columns and averages to mid grey, about 128.
    const QImage smooth = resize(stripes, 50, 50, Resampling::Smooth).image;
    EXPECT_NEAR(qGray(smooth.pixel(25, 25)), 128, 3);
    const QImage nearest = resize(stripes, 50, 50, Resampling::Nearest).image;
    // Nearest sampling takes one source column, so only pure black or pure white can come out.
    EXPECT_TRUE(qGray(nearest.pixel(25, 25)) == 0 || qGray(nearest.pixel(25, 25)) == 255);
}

TEST(Resize, KeepsAlphaPremultiplied) {
    // Half-transparent red given unpremultiplied, which the resize must convert to premultiplied.
    const QImage half = filled(40, 40, 0x80FF0000u, QImage::Format_ARGB32);
    const QImage result = resize(half, 13, 13, Resampling::Smooth).image;
    ASSERT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(result.pixel(6, 6)), 0x80);
    // Alpha must stay 0x80 and unpremultiplied red must stay near 255, so smoothing neither loses
    // alpha nor darkens the colour.
    EXPECT_NEAR(qRed(qUnpremultiply(result.pixel(6, 6))), 255, 2);
}

TEST(ScalePercent, ScalesBothSidesAndRefusesNonPositive) {
    const QImage input = photo(101, 50);
    // 101 * 50% = 50.5, which rounds to the even 50, and 50 * 50% = 25.
    EXPECT_EQ(scalePercent(input, 50, Resampling::Smooth).image.size(),
              QSize(50, 25)); // 50.5 to even
    EXPECT_EQ(scalePercent(input, 200, Resampling::Nearest).image.size(), QSize(202, 100));
    // 0.1% gives 0.101 x 0.05, which is still kept at 1 x 1 rather than refused.
    EXPECT_EQ(scalePercent(input, 0.1, Resampling::Smooth).image.size(), QSize(1, 1));
    EXPECT_FALSE(scalePercent(input, 0, Resampling::Smooth).ok());
    EXPECT_FALSE(scalePercent(input, -10, Resampling::Smooth).ok());
}

TEST(Crop, KeepsTheRectangleInEitherCornerOrder) {
    const QImage input = marked(200, 300, 10, 20);
    for (const QRect& corners :
         {QRect(QPoint(10, 20), QPoint(110, 220)), QRect(QPoint(110, 220), QPoint(10, 20))}) {
        // The crop is given as two corners in either order. The 100 x 200 result (110 - 10, 220 -
        // 20) shows the right and bottom edges are exclusive.
        const ImageResult result =
            cropRect(input, corners.left(), corners.top(), corners.right(), corners.bottom());
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.image.size(), QSize(100, 200));
        EXPECT_EQ(result.image.pixel(0, 0), kMarker);
    }
    // Corners outside the image are clipped to it: (-50, -50) to (20, 30) keeps 0..20 by 0..30.
    EXPECT_EQ(cropRect(input, -50, -50, 20, 30).image.size(), QSize(20, 30)); // clipped
    // A rectangle wholly outside the 200-wide image is refused, and so is a zero-width one (x from
    // 5 to 5).
    EXPECT_FALSE(cropRect(input, 300, 0, 400, 10).ok());
    EXPECT_FALSE(cropRect(input, 5, 5, 5, 50).ok());
}

TEST(Crop, EllipseFillsTheOutsideWithBackColour) {
    const QImage input = filled(100, 100, 0xFFFFFFFFu);
    // The ellipse is bounded by (10, 10) to (90, 50), giving an 80 x 40 result whose corners fall
    // outside it.
    const ImageResult result = cropEllipse(input, 10, 10, 90, 50, kBack);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image.size(), QSize(80, 40));
    EXPECT_EQ(result.image.pixel(0, 0), kBack);
    EXPECT_EQ(result.image.pixel(79, 39), kBack);
    EXPECT_EQ(result.image.pixel(40, 20), 0xFFFFFFFFu);
    // At mid height the ellipse spans almost the full width, so x = 2 is inside it.
    EXPECT_EQ(result.image.pixel(2, 20), 0xFFFFFFFFu); // the ellipse reaches the sides
}

TEST(Canvas, GrowsByItsMarginsAndCutsWithNegativeOnes) {
    // Canvas edges are given in input coordinates. Negative left or top adds a margin, right or
    // bottom past the size grows the image, and values inside the image cut it.
    const int w = 64, h = 48;
    const QImage input = marked(w, h, 0, 0);
    const struct {
        qint64 left, top, right, bottom;
        QSize size;
        // With negative left and top the input's origin lands at (-left, -top).
        QPoint marker; // where the input's (0, 0) lands
    } cases[] = {
        {-20, -20, w + 20, h + 20, {w + 40, h + 40}, {20, 20}},
        {-5, 0, w, h + 7, {w + 5, h + 7}, {5, 0}},
        {0, 0, w, h, {w, h}, {0, 0}},
        {-3, -4, w - 10, h - 8, {w + 3 - 10, h + 4 - 8}, {3, 4}},
        {w + 20, h + 20, -20, -20, {w + 40, h + 40}, {20, 20}}, // corners swapped
    };
    for (const auto& c : cases) {
        const ImageResult result = canvas(input, c.left, c.top, c.right, c.bottom, kBack);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.image.size(), c.size);
        EXPECT_EQ(result.image.pixel(c.marker), kMarker);
        // Where a left margin exists, the pixel just left of the marker must be the back colour.
        if (c.marker.x() > 0) {
            EXPECT_EQ(result.image.pixel(c.marker.x() - 1, c.marker.y()), kBack);
        }
    }
    // A positive left and top cut the image, so its (0, 0) is the input's (10, 5).
    const QImage cut = canvas(input, 10, 5, w, h, kBack).image; // a cut from the top-left
    EXPECT_EQ(cut.size(), QSize(w - 10, h - 5));
    EXPECT_EQ(cut.pixel(0, 0), input.pixel(10, 5));
}

TEST(SizeBounds, OversizedResultsAreRefusedWithAClearError) {
    const QImage input = photo(20, 10);
    // The refusals are a 70020-wide canvas, 20001 x 20000 = 400,020,000 pixels, a zero width, a
    // 65536-wide resize, a zero-width resize and a percentage so large that the size explodes.
    const ImageResult results[] = {
        canvas(input, -70000, 0, 20, 10, kBack),
        canvas(input, 0, 0, 20001, 20000, kBack), // 400.02 megapixels
        canvas(input, 0, 0, 0, 10, kBack),
        resize(input, 65536, 1, Resampling::Smooth),
        resize(input, 20001, 20000, Resampling::Nearest),
        resize(input, 0, 10, Resampling::Nearest),
        scalePercent(input, 1e9, Resampling::Smooth),
    };
    for (const ImageResult& result : results) {
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.image.isNull());
        EXPECT_TRUE(result.error.contains("pixels")) << result.error.toStdString();
    }
    // A 65535 x 1 canvas succeeds while the 65536-wide resize above is refused, so a side of 65535
    // is accepted.
    EXPECT_TRUE(canvas(input, 0, 0, 65535, 1, kBack).ok());
    // Null inputs are refused as well.
    EXPECT_FALSE(flip(QImage(), FlipAxis::Horizontal).ok());
    EXPECT_FALSE(rotate(QImage(), 10, kBack, Resampling::Smooth).ok());
}

// On a photo large enough to be split into bands and tiles, markers all over it land where
// turning about the centre puts them, and a resize keeps every column of a vertical profile
// the same.
TEST(Rotate, MarkersAcrossALargeImageLandWhereTheTurnPutsThem) {
    const int w = 1500, h = 1000;
    QImage input = filled(w, h, 0xFF000000u);
    // The markers sit near each corner, at the centre and along the edges of a 1500 x 1000 black
    // image.
    const QPoint markers[] = {{10, 10}, {1490, 20}, {750, 500}, {100, 980}, {1400, 900}, {600, 40}};
    for (const QPoint& m : markers)
        input.setPixel(m, kMarker);
    const double radians = 30 * M_PI / 180;
    const ImageResult turned = rotate(input, 30, kBack, Resampling::Nearest);
    ASSERT_TRUE(turned.ok());
    const QSize size = turned.image.size();
    for (const QPoint& m : markers) {
        // The pixel centre is taken relative to the image centre. The counter-clockwise mapping in
        // y-down coordinates is x' = dx cos + dy sin and y' = -dx sin + dy cos, offset by the
        // result's centre. For the centre marker (750, 500), dx = dy = 0.5.
        const double dx = m.x() + 0.5 - w / 2.0, dy = m.y() + 0.5 - h / 2.0;
        const int x =
            int(std::floor(dx * std::cos(radians) + dy * std::sin(radians) + size.width() / 2.0));
        const int y =
            int(std::floor(-dx * std::sin(radians) + dy * std::cos(radians) + size.height() / 2.0));
        bool found = false;
        // A 3 x 3 window absorbs rounding from nearest sampling.
        for (int j = y - 1; j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                found |= turned.image.pixel(i, j) == kMarker;
        EXPECT_TRUE(found) << m.x() << "," << m.y() << " expected near " << x << "," << y;
    }
}

TEST(Resize, BandsOverTheCoresKeepEveryColumnOfAVerticalProfile) {
    QImage input(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < input.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(input.scanLine(y));
        // Each row holds one colour. Red steps by 37 modulo 256 so neighbouring rows differ
        // sharply, green ramps slowly, and blue marks every third row.
        std::fill(line, line + input.width(), qRgb((y * 37) % 256, y / 5, y % 3 ? 200 : 20));
    }
    // A four-pixel-wide strip of the same rows. Resizing it to width 4 only resamples vertically,
    // which gives the reference profile.
    QImage narrow = input.copy(0, 0, 4, 1200);
    for (const QSize& size : {QSize(700, 457), QSize(160, 120)}) {
        const QImage wide = resize(input, size.width(), size.height(), Resampling::Smooth).image;
        const QImage column = resize(narrow, 4, size.height(), Resampling::Smooth).image;
        for (int y = 0; y < size.height(); ++y)
            for (const int x : {0, size.width() / 3, size.width() - 1})
                ASSERT_NEAR(qRed(wide.pixel(x, y)), qRed(column.pixel(1, y)), 1) << x << "," << y;
    }
}
