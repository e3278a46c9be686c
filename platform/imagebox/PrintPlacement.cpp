#include "PrintPlacement.h"

#include <algorithm>

namespace {

constexpr double kOwnPixelsPerInch = 96.0;

} // namespace

QRectF fncPrintPlacement(QSizeF imageSize, QSizeF area, double deviceDpi,
                         const PrintPlacement& placement) {
    if (imageSize.isEmpty() || area.isEmpty())
        return {};
    QPointF origin(placement.leftInches * deviceDpi, placement.topInches * deviceDpi);
    QSizeF size;
    if (placement.fit) {
        size = imageSize.scaled(area, Qt::KeepAspectRatio);
    } else {
        const bool ownSize = placement.dotsPerInch <= 0;
        const double dpi = ownSize ? kOwnPixelsPerInch : placement.dotsPerInch;
        const double percent = placement.scalePercent > 0 ? placement.scalePercent : 100.0;
        size = imageSize * (deviceDpi / dpi * percent / 100.0);
        // The image's own size is no promise of inches: a photo larger than the paper is shown
        // whole rather than cut at the page's edge.
        const QSizeF room = placement.centre
                                ? area
                                : QSizeF(std::max(1.0, area.width() - std::max(0.0, origin.x())),
                                         std::max(1.0, area.height() - std::max(0.0, origin.y())));
        if (ownSize && (size.width() > room.width() || size.height() > room.height()))
            size = size.scaled(room, Qt::KeepAspectRatio);
    }
    if (placement.centre)
        origin =
            QPointF((area.width() - size.width()) / 2.0, (area.height() - size.height()) / 2.0);
    return QRectF(origin, size);
}

int fncOrientationAfterDialog(int stored, bool landscapeBefore, bool landscapeAfter) {
    if (stored < 0 && landscapeBefore == landscapeAfter)
        return stored;
    return landscapeAfter ? 1 : 0;
}
