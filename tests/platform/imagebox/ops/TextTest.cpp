/*
 * Checks text measuring and drawing. It covers how the text box's size follows the text and point
 * size, where each of the nine grid positions puts the box for every horizontal alignment and for
 * text turned by -90, and that transparent text leaves no background. Each drawing goes onto
 * opaque white, and boundsOfOther finds what it changed.
 */
#include "Text.h"

#include "OpsTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace imageops;
using namespace opstest;

namespace {
// Opaque white with its alpha byte, since pixel() returns alpha and boundsOfOther compares whole
// values.
constexpr QRgb kImage = 0xFFFFFFFFu;
constexpr int kW = 300, kH = 200;

// An opaque blue background without anti-aliasing fills the whole text box in exact colours, so
// the changed area equals the box.
TextStyle boxed() {
    TextStyle style;
    style.fontName = QStringLiteral("DejaVu Sans");
    style.pointSize = 14;
    style.color = 0xFF000000u;
    style.backColor = 0xFF0000FFu;
    style.transparent = false;
    style.antiAlias = false;
    return style;
}

// With the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
int half(double value) {
    return int(std::nearbyint(value));
} // halves to even, as the grid rounds

// The drawing point of the nine-position grid for a text box of tw x th.
QPoint gridPoint(bool vertical, int position, TextLayout layout, int tw, int th) {
    // Positions 0 to 8 run row by row; position 5, for example, is column 2, row 1.
    const int column = position % 3, row = position / 3;
    // Text turned by -90 covers th by tw on the image and is placed by its right edge, so x runs
    // from th for the left column to kW for the right.
    if (vertical) {
        const int x[] = {th, half((th + kW) / 2.0), kW};
        const int y[] = {0, half((kH - tw) / 2.0), kH - tw};
        return {x[column], y[row]};
    }
    // Horizontal text is placed by the top of its box.
    const int y[] = {0, half((kH - th) / 2.0), kH - th};
    // Rows are chosen by int(layout) and anchor the box at its left edge, its middle or its right
    // edge. With tw = 100 the middle column gives 150, then 150, then 200.
    const int xs[3][3] = {{0, half((kW - tw) / 2.0), kW - tw},
                          {half(tw / 2.0), half(kW / 2.0), half(kW - tw / 2.0)},
                          {tw, half((tw + kW) / 2.0), kW}};
    return {xs[int(layout)][column], y[row]};
}
} // namespace

TEST(Text, SizeGrowsWithTextAndFontAndSizeZeroStillWorks) {
    TextStyle style = boxed();
    const QSize shortText = textSize("Hi", style);
    const QSize longText = textSize("Hi there, world", style);
    EXPECT_GT(shortText.width(), 0);
    EXPECT_GT(longText.width(), shortText.width());
    EXPECT_EQ(longText.height(), shortText.height());
    style.pointSize = 28;
    EXPECT_GT(textSize("Hi", style).height(), shortText.height());
    style.pointSize = 0;
    // A point size of 0 must measure the same as kDefaultTextPointSize.
    EXPECT_EQ(textSize("Hi", style), textSize("Hi", [] {
                  TextStyle s = boxed();
                  s.pointSize = kDefaultTextPointSize;
                  return s;
              }()));
    // It must also draw: at least one pixel of the white image changes.
    const ImageResult drawn = drawText(filled(50, 50, kImage), {0, 0}, "Hi", style);
    ASSERT_TRUE(drawn.ok());
    EXPECT_FALSE(boundsOfOther(drawn.image, kImage).isEmpty());
}

// The text box lands in the corner, on the edge or in the middle that the grid position names,
// for horizontal text in each alignment and for text running top to bottom.
TEST(Text, GridPositionsPutTheBoxWhereTheyName) {
    const QString text = QStringLiteral("Quillomar 42");
    const struct {
        bool vertical;
        TextLayout layout;
    } orientations[] = {{false, TextLayout::Left},
                        {false, TextLayout::Centre},
                        {false, TextLayout::Right},
                        {true, TextLayout::Left}};
    for (const auto& o : orientations) {
        TextStyle style = boxed();
        style.layout = o.layout;
        style.angle = o.vertical ? -90 : 0;
        const QSize box = textSize(text, style);
        // Turned text occupies the transposed box on the image.
        const QSize onImage = o.vertical ? box.transposed() : box;
        for (int position = 0; position < 9; ++position) {
            const QPoint at = gridPoint(o.vertical, position, o.layout, box.width(), box.height());
            const QImage image = drawText(filled(kW, kH, kImage), at, text, style).image;
            const QRect drawn = boundsOfOther(image, kImage);
            const int column = position % 3, row = position / 3;
            // Integer division gives the left or top of the box for each column and row. The
            // tolerance of 1 below absorbs the grid's round-half-to-even.
            const QPoint expected((kW - onImage.width()) * column / 2,
                                  (kH - onImage.height()) * row / 2);
            const auto where = [&] {
                return ::testing::Message()
                       << (o.vertical ? "vertical" : "horizontal") << " layout " << int(o.layout)
                       << " position " << position;
            };
            // The changed area must match the box exactly, which holds only because the background
            // fills it.
            EXPECT_EQ(drawn.size(), onImage) << where();
            EXPECT_NEAR(drawn.left(), expected.x(), 1) << where();
            EXPECT_NEAR(drawn.top(), expected.y(), 1) << where();
        }
    }
}

TEST(Text, TransparentDrawsOnlyTheGlyphsInTheTextColour) {
    TextStyle style = boxed();
    style.transparent = true;
    style.color = 0xFFFF0000u;
    const QImage image = drawText(filled(200, 60, kImage), {10, 10}, "Mmm", style).image;
    const QSize box = textSize("Mmm", style);
    const QRect drawn = boundsOfOther(image, kImage);
    // Glyph pixels must stay inside the measured box placed at the drawing point.
    EXPECT_TRUE(QRect(QPoint(10, 10), box).contains(drawn)) << drawn.x() << "," << drawn.y();
    bool blue = false, red = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Exact matches work because antiAlias is off in boxed(). No background blue may
            // appear, and some glyph red must.
            blue |= image.pixel(x, y) == 0xFF0000FFu;
            red |= image.pixel(x, y) == 0xFFFF0000u;
        }
    EXPECT_FALSE(blue);
    EXPECT_TRUE(red);
}
