#include "SeparableFilter.h"

#include "Cancellation.h"
#include "Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace imageops::detail {

namespace {

constexpr int kRounding = 1 << (kWeightBits - 1);
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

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
    taps.stride = taps.width + (taps.width & 1);
    taps.weights.assign(std::size_t(outputs) * taps.stride, 0);
    std::vector<double> window(taps.width);
    for (int out = 0; out < outputs; ++out) {
        const int lo = spanStart(out);
        const int first = std::clamp(lo, 0, inputs - taps.width);
        std::fill(window.begin(), window.end(), 0.0);
        double sum = 0.0;
        for (int i = lo; i < lo + span; ++i) {
            const double w = weight(out, i);
            window[std::clamp(i, 0, inputs - 1) - first] += w;
            sum += w;
        }
        std::int16_t* fixed = &taps.weights[std::size_t(out) * taps.stride];
        int fixedSum = 0;
        int largest = 0;
        for (int k = 0; k < taps.width; ++k) {
            fixed[k] = std::int16_t(std::lround(window[k] / sum * (1 << kWeightBits)));
            fixedSum += fixed[k];
            if (std::abs(fixed[k]) > std::abs(fixed[largest]))
                largest = k;
        }
        fixed[largest] = std::int16_t(fixed[largest] + (1 << kWeightBits) - fixedSum);
        taps.first[out] = first;
    }
    return taps;
}

inline int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Packs four channel sums (already shifted down) into a pixel: opaque images keep alpha at 255,
// premultiplied ones keep every colour at most their alpha.
inline quint32 pack(const int* sums, bool opaque) {
    std::uint8_t bytes[4];
    for (int c = 0; c < 4; ++c)
        bytes[c] = std::uint8_t(clampByte(sums[c]));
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

// One pixel of the vertical pass, channel by channel: the portable path and the SIMD tail.
inline quint32 verticalPixel(const uchar* const* rows, const std::int16_t* w, int taps, int offset,
                             bool opaque) {
    int sums[4] = {kRounding, kRounding, kRounding, kRounding};
    for (int k = 0; k < taps; ++k)
        for (int c = 0; c < 4; ++c)
            sums[c] += w[k] * rows[k][offset + c];
    for (int& sum : sums)
        sum >>= kWeightBits;
    return pack(sums, opaque);
}

#if defined(__SSE2__)

// Two 16-bit weights side by side, for _mm_madd_epi16 over interleaved pairs of samples.
inline __m128i weightPair(std::int16_t first, std::int16_t second) {
    return _mm_set1_epi32(int(quint32(quint16(first)) | (quint32(quint16(second)) << 16)));
}

// Four packed pixels with alpha set (opaque) or every colour clamped to its alpha.
inline __m128i settleAlpha(__m128i pixels, bool opaque) {
    if (opaque)
        return _mm_or_si128(pixels, _mm_set1_epi32(int(0xFF000000u)));
    __m128i alpha = _mm_srli_epi32(pixels, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    return _mm_min_epu8(pixels, alpha);
}

void horizontalPixels(const quint32* in, quint32* out, const FilterTaps& taps, int begin, int end,
                      bool opaque) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = begin; x < end; ++x) {
        const quint32* s = in + taps.first[x];
        const std::int16_t* w = &taps.weights[std::size_t(x) * taps.stride];
        __m128i acc = _mm_set1_epi32(kRounding);
        int k = 0;
        for (; k + 1 < taps.width; k += 2) {
            // Channels of pixels k and k + 1 interleaved as 16-bit pairs.
            const __m128i two =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k)), zero);
            const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            std::int32_t pair;
            std::memcpy(&pair, w + k, sizeof pair); // w[k] low, w[k + 1] high
            acc = _mm_add_epi32(acc, _mm_madd_epi16(paired, _mm_set1_epi32(pair)));
        }
        if (k < taps.width) {
            const __m128i one =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s[k])), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, weightPair(w[k], 0)));
        }
        __m128i v = _mm_srai_epi32(acc, kWeightBits);
        v = _mm_packs_epi32(v, v);
        v = _mm_packus_epi16(v, v);
        out[x] = quint32(_mm_cvtsi128_si32(settleAlpha(v, opaque)));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLOMAR_WIDE_ROWS 1

bool gNarrowRowsOnly = false;

bool wideRowsAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available && !gNarrowRowsOnly;
}

#define QUILLOMAR_WIDE __attribute__((target("avx2")))

