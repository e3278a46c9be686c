#pragma once
// The size a picture takes fitted into a pane, for the pictures that stand in for a whole photo
// on screen: never enlarged, and rounded up, so the picture never falls a pixel short of the
// spot it fills.
#include <QSize>
#include <algorithm>
#include <cmath>

// `upright` fitted into `pane`; `upright` itself when either is empty.
inline QSize fncFittedSize(QSize upright, QSize pane) {
    if (upright.isEmpty() || pane.isEmpty())
        return upright;
    const double scale = std::min(
        {1.0, double(pane.width()) / upright.width(), double(pane.height()) / upright.height()});
    return QSize(std::max(1, int(std::ceil(upright.width() * scale - 1e-9))),
                 std::max(1, int(std::ceil(upright.height() * scale - 1e-9))));
}
