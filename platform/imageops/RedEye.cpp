/*
 * Works on a copy from workingCopy, returned unchanged when that fails. Inside the clipped region,
 * each clearly red pixel has its red blended toward the mean of green and blue. Pixels not in
 * RGB32 are unpremultiplied for the test and premultiplied again.
 */
#include "RedEye.h"

#include <algorithm>

namespace imageops {

ImageResult fixRedEye(const QImage& image, const QRect& region) {
    ImageResult made = workingCopy(image);
    if (!made.ok())
        return made;
    QImage& result = made.image;
    // An empty or outside region gives an empty area, so the loops do nothing.
    const QRect area = region.normalized().intersected(result.rect());
    const bool opaque = result.format() == QImage::Format_RGB32;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = opaque ? line[x] : qUnpremultiply(line[x]);
            const int red = qRed(p);
            const int mean = (qGreen(p) + qBlue(p)) / 2;
            if (red <= 60 || 2 * red <= 3 * mean)
                continue;
            // Full correction once red is twice the mean; a partial one between 1.5 and 2 times.
            const int strength = std::min(256, (2 * red - 3 * mean) * 512 / std::max(1, red));
            // Red 160, mean 100: strength 20 * 512 / 160 = 64, so red becomes (6400 + 30720) >> 8
            // = 145.
            const int corrected = (mean * strength + red * (256 - strength)) >> 8;
            const QRgb q = qRgba(corrected, qGreen(p), qBlue(p), qAlpha(p));
            line[x] = opaque ? q : qPremultiply(q);
        }
    }
    return made;
}

} // namespace imageops
