/*
 * Checks requested image dimensions against the side and pixel-count bounds, and brings images
 * into the working pixel format.
 */
#include "ImageLimits.h"

#include <QCoreApplication>

namespace imagelimits {

QString checkSize(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0)
        return QCoreApplication::translate("ImageBox", "The image size %1 x %2 is not valid.")
            .arg(width)
            .arg(height);
    // The product is only computed once both sides are known to be at most 65535, so it fits
    // qint64; 65535 x 65535 passes the side test but is about 4.29 billion pixels and is refused.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return QCoreApplication::translate(
                   "ImageBox", "The image size %1 x %2 is too large (at most %3 pixels a side and "
                               "%4 megapixels).")
            .arg(width)
            .arg(height)
            .arg(kMaxSide)
            .arg(kMaxPixels / 1'000'000);
    return {};
}

QImage toWorkingFormat(QImage image) {
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // An image already in the wanted format is returned without a conversion.
    if (image.format() == wanted)
        return image;
    return image.convertToFormat(wanted);
}

} // namespace imagelimits
