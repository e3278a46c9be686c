/*
 * Stateless functions over twips. The clamps keep stored settings in range, fncBarRect and
 * fncPaneRects turn a position into rectangles, and fncDragStep turns a pointer offset into an
 * indicator start and a new position. percentOf and fncPixelsToTwips multiply in 64 bits and clamp
 * back to int.
 */
#include "SplitterGeometry.h"

#include "modConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace SplitterGeometry {
namespace {

// Int(extent * percent / 100), computed wide so no size or percent can overflow.
int percentOf(int extent, int percent) {
    const std::int64_t product = static_cast<std::int64_t>(extent) * percent;
    // Example: extent -7 at 50 percent gives -350; dividing gives -3 with remainder -50, corrected
    // to -4, the floor of -3.5.
    std::int64_t quotient = product / 100;
    if (product % 100 != 0 && product < 0)
        --quotient; // floor, not truncation, for a negative limit
    return static_cast<int>(std::clamp<std::int64_t>(quotient, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

int fncClampPosition(int value, int minimum, int maximum) {
    // Max is applied before min, so when min exceeds max the minimum wins: 50 with limits 60 and
    // 40 becomes 40, then 60.
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    return value;
}

int fncClampMax(int value, int minimum) {
    // One rule applies: a negative maximum becomes 1 even when the minimum is higher.
    if (value < 0)
        return 1;
    if (value > 100)
        return 99;
    if (value < minimum)
        return minimum + 1;
    return value;
}

int fncClampMin(int value, int maximum) {
    if (value > 100)
        value = 99;
    if (value < 0)
        value = 1;
    // Example: 150 with maximum 50 becomes 99, then 49.
    if (value > maximum)
        value = maximum - 1;
    return value;
}

QRect fncBarRect(int orientation, QSize outer, int position, int barWidth) {
    if (fncIsHorizontal(orientation))
        return QRect(0, percentOf(outer.height(), position), outer.width(), barWidth);
    return QRect(percentOf(outer.width(), position), 0, barWidth, outer.height());
}

PaneRects fncPaneRects(int orientation, const QRect& bar, QSize outer, QSize inner, int barWidth) {
    if (fncIsHorizontal(orientation)) {
        // The top pane ends where the bar starts; the bottom pane starts one bar width below it.
        const int top = bar.y();
        return {QRect(0, 0, inner.width(), top),
                QRect(0, top + barWidth, inner.width(), inner.height() - top - barWidth)};
    }
    const int left = bar.x();
    return {QRect(0, 0, left, outer.height()),
            QRect(left + barWidth, 0, inner.width() - left + barWidth, inner.height())};
}

std::optional<DragStep> fncDragStep(int barStart, double mouseOffset, int extent, int minimum,
                                    int maximum) {
    const double n = std::nearbyint(barStart + mouseOffset); // halves to even
    // Strict bounds: with extent 6000 and limits 10 and 90, only n from 601 to 5399 moves
    // anything.
    if (!(percentOf(extent, minimum) < n && n < percentOf(extent, maximum)))
        return std::nullopt;
    // Int(100 / (extent / n)) in floating point, as the stored positions were computed.
    const double position = n == 0 ? 0.0 : std::floor(100.0 / (extent / n));
    return DragStep{static_cast<int>(n), modConvert::fncRoundClamped(position)};
}

int fncTwipsToPixels(int twips) {
    return modConvert::fncRoundClamped(static_cast<double>(twips) / kTwipsPerPixel);
}

QRect fncTwipsToPixels(const QRect& twips) {
    return QRect(fncTwipsToPixels(twips.x()), fncTwipsToPixels(twips.y()),
                 fncTwipsToPixels(twips.width()), fncTwipsToPixels(twips.height()));
}

int fncPixelsToTwips(int pixels) {
    // Widened so a large pixel count clamps at the int limits rather than overflowing.
    const std::int64_t twips = static_cast<std::int64_t>(pixels) * kTwipsPerPixel;
    return static_cast<int>(std::clamp<std::int64_t>(twips, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace SplitterGeometry
