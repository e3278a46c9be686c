/*
 * Builds fixed-point filter taps and runs two-pass separable filters over 32-bit images.
 * resampleTaps (Catmull-Rom, for scaling) and convolutionTaps (a symmetric kernel such as
 * gaussianHalfKernel's) both go through buildTaps. buildTaps folds samples past the edges onto the
 * edge pixel and makes each output's weights sum to exactly 1 << kWeightBits. applySeparable
 * filters each row into an intermediate image of the output width, then the columns of that into
 * the result, splitting both passes into bands of rows.
 */
#include "SeparableFilter.h"

#include "Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imageops::detail {

namespace {

using Vec4 = std::int32_t __attribute__((vector_size(16)));

// Half a unit of weight, added before the shift so that results round to nearest instead of down.
constexpr int kRounding = 1 << (kWeightBits - 1);
// The memory index of the alpha byte, which is the most significant byte of a 32-bit ARGB pixel.
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// Catmull-Rom cubic: 1 at 0, 0 at 1 and at 2, and negative in between (-0.0625 at 1.5), so
// filtered values can overshoot and need clamping.
double catmullRom(double x) {
    x = std::abs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// Builds the taps from a function giving, for each output, the span of input samples (which may
// run past the edges) and the weight of each.
template <typename Span, typename Weight>
FilterTaps buildTaps(int inputs, int outputs, int span, Span spanStart, Weight weight) {
    FilterTaps taps;
    taps.outputs = outputs;
    taps.width = std::min(span, inputs);
    taps.first.resize(outputs);
    taps.weights.assign(std::size_t(outputs) * taps.width, 0);
    std::vector<double> window(taps.width);
    for (int out = 0; out < outputs; ++out) {
        const int lo = spanStart(out);
        // The stored window is kept inside the input so taps never read past a row. For example, a
        // 3-wide kernel at output 0 has lo = -1 and first = 0.
        const int first = std::clamp(lo, 0, inputs - taps.width);
        std::fill(window.begin(), window.end(), 0.0);
        double sum = 0.0;
        for (int i = lo; i < lo + span; ++i) {
            const double w = weight(out, i);
            // Samples past an edge fold into the edge pixel: in that example, window[0] takes the
            // weights of samples -1 and 0.
            window[std::clamp(i, 0, inputs - 1) - first] += w;
            sum += w;
        }
        std::int16_t* fixed = &taps.weights[std::size_t(out) * taps.width];
        int fixedSum = 0;
        int largest = 0;
        for (int k = 0; k < taps.width; ++k) {
            // Dividing by sum makes each output's weights total one, so flat areas keep their
            // value.
            fixed[k] = std::int16_t(std::lround(window[k] / sum * (1 << kWeightBits)));
            fixedSum += fixed[k];
            if (std::abs(fixed[k]) > std::abs(fixed[largest]))
                largest = k;
        }
        // Rounding can leave the total a unit or so off, so the largest weight takes up the
        // difference and the sum is exactly 1 << kWeightBits.
        fixed[largest] = std::int16_t(fixed[largest] + (1 << kWeightBits) - fixedSum);
        taps.first[out] = first;
    }
    return taps;
}

inline Vec4 unpack(quint32 p) {
    return Vec4{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

inline int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Packs four channel values back into a pixel: opaque images keep alpha at 255, premultiplied
// ones keep every colour at most their alpha.
inline quint32 pack(int c0, int c1, int c2, int c3, bool opaque) {
    std::uint8_t bytes[4] = {std::uint8_t(clampByte(c0)), std::uint8_t(clampByte(c1)),
                             std::uint8_t(clampByte(c2)), std::uint8_t(clampByte(c3))};
    if (opaque) {
        bytes[kAlphaByte] = 255;
    } else {
        for (std::uint8_t& b : bytes)
            b = std::min(b, bytes[kAlphaByte]);
    }
    quint32 p;
    std::memcpy(&p, bytes, 4);
    return p;
}

void horizontalRow(const quint32* in, quint32* out, const FilterTaps& taps, bool opaque) {
    for (int x = 0; x < taps.outputs; ++x) {
        const quint32* s = in + taps.first[x];
        const std::int16_t* w = &taps.weights[std::size_t(x) * taps.width];
        Vec4 acc = {kRounding, kRounding, kRounding, kRounding};
        for (int k = 0; k < taps.width; ++k)
            acc += unpack(s[k]) * int(w[k]);
        acc >>= kWeightBits;
        out[x] = pack(acc[0], acc[1], acc[2], acc[3], opaque);
    }
}

} // namespace

FilterTaps resampleTaps(int inputs, int outputs) {
    const double scale = double(inputs) / outputs;
    // When shrinking, the kernel stretches by the scale so each output averages every input it
    // covers. For 1000 to 500, scale is 2, support 4 and span 9, and output out centres on
    // coordinate 2 out + 1.
    const double stretch = std::max(1.0, scale);
    const double support = 2.0 * stretch;
    const int span = int(std::ceil(2.0 * support)) + 1;
    const auto centre = [&](int out) { return (out + 0.5) * scale; };
    return buildTaps(
        inputs, outputs, span, [&](int out) { return int(std::floor(centre(out) - support)); },
        [&](int out, int i) { return catmullRom((i + 0.5 - centre(out)) / stretch); });
}

FilterTaps convolutionTaps(int samples, const std::vector<double>& halfKernel) {
    // A half kernel of n values gives 2n - 1 taps, weighted by distance from the output: sigma 1.0
    // gives radius 3 and seven taps.
    const int radius = int(halfKernel.size()) - 1;
    return buildTaps(
        samples, samples, 2 * radius + 1, [&](int out) { return out - radius; },
        [&](int out, int i) { return halfKernel[std::size_t(std::abs(i - out))]; });
}

std::vector<double> gaussianHalfKernel(double sigma) {
    // The radius is at least 1, so even a tiny sigma blends neighbours. The weights stay
    // unnormalised because buildTaps divides by their sum.
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> half(radius + 1);
    for (int i = 0; i <= radius; ++i)
        half[i] = std::exp(-(i * i) / (2.0 * sigma * sigma));
    return half;
}

ImageResult applySeparable(const QImage& source, const FilterTaps& horizontal,
                           const FilterTaps& vertical) {
    const bool opaque = source.format() == QImage::Format_RGB32;
    const int width = horizontal.outputs;
    ImageResult middleMade = newImage(width, source.height(), source.format());
    ImageResult made = newImage(width, vertical.outputs, source.format());
    // Both images are made before any work, and the first one that failed is returned.
    if (!middleMade.ok() || !made.ok())
        return middleMade.ok() ? made : middleMade;
    QImage& middle = middleMade.image;
    QImage& result = made.image;
    const uchar* in = source.constBits();
    uchar* mid = middle.bits();
    uchar* out = result.bits();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype midStride = middle.bytesPerLine();
    const qsizetype outStride = result.bytesPerLine();

    parallelBands(source.height(), qint64(width) * horizontal.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            horizontalRow(reinterpret_cast<const quint32*>(in + y * inStride),
                          reinterpret_cast<quint32*>(mid + y * midStride), horizontal, opaque);
    });

    // This pass reads rows of middle that any band of the first pass wrote, so it needs that pass
    // complete. It sums whole rows byte by byte, which walks memory in order.
    parallelBands(vertical.outputs, qint64(width) * vertical.width, [&](int begin, int end) {
        const int n = width * 4;
        std::vector<std::int32_t> acc(static_cast<std::size_t>(n));
        for (int y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), kRounding);
            const std::int16_t* w = &vertical.weights[std::size_t(y) * vertical.width];
            for (int k = 0; k < vertical.width; ++k) {
                const uchar* row = mid + (vertical.first[y] + k) * midStride;
                const int weight = w[k];
                for (int i = 0; i < n; ++i)
                    acc[i] += weight * row[i];
            }
            auto* line = reinterpret_cast<quint32*>(out + y * outStride);
            for (int x = 0; x < width; ++x) {
                const std::int32_t* a = &acc[std::size_t(x) * 4];
                // Shifting a negative sum floors it, and pack then clamps the result to 0.
                line[x] = pack(a[0] >> kWeightBits, a[1] >> kWeightBits, a[2] >> kWeightBits,
                               a[3] >> kWeightBits, opaque);
            }
        }
    });
    return made;
}

} // namespace imageops::detail
