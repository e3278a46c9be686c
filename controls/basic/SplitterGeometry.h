#pragma once
// The arithmetic of the splitter control, in twips.
//
// The splitter keeps every length in twips (15 a pixel) so that the positions and bar widths the
// main window stores keep their meaning; only the widget converts to pixels. Positions are
// percentages of the splitter's height (horizontal bar) or width (vertical bar), measured to the
// bar's top or left edge. Int() below means the largest whole number not above the value.
#include <QRect>
#include <QSize>
#include <optional>

namespace SplitterGeometry {

constexpr int kTwipsPerPixel = 15;

// Orientation 1 is a horizontal bar (panes above and below); every other value a vertical bar.
constexpr int kHorizontalBar = 1;
constexpr bool fncIsHorizontal(int orientation) {
    return orientation == kHorizontalBar;
}

// The stored limits and position, as writing each property leaves them. The limits accept 0 and
// 100 themselves; only values beyond them are pulled back.
int fncClampPosition(int value, int minimum, int maximum);
int fncClampMax(int value, int minimum);
int fncClampMin(int value, int maximum);

// Where the bar stands for a position: across the whole control, Int(extent * position / 100)
// from its top or left edge, SplitterWidth thick.
QRect fncBarRect(int orientation, QSize outer, int position, int barWidth);

// Where the two panes go for the bar's actual rectangle. The right pane beside a vertical bar is
// given the inner width - bar left + bar width, so it reaches two bar widths past the right edge;
// the main window's layout leaves margins for that strip.
struct PaneRects {
    QRect leftOrTop;
    QRect rightOrBottom;
};
PaneRects fncPaneRects(int orientation, const QRect& bar, QSize outer, QSize inner, int barWidth);

// One mouse move of a drag: the pointer at mouseOffset twips from the bar's own top (left) edge.
// Within the strict limits the indicator goes to barStart + offset and the position becomes
// Int(100 / (extent / n)); outside them nothing moves (nullopt).
struct DragStep {
    int indicatorStart; // top (horizontal bar) or left (vertical bar) of the indicator
    int position;       // percent
};
std::optional<DragStep> fncDragStep(int barStart, double mouseOffset, int extent, int minimum,
                                    int maximum);

// Twips of the splitter's inside to pixels of its widget and back; halves round to even.
int fncTwipsToPixels(int twips);
QRect fncTwipsToPixels(const QRect& twips);
int fncPixelsToTwips(int pixels);

} // namespace SplitterGeometry
