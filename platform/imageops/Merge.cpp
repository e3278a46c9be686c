#include "Merge.h"

#include <algorithm>
#include <cmath>

namespace imageops {

namespace {

// Calls lay(corner) for every top-left corner at which the picture is laid down.
template <typename Lay>
void forEachPlacement(QSize image, QSize picture, const MergeOptions& options, Lay lay) {
    switch (options.style) {
    case MergeStyle::Centred:
        lay(QPoint((image.width() - picture.width()) / 2, (image.height() - picture.height()) / 2));
        break;
    case MergeStyle::AtPoint:
        lay(options.point);
        break;
    case MergeStyle::Tiled:
        for (int y = 0; y < image.height(); y += picture.height())
            for (int x = 0; x < image.width(); x += picture.width())
                lay(QPoint(x, y));
        break;
    case MergeStyle::Wrapped: {
        // The point taken modulo the image size, plus its copies one image size up and left.
        const auto wrap = [](int v, int size) { return ((v % size) + size) % size; };
        const int x0 = wrap(options.point.x(), image.width());
        const int y0 = wrap(options.point.y(), image.height());
        for (int y = y0 - image.height(); y < image.height(); y += image.height())
            for (int x = x0 - image.width(); x < image.width(); x += image.width())
                if (x + picture.width() > 0 && y + picture.height() > 0)
                    lay(QPoint(x, y));
        break;
    }
    }
}

} // namespace

ImageResult merge(const QImage& image, const QImage& picture, const MergeOptions& options) {
    if (picture.isNull())
        return ImageResult::failure(OpError::InvalidArgument,
                                    QStringLiteral("There is no picture to merge."));
    ImageResult made = workingCopy(image);
    if (made.ok())
        mergeInto(made.image, picture, options);
    return made;
}

void mergeInto(QImage& result, const QImage& picture, const MergeOptions& options) {
    if (picture.isNull() || result.isNull())
        return;
    const QImage overlay = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool opaque = result.format() == QImage::Format_RGB32;
    // Opacity of the picture in 1/256 steps.
    const int opacity =
        int(std::lround((100.0 - std::clamp(options.transparency, 0.0, 100.0)) * 2.56));
    if (opacity == 0)
        return;
    const bool keyed = options.transparentColor.has_value();
    const QRgb key = keyed ? (*options.transparentColor & 0x00FFFFFFu) : 0;

    forEachPlacement(result.size(), overlay.size(), options, [&](QPoint at) {
        const QRect area = QRect(at, overlay.size()).intersected(result.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(overlay.constScanLine(y - at.y()));
            auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = from[x - at.x()];
                const int alpha = qAlpha(p);
                if (alpha == 0 || (keyed && (qUnpremultiply(p) & 0x00FFFFFFu) == key))
                    continue;
                // out = picture x opacity + image x (1 - picture alpha x opacity), premultiplied.
                const int keep = 256 - (alpha * opacity + 127) / 255;
                const QRgb q = to[x];
                const auto mix = [&](int pc, int qc) {
                    return std::min(255, (pc * opacity + qc * keep + 128) >> 8);
                };
                to[x] = qRgba(mix(qRed(p), qRed(q)), mix(qGreen(p), qGreen(q)),
                              mix(qBlue(p), qBlue(q)), opaque ? 255 : mix(alpha, qAlpha(q)));
            }
        }
    });
}

} // namespace imageops
