// The splitter's arithmetic in twips: the limits, where the bar stands, where the panes go, and
// how one mouse move of a drag changes the indicator and the position.
#include "SplitterGeometry.h"

#include <gtest/gtest.h>

using namespace SplitterGeometry;

// The table shows the rules: a position is held inside [min, max]; a max over 100 becomes 99, a
// negative one 1, and one below min becomes min + 1; a min over 100 becomes 99 but stays below
// max, a negative min becomes 1, and one above max becomes max - 1.
TEST(SplitterGeometry, LimitsClampAsTheSettersStoreThem) {
    struct Case {
        const char* what;
        int stored;
        int expected;
    };
    const Case cases[] = {
        {"position above max", fncClampPosition(95, 10, 90), 90},
        {"position below min", fncClampPosition(5, 10, 90), 10},
        {"position on a limit", fncClampPosition(90, 10, 90), 90},
        {"max above 100", fncClampMax(150, 10), 99},
        {"max of 100 itself", fncClampMax(100, 10), 100},
        {"negative max wins over min", fncClampMax(-5, 10), 1},
        {"max below min", fncClampMax(5, 10), 11},
        {"max of 0 with min 0", fncClampMax(0, 0), 0},
        {"min above 100, max 99", fncClampMin(150, 99), 99},
        {"min above 100, max 100", fncClampMin(150, 100), 99},
        {"min above 100, max 90", fncClampMin(150, 90), 89},
        {"negative min", fncClampMin(-3, 90), 1},
        {"min above max", fncClampMin(95, 90), 89},
        {"min of 0 itself", fncClampMin(0, 90), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stored, c.expected) << c.what;
}

// The bar's offset is the size times position / 100, cut down: 3000 x 50 / 100 = 1500. The far
// pane starts a bar width past it; the vertical case is 4000 - 1000 + 70 = 3070 wide, reaching 140
// past the edge, and 1000 - 1050 gives the -50 height.
TEST(SplitterGeometry, BarAndPanesFollowTheOrientation) {
    struct Case {
        const char* what;
        int orientation;
        QSize outer;
        int position;
        int barWidth;
        QRect bar;
        QRect leftOrTop;
        QRect rightOrBottom;
    };
    const Case cases[] = {
        {"horizontal, 3000 high at 50",
         1,
         {4000, 3000},
         50,
         70,
         {0, 1500, 4000, 70},
         {0, 0, 4000, 1500},
         {0, 1570, 4000, 1430}},
        {"vertical, 4000 wide at 25: right pane overhangs two bar widths",
         0,
         {4000, 3000},
         25,
         70,
         {1000, 0, 70, 3000},
         {0, 0, 1000, 3000},
         {1070, 0, 3070, 3000}},
        {"any orientation other than 1 is vertical",
         7,
         {4000, 3000},
         25,
         70,
         {1000, 0, 70, 3000},
         {0, 0, 1000, 3000},
         {1070, 0, 3070, 3000}},
        {"position rounds down: 2999 x 33 / 100 = 989.67",
         1,
         {100, 2999},
         33,
         70,
         {0, 989, 100, 70},
         {0, 0, 100, 989},
         {0, 1059, 100, 1940}},
        {"bar wider than the room below it leaves a negative bottom pane",
         1,
         {100, 1000},
         90,
         150,
         {0, 900, 100, 150},
         {0, 0, 100, 900},
         {0, 1050, 100, -50}},
    };
    for (const Case& c : cases) {
        const QRect bar = fncBarRect(c.orientation, c.outer, c.position, c.barWidth);
        EXPECT_EQ(bar, c.bar) << c.what;
        const PaneRects panes = fncPaneRects(c.orientation, bar, c.outer, c.outer, c.barWidth);
        EXPECT_EQ(panes.leftOrTop, c.leftOrTop) << c.what;
        EXPECT_EQ(panes.rightOrBottom.x(), c.rightOrBottom.x()) << c.what;
        EXPECT_EQ(panes.rightOrBottom.y(), c.rightOrBottom.y()) << c.what;
        EXPECT_EQ(panes.rightOrBottom.width(), c.rightOrBottom.width()) << c.what;
        EXPECT_EQ(panes.rightOrBottom.height(), c.rightOrBottom.height()) << c.what;
    }
}

// n is the bar's top plus the offset. A step exists only for n strictly between 2000 x 10 / 100 =
// 200 and 2000 x 90 / 100 = 1800; the position is Int(100 / (2000 / n)), and the indicator starts
// at n rounded half to even.
TEST(SplitterGeometry, DragStepsStayStrictlyInsideTheLimits) {
    // A horizontal bar of a splitter 2000 twips high with the limits 10 and 90: the bar's top at
    // 1000, the pointer `offset` twips below it.
    struct Case {
        double offset;
        bool moves;
        int indicator;
        int position;
    };
    const Case cases[] = {
        {-800, false, 0, 0},                        // n = 200, the lower limit itself
        {800, false, 0, 0},                         // n = 1800, the upper limit itself
        {-799, true, 201, 10}, {1, true, 1001, 50}, // 100 / (2000 / 1001) = 50.05
        {799, true, 1799, 89},                      // 89.95 rounds down
        {0.5, true, 1000, 50},                      // 1000.5 goes to the even neighbour
        {1.5, true, 1002, 50},
    };
    for (const Case& c : cases) {
        const auto step = fncDragStep(1000, c.offset, 2000, 10, 90);
        ASSERT_EQ(step.has_value(), c.moves) << c.offset;
        if (step) {
            EXPECT_EQ(step->indicatorStart, c.indicator) << c.offset;
            EXPECT_EQ(step->position, c.position) << c.offset;
        }
    }
    // With zero size there is no room between the limits, so no step comes back.
    EXPECT_FALSE(fncDragStep(0, 0, 0, 10, 90)) << "an empty splitter has no room to drag in";
}

// 15 twips make a pixel, as 1500 twips give 100 pixels; 1070 / 15 = 71.33 gives 71 and 3070 / 15 =
// 204.67 gives 205. 200000000 x 15 would pass the largest int, so the result stops there.
TEST(SplitterGeometry, TwipsBecomePixelsWithHalvesToEven) {
    EXPECT_EQ(fncTwipsToPixels(1500), 100);
    EXPECT_EQ(fncTwipsToPixels(70), 5);    // 4.67
    EXPECT_EQ(fncTwipsToPixels(-140), -9); // the overhang's strip
    EXPECT_EQ(fncTwipsToPixels(QRect(1070, 0, 3070, 3000)), QRect(71, 0, 205, 200));
    EXPECT_EQ(fncTwipsToPixels(7), 0);  // 0.47
    EXPECT_EQ(fncTwipsToPixels(22), 1); // 1.47
    EXPECT_EQ(fncPixelsToTwips(200000000), 2147483647) << "saturates instead of wrapping";
}