QUILLOMAR_WIDE inline __m256i wideWeightPair(std::int16_t first, std::int16_t second) {
    return _mm256_set1_epi32(int(quint32(quint16(first)) | (quint32(quint16(second)) << 16)));
}

// Four 32-bit sums of 32 bytes' worth of products to pixels: shifted down, saturated, and alpha
// settled as the narrow loop settles it.
QUILLOMAR_WIDE inline void storeWide(const __m256i* acc, uchar* out, bool opaque) {
    __m256i v = _mm256_packus_epi16(_mm256_packs_epi32(_mm256_srai_epi32(acc[0], kWeightBits),
                                                       _mm256_srai_epi32(acc[1], kWeightBits)),
                                    _mm256_packs_epi32(_mm256_srai_epi32(acc[2], kWeightBits),
                                                       _mm256_srai_epi32(acc[3], kWeightBits)));
    if (opaque) {
        v = _mm256_or_si256(v, _mm256_set1_epi32(int(0xFF000000u)));
    } else {
        __m256i alpha = _mm256_srli_epi32(v, 24);
        alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 8));
        alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        v = _mm256_min_epu8(v, alpha);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Adds the products of two terms (16-bit samples, or sums of two) and their weights.
QUILLOMAR_WIDE inline void addPair(__m256i* acc, __m256i lowA, __m256i lowB, __m256i highA,
                                   __m256i highB, __m256i weights) {
    acc[0] =
        _mm256_add_epi32(acc[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(lowA, lowB), weights));
    acc[1] =
        _mm256_add_epi32(acc[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(lowA, lowB), weights));
    acc[2] =
        _mm256_add_epi32(acc[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(highA, highB), weights));
    acc[3] =
        _mm256_add_epi32(acc[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(highA, highB), weights));
}

// Any window: rows two at a time. Returns the bytes done.
QUILLOMAR_WIDE int verticalRowWideAny(const uchar* const* rows, const std::int16_t* w, int taps,
                                      int bytes, uchar* out, bool opaque) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i acc[4];
        for (__m256i& a : acc)
            a = _mm256_set1_epi32(kRounding);
        for (int k = 0; k < taps; k += 2) {
            const bool pair = k + 1 < taps;
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i q =
                pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i)) : zero;
            addPair(acc, _mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(q, zero),
                    _mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(q, zero),
                    wideWeightPair(w[k], pair ? w[k + 1] : std::int16_t(0)));
        }
        storeWide(acc, out + i, opaque);
    }
    return i;
}

// An odd window whose weights pair up around its middle (a symmetric kernel inside the picture):
// the samples of each pair are added first and multiplied once, which gives the same products.
template <int Taps>
QUILLOMAR_WIDE int verticalRowWideSymmetric(const uchar* const* rows, const std::int16_t* w,
                                            int bytes, uchar* out, bool opaque) {
    constexpr int kTerms = Taps / 2 + 1; // the pairs, then the middle row
    const __m256i zero = _mm256_setzero_si256();
    __m256i weights[(kTerms + 1) / 2];
    for (int t = 0; t < kTerms; t += 2)
        weights[t / 2] = wideWeightPair(w[t], t + 1 < kTerms ? w[t + 1] : std::int16_t(0));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i low[kTerms + 1], high[kTerms + 1];
        for (int t = 0; t < kTerms; ++t) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + i));
            low[t] = _mm256_unpacklo_epi8(p, zero);
            high[t] = _mm256_unpackhi_epi8(p, zero);
            if (t < Taps / 2) {
                const __m256i q =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[Taps - 1 - t] + i));
                low[t] = _mm256_add_epi16(low[t], _mm256_unpacklo_epi8(q, zero));
                high[t] = _mm256_add_epi16(high[t], _mm256_unpackhi_epi8(q, zero));
            }
        }
        low[kTerms] = zero;
        high[kTerms] = zero;
        __m256i acc[4];
        for (__m256i& a : acc)
            a = _mm256_set1_epi32(kRounding);
        for (int t = 0; t < kTerms; t += 2)
            addPair(acc, low[t], low[t + 1], high[t], high[t + 1], weights[t / 2]);
        storeWide(acc, out + i, opaque);
    }
    return i;
}

bool symmetricWeights(const std::int16_t* w, int taps) {
    for (int k = 0; k < taps / 2; ++k)
        if (w[k] != w[taps - 1 - k])
            return false;
    return true;
}

