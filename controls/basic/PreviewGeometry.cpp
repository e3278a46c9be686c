#include "PreviewGeometry.h"

#include "modConvert.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PreviewGeometry {
namespace {

int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int halfOf(std::int64_t difference) {
    return modConvert::fncRoundClamped(static_cast<double>(difference) / 2.0);
}

} // namespace

int fncCenteredOffset(int available, int content) {
    if (available <= content)
        return 0;
    return halfOf(static_cast<std::int64_t>(available) - content);
}

FitLayout fncFitPreview(QSize area, QSize shown) {
    FitLayout layout;
    layout.viewer =
        QRect(fncCenteredOffset(area.width(), shown.width()),
              fncCenteredOffset(area.height(), shown.height()), shown.width(), shown.height());
    layout.hEnabled = shown.width() > area.width();
    layout.vEnabled = shown.height() > area.height();
    layout.hMaximum = saturated(static_cast<std::int64_t>(shown.width()) - area.width());
    layout.vMaximum = saturated(static_cast<std::int64_t>(shown.height()) - area.height());
    return layout;
}

QPoint fncCenterPicture(QSize containerInner, QSize pictureInner, QSize pictureOuter) {
    const auto axis = [](int container, int inner, int outer) {
        if (inner > container)
            return 0;
        return halfOf(static_cast<std::int64_t>(container) - outer);
    };
    return QPoint(axis(containerInner.width(), pictureInner.width(), pictureOuter.width()),
                  axis(containerInner.height(), pictureInner.height(), pictureOuter.height()));
}

bool fncScrollOffset(int value, int& offset) {
    if (value == std::numeric_limits<int>::min())
        return false;
    offset = -value;
    return true;
}

} // namespace PreviewGeometry
