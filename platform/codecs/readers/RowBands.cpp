/*
 * Converts a band as a decoder handed it into Format_RGB32 or Format_ARGB32_Premultiplied. Formats
 * Qt converts directly go through convertToFormat, and the byte-laid formats are unpacked pixel by
 * pixel into a new band.
 */
#include "RowBands.h"

namespace rowbands {

QImage toWorkingFormat(const QImage& stored) {
    switch (stored.format()) {
    case QImage::Format_RGB32:
        return stored;
    case QImage::Format_RGBX8888:
        return stored.convertToFormat(QImage::Format_RGB32);
    case QImage::Format_RGBA8888_Premultiplied:
        return stored.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    case QImage::Format_ARGB32: {
        // The copy shares its pixels with stored until scanLine detaches it, so the caller's band
        // stays straight.
        QImage band = stored;
        for (int y = 0; y < band.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(band.scanLine(y));
            for (int x = 0; x < band.width(); ++x)
                line[x] = qPremultiply(line[x]);
        }
        // The pixels are already premultiplied in place, so only the format tag changes, with no
        // second pass.
        band.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return band;
    }
    default:
        break;
    }
    const bool alpha = stored.format() == QImage::Format_RGBA8888;
    const bool grey = stored.format() == QImage::Format_Grayscale8;
    QImage band(stored.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A null band, when its memory could not be had, goes back to the caller as it is.
    if (band.isNull())
        return band;
    const int width = stored.width(); // a local: the stores below may alias what a call reads
    for (int y = 0; y < stored.height(); ++y) {
        const uchar* from = stored.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(band.scanLine(y));
        if (grey) {
            for (int x = 0; x < width; ++x)
                to[x] = qRgb(from[x], from[x], from[x]);
        } else if (alpha) {
            // Example: RGBA8888 bytes 255, 0, 0, 128 become qPremultiply(0x80FF0000), which is
            // 0x80800000.
            for (int x = 0; x < width; ++x, from += 4)
                to[x] = qPremultiply(qRgba(from[0], from[1], from[2], from[3]));
        } else {
            for (int x = 0; x < width; ++x, from += 3)
                to[x] = qRgb(from[0], from[1], from[2]);
        }
    }
    return band;
}

} // namespace rowbands