// verticalRow's vector loop 32 bytes at a time, on processors that have the wide registers: the
// same sums of the same products in the same fixed point (every step stays within a 128-bit half
// as the narrow loop's does), so the bytes do not depend on the processor. Returns the bytes done.
int verticalRowWide(const uchar* const* rows, const std::int16_t* w, int taps, int bytes,
                    uchar* out, bool opaque) {
    if ((taps & 1) && symmetricWeights(w, taps)) {
        switch (taps) {
        case 3:
            return verticalRowWideSymmetric<3>(rows, w, bytes, out, opaque);
        case 5:
            return verticalRowWideSymmetric<5>(rows, w, bytes, out, opaque);
        case 7:
            return verticalRowWideSymmetric<7>(rows, w, bytes, out, opaque);
        case 9:
            return verticalRowWideSymmetric<9>(rows, w, bytes, out, opaque);
        case 11:
            return verticalRowWideSymmetric<11>(rows, w, bytes, out, opaque);
        case 13:
            return verticalRowWideSymmetric<13>(rows, w, bytes, out, opaque);
        default:
            break;
        }
    }
    return verticalRowWideAny(rows, w, taps, bytes, out, opaque);
}
#endif

void verticalRow(const uchar* const* rows, const std::int16_t* w, int taps, int bytes, uchar* out,
                 bool opaque) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
#ifdef QUILLOMAR_WIDE_ROWS
    if (wideRowsAvailable())
        i = verticalRowWide(rows, w, taps, bytes, out, opaque);
#endif
    for (; i + 16 <= bytes; i += 16) {
        __m128i acc[4];
        for (__m128i& a : acc)
            a = _mm_set1_epi32(kRounding);
        for (int k = 0; k < taps; k += 2) {
            const bool pair = k + 1 < taps;
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i q =
                pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
            const __m128i weights = weightPair(w[k], pair ? w[k + 1] : std::int16_t(0));
            const __m128i pl = _mm_unpacklo_epi8(p, zero);
            const __m128i ql = _mm_unpacklo_epi8(q, zero);
            const __m128i ph = _mm_unpackhi_epi8(p, zero);
            const __m128i qh = _mm_unpackhi_epi8(q, zero);
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(pl, ql), weights));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(pl, ql), weights));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(ph, qh), weights));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(ph, qh), weights));
        }
        for (__m128i& a : acc)
            a = _mm_srai_epi32(a, kWeightBits);
        const __m128i v =
            _mm_packus_epi16(_mm_packs_epi32(acc[0], acc[1]), _mm_packs_epi32(acc[2], acc[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), settleAlpha(v, opaque));
    }
    for (; i < bytes; i += 4) {
        const quint32 p = verticalPixel(rows, w, taps, i, opaque);
        std::memcpy(out + i, &p, 4);
    }
}

#else

void horizontalPixels(const quint32* in, quint32* out, const FilterTaps& taps, int begin, int end,
                      bool opaque) {
    for (int x = begin; x < end; ++x) {
        const auto* s = reinterpret_cast<const uchar*>(in + taps.first[x]);
        const std::int16_t* w = &taps.weights[std::size_t(x) * taps.stride];
        int sums[4] = {kRounding, kRounding, kRounding, kRounding};
        for (int k = 0; k < taps.width; ++k)
            for (int c = 0; c < 4; ++c)
                sums[c] += w[k] * s[4 * k + c];
        for (int& sum : sums)
            sum >>= kWeightBits;
        out[x] = pack(sums, opaque);
    }
}

void verticalRow(const uchar* const* rows, const std::int16_t* w, int taps, int bytes, uchar* out,
                 bool opaque) {
    for (int i = 0; i < bytes; i += 4) {
        const quint32 p = verticalPixel(rows, w, taps, i, opaque);
        std::memcpy(out + i, &p, 4);
    }
}

#endif

// The longest run of outputs whose windows step one sample at a time with the same weights (the
// inside of a convolution, away from the edges): there a row is filtered as the vertical pass
// filters, over shifted copies of the row, several pixels at a time.
struct UniformRun {
    int begin = 0;
    int end = 0;
};

