/*
 * Blurs and sharpens images in the working format with a separable Gaussian. blur widens sigma
 * with the level. sharpen blurs at sigma 1.0 and then pushes each byte of the blurred copy away
 * from the original, writing the result over that copy.
 */
#include "Filters.h"

#include "Parallel.h"
#include "SeparableFilter.h"

#include <algorithm>

namespace imageops {

namespace {

constexpr int kMaxLevel = 10;

// The image blurred with a Gaussian of sigma; levels below 1 give an unchanged copy.
ImageResult gaussian(const QImage& image, int level, double sigma) {
    if (image.isNull())
        return noImage();
    const QImage source = toWorkingFormat(image);
    if (level < 1)
        return workingCopy(source);
    const std::vector<double> half = detail::gaussianHalfKernel(sigma);
    return detail::applySeparable(source, detail::convolutionTaps(source.width(), half),
                                  detail::convolutionTaps(source.height(), half));
}

} // namespace

ImageResult blur(const QImage& image, int level) {
    // Levels above kMaxLevel act as kMaxLevel: level 3 gives sigma 1.8, and level 15 gives 6.0.
    return gaussian(image, level, 0.6 * std::min(level, kMaxLevel));
}

ImageResult sharpen(const QImage& image, int level) {
    ImageResult made = gaussian(image, level, 1.0);
    // A failed blur is passed on, and below level 1 the copy that gaussian made is already the
    // answer.
    if (!made.ok() || level < 1)
        return made;
    const QImage source = toWorkingFormat(image);
    // amount in 1/256 steps: 0.25 x level.
    const int amount = 64 * std::min(level, kMaxLevel);
    const bool opaque = source.format() == QImage::Format_RGB32;
    const int width = source.width();
    detail::forEachRow(made.image, 2, [&](QRgb* line, int y) {
        const auto* original = reinterpret_cast<const uchar*>(source.constScanLine(y));
        auto* blurred = reinterpret_cast<uchar*>(line);
        const int bytes = width * 4; // a local: the byte stores below may alias any capture
        const int strength = amount;
        for (int i = 0; i < bytes; ++i) {
            // Adds strength/256 of the difference, rounded. At level 1 (strength 64), original 200
            // against blurred 180 gives (20 x 64 + 128) >> 8 = 5, so 205.
            const int v = original[i] + (((original[i] - blurred[i]) * strength + 128) >> 8);
            blurred[i] = uchar(std::clamp(v, 0, 255));
        }
        // The alpha byte was sharpened too, so RGB32 gets it back at 255, and a premultiplied
        // colour is kept at or below its new alpha.
        for (int x = 0; x < width; ++x) {
            if (opaque) {
                line[x] |= 0xFF000000u;
            } else {
                const int a = qAlpha(line[x]);
                line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                                std::min(qBlue(line[x]), a), a);
            }
        }
    });
    return made;
}

} // namespace imageops
