#include "PrintPlacement.h"

QRectF fncPrintPlacement(QSizeF imageSize, QSizeF area, double deviceDpi,
                         const PrintPlacement& placement) {
    if (imageSize.isEmpty() || area.isEmpty())
        return {};
    QSizeF size;
    if (placement.fit) {
        size = imageSize.scaled(area, Qt::KeepAspectRatio);
    } else {
        const double dpi = placement.dotsPerInch > 0 ? placement.dotsPerInch : 96.0;
        const double percent = placement.scalePercent > 0 ? placement.scalePercent : 100.0;
        size = imageSize * (deviceDpi / dpi * percent / 100.0);
    }
    QPointF origin(placement.leftInches * deviceDpi, placement.topInches * deviceDpi);
    if (placement.centre)
        origin =
            QPointF((area.width() - size.width()) / 2.0, (area.height() - size.height()) / 2.0);
    return QRectF(origin, size);
}
