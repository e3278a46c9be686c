#include "ScreenPixels.h"

#include <cmath>

namespace screenpixels {

namespace {

double sane(double ratio) {
    return ratio > 0 ? ratio : 1.0;
}

// The first screen pixel whose centre lies at or past the edge: the rule a painter fills by, and
// the one the pointer is read by.
int screenEdge(int logical, double ratio) {
    return int(std::ceil(logical * ratio - 0.5));
}

} // namespace

QPointF fncUnroundedPosition(QPointF position, QPointF windowPosition) {
    if (position != QPointF(position.toPoint()))
        return position;
    return position + (windowPosition - QPointF(windowPosition.toPoint()));
}

QPoint fncPixelUnderPointer(QPointF position, double ratio) {
    const double halfScreenPixel = 0.5 / sane(ratio);
    return {int(std::floor(position.x() + halfScreenPixel)),
            int(std::floor(position.y() + halfScreenPixel))};
}

QRect fncScreenRect(const QRect& logical, double ratio) {
    ratio = sane(ratio);
    const int left = screenEdge(logical.left(), ratio);
    const int top = screenEdge(logical.top(), ratio);
    return {left, top, screenEdge(logical.left() + logical.width(), ratio) - left,
            screenEdge(logical.top() + logical.height(), ratio) - top};
}

QSize fncScreenSize(QSize logical, double ratio) {
    return fncScreenRect(QRect(QPoint(0, 0), logical), ratio).size();
}

} // namespace screenpixels