UniformRun uniformRun(const FilterTaps& taps) {
    UniformRun best;
    int start = 0;
    const auto sameWeights = [&](int a, int b) {
        return std::equal(taps.weights.begin() + std::ptrdiff_t(a) * taps.stride,
                          taps.weights.begin() + std::ptrdiff_t(a + 1) * taps.stride,
                          taps.weights.begin() + std::ptrdiff_t(b) * taps.stride);
    };
    for (int x = 1; x <= taps.outputs; ++x) {
        if (x < taps.outputs && taps.first[x] == taps.first[x - 1] + 1 && sameWeights(x, x - 1))
            continue;
        if (x - start > best.end - best.begin)
            best = {start, x};
        start = x;
    }
    return best;
}

// One row of the horizontal pass: the uniform run as shifted rows, the rest pixel by pixel. Both
// add the same products in the same fixed point, so the bytes do not depend on the road.
void horizontalRow(const quint32* in, quint32* out, const FilterTaps& taps, const UniformRun& run,
                   std::vector<const uchar*>& shifted, bool opaque) {
    if (run.end - run.begin < 4) {
        horizontalPixels(in, out, taps, 0, taps.outputs, opaque);
        return;
    }
    horizontalPixels(in, out, taps, 0, run.begin, opaque);
    for (int k = 0; k < taps.width; ++k)
        shifted[k] = reinterpret_cast<const uchar*>(in + taps.first[run.begin] + k);
    verticalRow(shifted.data(), &taps.weights[std::size_t(run.begin) * taps.stride], taps.width,
                (run.end - run.begin) * 4, reinterpret_cast<uchar*>(out + run.begin), opaque);
    horizontalPixels(in, out, taps, run.end, taps.outputs, opaque);
}

} // namespace

void useNarrowRowsOnly(bool narrow) {
#ifdef QUILLOMAR_WIDE_ROWS
    gNarrowRowsOnly = narrow;
#else
    Q_UNUSED(narrow);
#endif
}

FilterTaps resampleTaps(int inputs, int outputs) {
    return resampleTaps(inputs, 0.0, double(inputs), outputs);
}

FilterTaps resampleTaps(int inputs, double first, double covered, int outputs) {
    const double scale = covered / outputs;
    const double stretch = std::max(1.0, scale);
    const double support = 2.0 * stretch;
    const int span = int(std::ceil(2.0 * support)) + 1;
    const auto centre = [&](int out) { return first + (out + 0.5) * scale; };
    return buildTaps(
        inputs, outputs, span, [&](int out) { return int(std::floor(centre(out) - support)); },
        [&](int out, int i) { return catmullRom((i + 0.5 - centre(out)) / stretch); });
}

FilterTaps convolutionTaps(int samples, const std::vector<double>& halfKernel) {
    const int radius = int(halfKernel.size()) - 1;
    return buildTaps(
        samples, samples, 2 * radius + 1, [&](int out) { return out - radius; },
        [&](int out, int i) { return halfKernel[std::size_t(std::abs(i - out))]; });
}

std::vector<double> gaussianHalfKernel(double sigma) {
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> half(radius + 1);
    for (int i = 0; i <= radius; ++i)
        half[i] = std::exp(-(i * i) / (2.0 * sigma * sigma));
    return half;
}

namespace {

// One band's rows [begin, end) of a separable filter's result: each made into lineFor(y) and
// handed to done(line, y). The horizontal pass's rows are made as the output rows reach them, in
// a ring that holds one vertical window: the windows only move down, so a row that leaves the
// window is never read again, and every source row is read before the result row y that stands
// below it is made. The rows stay in the cache between the passes, and no image-sized middle
// buffer is written and read back. A band starts by filling its window: it is not cut into
// slices, but stops itself when the work is cancelled.
template <typename LineFor, typename Done>
void filterBand(const uchar* in, qsizetype inStride, const FilterTaps& horizontal,
                const FilterTaps& vertical, const UniformRun& run, bool opaque, int begin, int end,
                LineFor lineFor, Done done) {
    const int width = horizontal.outputs;
    const int window = vertical.width;
    const qsizetype ringStride = qsizetype(width) * 4;
    std::vector<const uchar*> shifted(std::size_t(horizontal.width), nullptr);
    std::vector<quint32> ring(std::size_t(window) * std::size_t(width));
    const auto slot = [&](int row) {
        return reinterpret_cast<uchar*>(ring.data()) + (row % window) * ringStride;
    };
    std::vector<const uchar*> rows(std::size_t(window), nullptr);
    int nextRow = vertical.first[begin]; // rows below this are in the ring or done with
    for (int y = begin; y < end && !cancellation::requested(); ++y) {
        const int first = vertical.first[y];
        for (int row = std::max(nextRow, first); row < first + window; ++row)
            horizontalRow(reinterpret_cast<const quint32*>(in + row * inStride),
                          reinterpret_cast<quint32*>(slot(row)), horizontal, run, shifted, opaque);
        nextRow = std::max(nextRow, first + window);
        for (int k = 0; k < window; ++k)
            rows[k] = slot(first + k);
        uchar* line = lineFor(y);
        verticalRow(rows.data(), &vertical.weights[std::size_t(y) * vertical.stride], window,
                    width * 4, line, opaque);
        done(reinterpret_cast<QRgb*>(line), y);
    }
}

} // namespace

