/*
 * Tests the number helpers in modConvert. Rounding sends halves to the even neighbour and returns
 * an empty optional for values out of range or NaN, while fncRoundClamped clamps to the int32
 * limits. Numbers are written with a point and read with a point or a comma. OLE colours store red
 * in the low byte, and values with the high bit set name system colours.
 */
#include <gtest/gtest.h>

#include "modConvert.h"

using namespace modConvert;

TEST(RoundToInt32, HalvesGoToEvenNeighbour) {
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 51.5 gives 52, while 2.5001
    // gives 3.
    const struct { double in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {50.5, 50}, {51.5, 52}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncRoundToInt32(c.in), c.out) << c.in;
}

TEST(RoundToInt32, RefusesWhatDoesNotFit) {
    EXPECT_FALSE(fncRoundToInt32(3e9).has_value());
    EXPECT_FALSE(fncRoundToInt32(std::numeric_limits<double>::quiet_NaN()).has_value());
    // 32767.6 rounds to 32768, one past the int16 maximum, so nothing is returned; -32768.4 rounds
    // to -32768, which is in range.
    EXPECT_FALSE(fncRoundToInt16(32767.6).has_value());
    EXPECT_EQ(fncRoundToInt16(-32768.4), -32768);
    EXPECT_EQ(fncRoundClamped(1e12), std::numeric_limits<std::int32_t>::max());
}

TEST(NumberText, WritesPointAndReadsEitherSeparator) {
    EXPECT_EQ(fncNumberText(50.5), "50.5");
    EXPECT_EQ(fncNumberText(3), "3");
    EXPECT_EQ(fncNumberText(-0.25), "-0.25");
    EXPECT_EQ(fncNumberText(-0.0), "0");
    EXPECT_EQ(fncParseNumber(" 12,75 "), 12.75);
    EXPECT_EQ(fncParseNumber("12.75"), 12.75);
    EXPECT_FALSE(fncParseNumber("").has_value());
    EXPECT_FALSE(fncParseNumber("abc").has_value());
    EXPECT_FALSE(fncParseNumber("inf").has_value());
}

TEST(OleColor, DirectColoursAreBgrAndSystemColoursResolve) {
    // Red 0x11 ends up in the lowest byte and blue 0x33 in the third, so 0x00332211.
    EXPECT_EQ(fncToOleColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
    EXPECT_EQ(fncResolveOleColor(0x00332211u), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(fncIsSystemColor(0x8000000Fu));
    EXPECT_TRUE(fncResolveOleColor(0x8000000Fu).isValid());
}
