#pragma once
// Merge: blends a picture (a logo, a watermark, a frame piece, a mask) into the image.
#include "ImageResult.h"

#include <QPoint>
#include <optional>

namespace imageops {

enum class MergeStyle {
    Centred = 0, // once, centred on the image
    AtPoint = 1, // once, its top-left corner at the given point
    Tiled = 2,   // repeated from the image's top-left corner to cover it
    Wrapped = 3, // once at the given point; what passes the right or bottom edge re-enters at
                 // the left or top
};

struct MergeOptions {
    MergeStyle style = MergeStyle::Centred;
    QPoint point;              // AtPoint and Wrapped
    double transparency = 0.0; // 0 opaque .. 100 invisible: how much the image shows through
    std::optional<QRgb> transparentColor; // picture pixels of exactly this colour are left out
};

// The image with the picture blended in; the picture's own alpha channel is honoured as well.
// Parts of the picture outside the image are clipped.
ImageResult merge(const QImage& image, const QImage& picture, const MergeOptions& options);

// The same blend drawn into `image` itself, which must be in its working format; does nothing when
// `picture` is null. For callers that lay many small pieces on one image (a frame, a shadow),
// where a copy of the whole image per piece would cost far more than the blending.
void mergeInto(QImage& image, const QImage& picture, const MergeOptions& options);

} // namespace imageops
