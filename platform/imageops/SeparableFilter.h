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

// Filters with the 16-byte vector loops alone, also on a processor whose 32-byte ones would serve
// (for tests of both; the result is the same either way). Not for use while a filter runs.
void useNarrowRowsOnly(bool narrow);

// Applies horizontal then vertical to an image in a working format; the result has the same
// format and the size (horizontal.outputs, vertical.outputs), which the caller has checked; it
// fails only when the memory cannot be had. finishRow, when given, is called on every row of the
// result once it is made (rows of one band in order, bands on several threads).
ImageResult applySeparable(const QImage& source, const FilterTaps& horizontal,
                           const FilterTaps& vertical, const FinishRow& finishRow = {});

// applySeparable for a filter that keeps the size (horizontal.outputs and vertical.outputs are the
// image's sides), written over the image itself, which must be in a working format and shared
// with no other QImage: no second picture is allocated, and each result row is stored where the
// cache still holds the source row. finishRow, when given, is called on each result row while the
// image's own row y still holds the source. The bytes are those applySeparable makes; work that
// is cancelled leaves the image partly filtered.
ImageResult applySeparableInPlace(QImage& image, const FilterTaps& horizontal,
                                  const FilterTaps& vertical, const FinishRow& finishRow = {});

// A result row handed on as soon as it is made: its pixels (valid during the call) and its index.
using RowSink = std::function<void(const QRgb* line, int y)>;

// The rows of applySeparable's result made as the source's rows come in, top to bottom, for a
// picture that is never whole in memory: the same pixels, from a ring of one vertical window.
class SeparableStream {
  public:
    // opaque: the rows are Format_RGB32 (else Format_ARGB32_Premultiplied).
    SeparableStream(FilterTaps horizontal, FilterTaps vertical, bool opaque, RowSink sink);
    // The next source row (horizontal's inputs pixels); every result row whose window it
    // completes goes to the sink.
    void push(const QRgb* row);

  private:
    const FilterTaps m_horizontal;
    const FilterTaps m_vertical;
    const bool m_opaque;
    const RowSink m_sink;
    const int m_window;
    std::vector<quint32> m_ring;
    std::vector<quint32> m_line;
    std::vector<const uchar*> m_shifted;
    std::vector<const uchar*> m_rows;
    int m_runBegin = 0; // the horizontal taps' run of like windows (see uniformRun)
    int m_runEnd = 0;
    int m_nextIn = 0;  // the index of the next source row
    int m_nextOut = 0; // the next result row to make
};

// The rows of boxShrink's result made as the source's rows come in, top to bottom.
class BoxShrinkStream {
  public:
    BoxShrinkStream(int sourceWidth, int sourceHeight, int factorX, int factorY, RowSink sink);
    void push(const QRgb* row);
    int width() const { return m_width; }
    int height() const { return (m_sourceHeight + m_factorY - 1) / m_factorY; }

  private:
    const int m_sourceWidth;
    const int m_sourceHeight;
    const int m_factorX;
    const int m_factorY;
    const int m_width;
    const RowSink m_sink;
    std::vector<std::uint32_t> m_columns;
    std::vector<quint32> m_line;
    int m_nextIn = 0;
};

} // namespace imageops::detail
