#include "Colour.h"

#include "Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace imageops {

namespace {

using Table = std::array<quint8, 256>;

// Applies one lookup table per channel to every pixel; premultiplied pixels are looked up by
// their straight colour.
ImageResult applyTables(const QImage& image, const Table& red, const Table& green,
                        const Table& blue) {
    ImageResult made = workingCopy(image);
    if (!made.ok())
        return made;
    const bool opaque = made.image.format() == QImage::Format_RGB32;
    detail::forEachRow(made.image, 1, [&, width = made.image.width()](QRgb* line, int) {
        const int pixels = width; // a local: the stores below may alias a capture
        for (int x = 0; x < pixels; ++x) {
            const QRgb p = opaque ? line[x] : qUnpremultiply(line[x]);
            const QRgb q = qRgba(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)], qAlpha(p));
            line[x] = opaque ? q : qPremultiply(q);
        }
    });
    return made;
}

Table identity() {
    Table table;
    for (int i = 0; i < 256; ++i)
        table[i] = quint8(i);
    return table;
}

template <typename Curve> Table tableOf(Curve curve) {
    Table table;
    for (int i = 0; i < 256; ++i)
        table[i] = quint8(std::clamp<long>(std::lround(curve(i)), 0, 255));
    return table;
}

ImageResult applyToChannels(const QImage& image, const Table& table, Channels channels) {
    const Table same = identity();
    // Spares translucent pixels the rounding of un- and re-premultiplying when nothing changes.
    if (table == same || !(channels.red || channels.green || channels.blue))
        return workingCopy(image);
    return applyTables(image, channels.red ? table : same, channels.green ? table : same,
                       channels.blue ? table : same);
}

} // namespace

ImageResult adjustContrast(const QImage& image, int amount, Channels channels) {
    const double factor = std::pow(2.0, (std::clamp(amount, 0, 100) - 50) / 25.0);
    return applyToChannels(image, tableOf([&](int v) { return 127.5 + (v - 127.5) * factor; }),
                           channels);
}

ImageResult adjustBrightness(const QImage& image, int amount, Channels channels) {
    const double offset = (std::clamp(amount, 0, 100) - 50) * 2.56;
    return applyToChannels(image, tableOf([&](int v) { return v + offset; }), channels);
}

ImageResult invert(const QImage& image) {
    ImageResult made = workingCopy(image);
    if (!made.ok())
        return made;
    if (made.image.format() == QImage::Format_RGB32) {
        made.image.invertPixels(QImage::InvertRgb);
        return made;
    }
    // Premultiplied: the inverse of colour c at alpha a is a - c, exactly.
    detail::forEachRow(made.image, 1, [&, width = made.image.width()](QRgb* line, int) {
        const int pixels = width; // a local: the stores below may alias a capture
        for (int x = 0; x < pixels; ++x) {
            const int a = qAlpha(line[x]);
            line[x] = qRgba(a - qRed(line[x]), a - qGreen(line[x]), a - qBlue(line[x]), a);
        }
    });
    return made;
}

} // namespace imageops