ImageResult applySeparable(const QImage& source, const FilterTaps& horizontal,
                           const FilterTaps& vertical, const FinishRow& finishRow) {
    const bool opaque = source.format() == QImage::Format_RGB32;
    ImageResult made = newImage(horizontal.outputs, vertical.outputs, source.format());
    if (!made.ok())
        return made;
    uchar* out = made.image.bits();
    const qsizetype outStride = made.image.bytesPerLine();
    const UniformRun run = uniformRun(horizontal);
    const qint64 costPerRow = qint64(horizontal.outputs) * (vertical.width + horizontal.width);
    const auto work = [&](int begin, int end) {
        filterBand(
            source.constBits(), source.bytesPerLine(), horizontal, vertical, run, opaque, begin,
            end, [&](int y) { return out + y * outStride; },
            [&](QRgb* line, int y) {
                if (finishRow)
                    finishRow(line, y);
            });
    };
    parallelBands(vertical.outputs, costPerRow, work, Stopping::ByTheWork);
    return made;
}

ImageResult applySeparableInPlace(QImage& image, const FilterTaps& horizontal,
                                  const FilterTaps& vertical, const FinishRow& finishRow) {
    const bool opaque = image.format() == QImage::Format_RGB32;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const std::size_t rowBytes = std::size_t(horizontal.outputs) * 4;
    // A band reads the source rows up to a window less one beyond its own, on either side; so
    // far into a band its result rows wait until every band is done, for the band beside it
    // may still read the rows they replace.
    const int reach = vertical.width - 1;
    std::mutex heldLock;
    std::vector<std::pair<int, std::vector<quint32>>> held;
    const UniformRun run = uniformRun(horizontal);
    const qint64 costPerRow = qint64(horizontal.outputs) * (vertical.width + horizontal.width);
    const auto work = [&](int begin, int end) {
        std::vector<quint32> line(std::size_t(horizontal.outputs));
        std::vector<std::pair<int, std::vector<quint32>>> waiting;
        filterBand(
            bits, stride, horizontal, vertical, run, opaque, begin, end,
            [&](int) { return reinterpret_cast<uchar*>(line.data()); },
            [&](QRgb* made, int y) {
                if (finishRow)
                    finishRow(made, y); // the image's row y still holds the source
                if (y < begin + reach || y >= end - reach)
                    waiting.emplace_back(y, line);
                else
                    std::memcpy(bits + y * stride, made, rowBytes);
            });
        const std::lock_guard lock(heldLock);
        for (auto& row : waiting)
            held.push_back(std::move(row));
    };
    parallelBands(vertical.outputs, costPerRow, work, Stopping::ByTheWork);
    for (const auto& [y, row] : held)
        std::memcpy(bits + y * stride, row.data(), rowBytes);
    return ImageResult::success(image);
}

namespace {

// Adds a source row of `bytes` bytes to the column sums (a plain, vectorisable add).
void addToColumns(const uchar* row, std::uint32_t* columns, int bytes) {
    for (int i = 0; i < bytes; ++i)
        columns[i] += row[i];
}

// One row of block averages from the column sums of its `rows` source rows: the column sums of
// each block added across.
void blockRow(const std::uint32_t* columns, int sourceWidth, int factorX, int rows, uchar* line) {
    const int width = (sourceWidth + factorX - 1) / factorX;
    for (int x = 0; x < width; ++x) {
        const int columnEnd = std::min(sourceWidth, (x + 1) * factorX);
        const std::uint32_t count = std::uint32_t(columnEnd - x * factorX) * std::uint32_t(rows);
        std::uint32_t sum[4] = {count / 2, count / 2, count / 2, count / 2};
        for (int sx = x * factorX; sx < columnEnd; ++sx)
            for (int c = 0; c < 4; ++c)
                sum[c] += columns[std::size_t(sx) * 4 + c];
        for (int c = 0; c < 4; ++c)
            line[x * 4 + c] = uchar(sum[c] / count);
    }
}

} // namespace

