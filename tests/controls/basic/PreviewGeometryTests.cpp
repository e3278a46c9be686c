// Fitting a preview into its container and centring a picture: tables of sizes and places.
#include "PreviewGeometry.h"

#include <gtest/gtest.h>
#include <limits>

using namespace PreviewGeometry;

// The pure layout reports the raw maxima, shown minus area, so they go negative when the image
// fits; a bar is enabled only for a maximum above 0, which is why a maximum of exactly 0 stays
// off.
TEST(PreviewGeometry, FitPlacesSizesAndScrollRanges) {
    struct Case {
        const char* what;
        QSize area;
        QSize shown;
        QRect viewer;
        bool hEnabled, vEnabled;
        int hMax, vMax;
    };
    const Case cases[] = {
        {"fits: centred, bars off, negative maxima",
         {400, 300},
         {300, 200},
         {50, 50, 300, 200},
         false,
         false,
         -100,
         -100},
        {"larger: at the corner, overflow as maxima",
         {250, 150},
         {300, 200},
         {0, 0, 300, 200},
         true,
         true,
         50,
         50},
        {"exactly as wide: left 0, bar off",
         {300, 400},
         {300, 200},
         {0, 100, 300, 200},
         false,
         false,
         0,
         -200},
        {"odd differences halve to even",
         {401, 403},
         {300, 300},
         {50, 52, 300, 300},
         false,
         false,
         -101,
         -103},
        {"wider only: still centred vertically",
         {200, 300},
         {500, 100},
         {0, 100, 500, 100},
         true,
         false,
         300,
         -200},
        // More than 32,767 pixels larger than its pane: the range is still exact.
        {"huge image", {800, 600}, {60000, 45000}, {0, 0, 60000, 45000}, true, true, 59200, 44400},
        {"empty area", {0, 0}, {10, 10}, {0, 0, 10, 10}, true, true, 10, 10},
    };
    for (const Case& c : cases) {
        const FitLayout fit = fncFitPreview(c.area, c.shown);
        EXPECT_EQ(fit.viewer, c.viewer) << c.what;
        EXPECT_EQ(fit.hEnabled, c.hEnabled) << c.what;
        EXPECT_EQ(fit.vEnabled, c.vEnabled) << c.what;
        EXPECT_EQ(fit.hMaximum, c.hMax) << c.what;
        EXPECT_EQ(fit.vMaximum, c.vMax) << c.what;
    }
}

// 2147483647 - (-10) does not fit in an int, so the maximum stops at the largest int; the centred
// offset of big and -big stops there too.
TEST(PreviewGeometry, ExtremeSizesSaturateInsteadOfWrapping) {
    const int big = std::numeric_limits<int>::max();
    const FitLayout fit = fncFitPreview(QSize(-10, 0), QSize(big, big));
    EXPECT_EQ(fit.hMaximum, big);
    EXPECT_EQ(fit.vMaximum, big);
    EXPECT_EQ(fncCenteredOffset(big, -big), big);
}

// The outer size, border included, is what gets centred: a 54 x 34 outer box in 200 x 100 lands at
// (200 - 54) / 2 = 73 and (100 - 34) / 2 = 33. Half to even: 101 / 2 = 50.5 gives 50, and 3 / 2 =
// 1.5 gives 2.
TEST(PreviewGeometry, CentringUsesTheOuterSizeAndStopsAtTheEdge) {
    struct Case {
        const char* what;
        QSize container, inner, outer;
        QPoint place;
    };
    const Case cases[] = {
        {"fits both ways", {200, 100}, {50, 30}, {50, 30}, {75, 35}},
        {"a border counts in the outer size", {200, 100}, {50, 30}, {54, 34}, {73, 33}},
        {"wider than the container: left 0, centred in height",
         {200, 100},
         {300, 30},
         {300, 30},
         {0, 35}},
        {"taller: top 0", {200, 100}, {50, 130}, {50, 130}, {75, 0}},
        {"half to even", {201, 103}, {100, 100}, {100, 100}, {50, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncCenterPicture(c.container, c.inner, c.outer), c.place) << c.what;
}

// fncScrollOffset writes the negated value and returns true; the smallest int has no int negation,
// so it returns false and leaves the old offset of 7.
TEST(PreviewGeometry, ScrollOffsetIsTheNegatedValue) {
    int offset = 7;
    ASSERT_TRUE(fncScrollOffset(120, offset));
    EXPECT_EQ(offset, -120);
    ASSERT_TRUE(fncScrollOffset(0, offset));
    EXPECT_EQ(offset, 0);
    offset = 7;
    EXPECT_FALSE(fncScrollOffset(std::numeric_limits<int>::min(), offset));
    EXPECT_EQ(offset, 7) << "a value with no negation leaves the viewer where it is";
}
