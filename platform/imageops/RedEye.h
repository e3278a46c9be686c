#pragma once
// Red-eye correction inside a region of the image.
#include "ImageResult.h"

#include <QRect>

namespace imageops {

// Within region (clipped to the image), every clearly red pixel (red above 60 and more than half
// again the mean of green and blue) has its red brought down to that mean, blended in by how red
// it was, so the pupil turns dark and the skin around it keeps its tone. An empty region changes
// nothing.
ImageResult fixRedEye(const QImage& image, const QRect& region);

} // namespace imageops