SeparableStream::SeparableStream(FilterTaps horizontal, FilterTaps vertical, bool opaque,
                                 RowSink sink)
    : m_horizontal(std::move(horizontal)), m_vertical(std::move(vertical)), m_opaque(opaque),
      m_sink(std::move(sink)), m_window(m_vertical.width),
      m_ring(std::size_t(m_window) * std::size_t(m_horizontal.outputs)),
      m_line(std::size_t(m_horizontal.outputs)), m_shifted(std::size_t(m_horizontal.width)),
      m_rows(std::size_t(m_window)) {
    const UniformRun run = uniformRun(m_horizontal);
    m_runBegin = run.begin;
    m_runEnd = run.end;
}

void SeparableStream::push(const QRgb* row) {
    const int width = m_horizontal.outputs;
    const int at = m_nextIn++;
    if (m_nextOut >= m_vertical.outputs || at < m_vertical.first[m_nextOut])
        return; // in no window still to come: windows only move down
    // As applySeparable: a ring of one vertical window, whose oldest row no window still to come
    // reads.
    const auto slot = [&](int r) { return m_ring.data() + std::size_t(r % m_window) * width; };
    horizontalRow(row, slot(at), m_horizontal, {m_runBegin, m_runEnd}, m_shifted, m_opaque);
    while (m_nextOut < m_vertical.outputs && m_vertical.first[m_nextOut] + m_window - 1 <= at) {
        const int first = m_vertical.first[m_nextOut];
        for (int k = 0; k < m_window; ++k)
            m_rows[std::size_t(k)] = reinterpret_cast<const uchar*>(slot(first + k));
        verticalRow(m_rows.data(), &m_vertical.weights[std::size_t(m_nextOut) * m_vertical.stride],
                    m_window, width * 4, reinterpret_cast<uchar*>(m_line.data()), m_opaque);
        m_sink(m_line.data(), m_nextOut);
        ++m_nextOut;
    }
}

ImageResult boxShrink(const QImage& source, int factorX, int factorY) {
    const int width = (source.width() + factorX - 1) / factorX;
    const int height = (source.height() + factorY - 1) / factorY;
    ImageResult made = newImage(width, height, source.format());
    if (!made.ok())
        return made;
    const uchar* in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar* out = made.image.bits();
    const qsizetype outStride = made.image.bytesPerLine();
    const int bytes = source.width() * 4;
    parallelBands(height, qint64(source.width()) * factorY, [&](int begin, int end) {
        // Each output row: the block's source rows summed down the columns first, then the
        // column sums of each block added across.
        std::vector<std::uint32_t> columns(static_cast<std::size_t>(bytes));
        for (int y = begin; y < end; ++y) {
            std::fill(columns.begin(), columns.end(), 0u);
            const int rowEnd = std::min(source.height(), (y + 1) * factorY);
            for (int sy = y * factorY; sy < rowEnd; ++sy)
                addToColumns(in + sy * inStride, columns.data(), bytes);
            blockRow(columns.data(), source.width(), factorX, rowEnd - y * factorY,
                     out + y * outStride);
        }
    });
    return made;
}

BoxShrinkStream::BoxShrinkStream(int sourceWidth, int sourceHeight, int factorX, int factorY,
                                 RowSink sink)
    : m_sourceWidth(sourceWidth), m_sourceHeight(sourceHeight), m_factorX(factorX),
      m_factorY(factorY), m_width((sourceWidth + factorX - 1) / factorX), m_sink(std::move(sink)),
      m_columns(std::size_t(sourceWidth) * 4, 0u), m_line(std::size_t(m_width)) {}

void BoxShrinkStream::push(const QRgb* row) {
    addToColumns(reinterpret_cast<const uchar*>(row), m_columns.data(), m_sourceWidth * 4);
    ++m_nextIn;
    const int rows = (m_nextIn - 1) % m_factorY + 1;
    if (rows < m_factorY && m_nextIn < m_sourceHeight)
        return;
    blockRow(m_columns.data(), m_sourceWidth, m_factorX, rows,
             reinterpret_cast<uchar*>(m_line.data()));
    std::fill(m_columns.begin(), m_columns.end(), 0u);
    m_sink(m_line.data(), (m_nextIn - 1) / m_factorY);
}

} // namespace imageops::detail
