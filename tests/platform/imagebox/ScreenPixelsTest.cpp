// Pointer positions and rectangles between Qt's pixels and a scaled screen's own.
#include "ScreenPixels.h"

#include <gtest/gtest.h>

using screenpixels::fncPixelUnderPointer;
using screenpixels::fncScreenRect;
using screenpixels::fncUnroundedPosition;

TEST(ScreenPixelsTest, TheFractionTheWindowRoundedAwayIsPutBack) {
    struct Case {
        QPointF position, window, unrounded;
    };
    const Case cases[] = {
        {{11, 21}, {300.5, 337.5}, {10.5, 20.5}}, // rounded up by half a pixel
        {{11, 21}, {301, 338}, {11, 21}},         // nothing to put back
        {{7, 4}, {40.333, 20.667}, {7.333, 3.667}},
        {{10.5, 20.5}, {300.5, 337.5}, {10.5, 20.5}}, // never rounded
        {{30, 20}, {30, 20}, {30, 20}},               // made in a test: both the same
    };
    for (const Case& c : cases) {
        const QPointF got = fncUnroundedPosition(c.position, c.window);
        EXPECT_NEAR(got.x(), c.unrounded.x(), 1e-9) << c.position.x();
        EXPECT_NEAR(got.y(), c.unrounded.y(), 1e-9) << c.position.y();
    }
}

TEST(ScreenPixelsTest, ThePointedPixelIsTheOneTheScreenPixelUnderThePointerShows) {
    struct Case {
        double screenX; // the screen pixel under the pointer, from the picture's left edge
        double ratio;
        int pixel;
    };
    const Case cases[] = {
        {30, 1, 30},    {60, 2, 30},   {61, 2, 30}, // the right half of pixel 30, not 31
        {62, 2, 31},    {99, 1.5, 66}, {100, 1.5, 67}, {101, 1.5, 67},
        {102, 1.5, 68}, {0, 2, 0},     {1, 2, 0},      {-1, 2, -1}, // left of the picture
        {75, 2.5, 30},  {76, 2.5, 30}, {77, 2.5, 31},  {10, 0, 10}, // no ratio known: 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenX << " at " << c.ratio);
        const double ratio = c.ratio > 0 ? c.ratio : 1;
        const QPointF position(c.screenX / ratio, c.screenX / ratio);
        EXPECT_EQ(fncPixelUnderPointer(position, c.ratio), QPoint(c.pixel, c.pixel));
    }
}

TEST(ScreenPixelsTest, RectanglesCoverTheScreenPixelsThePointerReadsAsTheirs) {
    EXPECT_EQ(fncScreenRect(QRect(10, 20, 30, 40), 1), QRect(10, 20, 30, 40));
    EXPECT_EQ(fncScreenRect(QRect(10, 20, 30, 40), 2), QRect(20, 40, 60, 80));
    EXPECT_EQ(fncScreenRect(QRect(0, 0, 7, 3), 1.5), QRect(0, 0, 10, 4));
    // Every screen pixel belongs to exactly one pixel of Qt's, the one the pointer reads there.
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 2.5}) {
        for (int x = 0; x < 12; ++x) {
            SCOPED_TRACE(testing::Message() << x << " at " << ratio);
            const QRect pixels = fncScreenRect(QRect(x, 0, 1, 1), ratio);
            EXPECT_EQ(pixels.right() + 1, fncScreenRect(QRect(x + 1, 0, 1, 1), ratio).left());
            for (int screenX = pixels.left(); screenX <= pixels.right(); ++screenX)
                EXPECT_EQ(fncPixelUnderPointer(QPointF(screenX / ratio, 0), ratio).x(), x);
        }
    }
}
