#pragma once
// Filters: blur and sharpen at a level from 1 (slight) to 10 (strong). Levels below 1 leave the
// image as it is; levels above 10 act as 10. Both are separable and spread over the cores.
#include "ImageResult.h"

namespace imageops {

// Gaussian blur with sigma = 0.6 x level pixels (kernel radius 3 sigma, edges repeated):
// level 1 softens single-pixel detail, level 10 blurs over about 36 pixels.
ImageResult blur(const QImage& image, int level);

// Unsharp mask: result = image + amount x (image - Gaussian(image, sigma 1.0)), with
// amount = 0.25 x level (0.25 at level 1, 2.5 at level 10).
ImageResult sharpen(const QImage& image, int level);

// sharpen written over the image, which it holds afterwards; the same pixels. An image shared
// with another QImage, or not in its working format, is sharpened into a copy instead. Cancelled
// work leaves the image partly sharpened.
ImageResult sharpenInPlace(QImage& image, int level);

} // namespace imageops
