#include "AlphaInPlace.h"

#include "Parallel.h"

namespace alphainplace {

void premultiply(QImage& image) {
    constexpr qint64 kCostPerPixel = 4;
    imageops::detail::forEachRow(image, kCostPerPixel, [width = image.width()](QRgb* line, int) {
        for (int x = 0; x < width; ++x)
            line[x] = qPremultiply(line[x]);
    });
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace alphainplace
