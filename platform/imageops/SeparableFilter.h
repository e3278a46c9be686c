#pragma once
// The one engine behind resizing, blurring and sharpening: a separable filter applied as a
// horizontal then a vertical pass of fixed-point weights, each pass spread over the cores.
#include "ImageResult.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

namespace imageops::detail {

inline constexpr int kWeightBits = 14;

// For every output sample of one axis, the window of input samples it reads and their weights
// (fixed point, summing to 1 << kWeightBits). Every window has the same width; edges repeat the
// outermost sample.
struct FilterTaps {
    int outputs = 0;
    int width = 0;
    std::vector<int> first;            // first input sample of each window
    int stride = 0;                    // width rounded up to even: weights pair up
    std::vector<std::int16_t> weights; // outputs x stride, a zero after an odd width
};

// Resampling inputs samples onto outputs samples with a Catmull-Rom cubic. When shrinking, the
// kernel is widened by the ratio, so every input sample contributes (no aliasing).
FilterTaps resampleTaps(int inputs, int outputs);

// The same with the outputs spread over `covered` samples from `first` on only: a picture decoded
// at a reduced scale has an edge sample that stands partly past the photo's own edge.
FilterTaps resampleTaps(int inputs, double first, double covered, int outputs);

// A same-size convolution with a symmetric kernel given by its centre and right half.
FilterTaps convolutionTaps(int samples, const std::vector<double>& halfKernel);

// The normalised Gaussian of that sigma, centre and right half, reaching out to 3 sigma.
std::vector<double> gaussianHalfKernel(double sigma);

// Averages blocks of factorX x factorY pixels into one (the last block of a row or column may
// be narrower), the first stage of a large reduction: every source pixel is read once, and the
// cubic that follows works on an image only two to four times larger than the result.
ImageResult boxShrink(const QImage& source, int factorX, int factorY);

// Work done on each row of a filter's result as soon as it is made, while it is in the cache:
// the row's pixels and its index.
using FinishRow = std::function<void(QRgb* line, int y)>;

// Applies horizontal then vertical to an image in a working format; the result has the same
// format and the size (horizontal.outputs, vertical.outputs), which the caller has checked; it
// fails only when the memory cannot be had. finishRow, when given, is called on every row of the
// result once it is made (rows of one band in order, bands on several threads).
ImageResult applySeparable(const QImage& source, const FilterTaps& horizontal,
                           const FilterTaps& vertical, const FinishRow& finishRow = {});

} // namespace imageops::detail
