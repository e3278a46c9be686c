#include "Colour.h"

#include "Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace imageops {

namespace {

using Table = std::array<quint8, 256>;

// Applies one lookup table per channel to every pixel of `image`, which is its own and in its
// working format; premultiplied pixels are looked up by their straight colour.
void applyTables(QImage& image, const Table& red, const Table& green, const Table& blue) {
    const bool opaque = image.format() == QImage::Format_RGB32;
    detail::forEachRow(image, 1, [&, width = image.width()](QRgb* line, int) {
        const int pixels = width; // a local: the stores below may alias a capture
        for (int x = 0; x < pixels; ++x) {
            const QRgb p = opaque ? line[x] : qUnpremultiply(line[x]);
            const QRgb q = qRgba(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)], qAlpha(p));
            line[x] = opaque ? q : qPremultiply(q);
        }
    });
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

ImageResult applyToChannelsInPlace(QImage& image, const Table& table, Channels channels) {
    if (image.isNull())
        return noImage();
    const Table same = identity();
    // Nothing to change: the image stays as it is, without a pass over it or a copy of it. This
    // also spares translucent pixels the rounding of un- and re-premultiplying.
    if (table == same || !(channels.red || channels.green || channels.blue))
        return ImageResult::success(image);
    if (ImageResult owned = makeOwnWorkingImage(image); !owned.ok())
        return owned;
    applyTables(image, channels.red ? table : same, channels.green ? table : same,
                channels.blue ? table : same);
    return ImageResult::success(image);
}

Table contrastTable(int amount) {
    const double factor = std::pow(2.0, (std::clamp(amount, 0, 100) - 50) / 25.0);
    return tableOf([&](int v) { return 127.5 + (v - 127.5) * factor; });
}

Table brightnessTable(int amount) {
    const double offset = (std::clamp(amount, 0, 100) - 50) * 2.56;
    return tableOf([&](int v) { return v + offset; });
}

} // namespace

ImageResult adjustContrastInPlace(QImage& image, int amount, Channels channels) {
    return applyToChannelsInPlace(image, contrastTable(amount), channels);
}

ImageResult adjustBrightnessInPlace(QImage& image, int amount, Channels channels) {
    return applyToChannelsInPlace(image, brightnessTable(amount), channels);
}

ImageResult invertInPlace(QImage& image) {
    if (ImageResult owned = makeOwnWorkingImage(image); !owned.ok())
        return owned;
    if (image.format() == QImage::Format_RGB32) {
        image.invertPixels(QImage::InvertRgb);
        return ImageResult::success(image);
    }
    // Premultiplied: the inverse of colour c at alpha a is a - c, exactly.
    detail::forEachRow(image, 1, [&, width = image.width()](QRgb* line, int) {
        const int pixels = width; // a local: the stores below may alias a capture
        for (int x = 0; x < pixels; ++x) {
            const int a = qAlpha(line[x]);
            line[x] = qRgba(a - qRed(line[x]), a - qGreen(line[x]), a - qBlue(line[x]), a);
        }
    });
    return ImageResult::success(image);
}

ImageResult adjustContrast(const QImage& image, int amount, Channels channels) {
    return onSharedCopy(image,
                        [&](QImage& own) { return adjustContrastInPlace(own, amount, channels); });
}

ImageResult adjustBrightness(const QImage& image, int amount, Channels channels) {
    return onSharedCopy(
        image, [&](QImage& own) { return adjustBrightnessInPlace(own, amount, channels); });
}

ImageResult invert(const QImage& image) {
    return onSharedCopy(image, [](QImage& own) { return invertInPlace(own); });
}

} // namespace imageops
