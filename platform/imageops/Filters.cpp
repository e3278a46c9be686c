#include "Filters.h"

#include "Parallel.h"
#include "SeparableFilter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace imageops {

namespace {

constexpr int kMaxLevel = 10;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLOMAR_WIDE_UNSHARP 1

// (original - blurred) * strength + 128 as one multiply-add of 16-bit pairs, in 32 bits.
__attribute__((target("avx2"))) inline __m256i unsharpHalf(__m256i o, __m256i b, __m256i weights) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i d = _mm256_sub_epi16(o, b);
    const __m256i lo =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(d, one), weights), 8);
    const __m256i hi =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(d, one), weights), 8);
    return _mm256_add_epi16(o, _mm256_packs_epi32(lo, hi));
}

// unsharpBytes's loop 32 bytes at a time where the processor has the wide registers: the same
// arithmetic on every byte (each step within a 128-bit half). Returns the bytes done.
__attribute__((target("avx2"))) int unsharpBytesWide(const uchar* original, uchar* blurred,
                                                     int bytes, int strength) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights = _mm256_set1_epi32(int(quint32(quint16(strength)) | (128u << 16)));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(original + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blurred + i));
        const __m256i low =
            unsharpHalf(_mm256_unpacklo_epi8(o, zero), _mm256_unpacklo_epi8(b, zero), weights);
        const __m256i high =
            unsharpHalf(_mm256_unpackhi_epi8(o, zero), _mm256_unpackhi_epi8(b, zero), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blurred + i),
                            _mm256_packus_epi16(low, high));
    }
    return i;
}

bool wideUnsharpAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// Unsharp masking of one row of bytes: each moves away from its blurred value by
// strength / 256 of the difference, clamped to 0..255; the blurred row receives the result.
void unsharpBytes(const uchar* original, uchar* blurred, int bytes, int strength) {
    int i = 0;
#ifdef QUILLOMAR_WIDE_UNSHARP
    if (wideUnsharpAvailable())
        i = unsharpBytesWide(original, blurred, bytes, strength);
#endif
#if defined(__SSE2__)
    // (original - blurred) * strength + 128 as one multiply-add of 16-bit pairs, in 32 bits.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i weights = _mm_set1_epi32(int(quint32(quint16(strength)) | (128u << 16)));
    const auto half = [&](__m128i o, __m128i b) {
        const __m128i d = _mm_sub_epi16(o, b);
        const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, one), weights), 8);
        const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, one), weights), 8);
        return _mm_add_epi16(o, _mm_packs_epi32(lo, hi));
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(original + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blurred + i));
        const __m128i low = half(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = half(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blurred + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < bytes; ++i) {
        const int v = original[i] + (((original[i] - blurred[i]) * strength + 128) >> 8);
        blurred[i] = uchar(std::clamp(v, 0, 255));
    }
}

// The image blurred with a Gaussian of sigma; levels below 1 give an unchanged copy. finishRow,
// when given, works on each blurred row as soon as it is made.
ImageResult gaussian(const QImage& source, int level, double sigma,
                     const detail::FinishRow& finishRow = {}) {
    if (level < 1)
        return workingCopy(source);
    const std::vector<double> half = detail::gaussianHalfKernel(sigma);
    return detail::applySeparable(source, detail::convolutionTaps(source.width(), half),
                                  detail::convolutionTaps(source.height(), half), finishRow);
}

} // namespace

ImageResult blur(const QImage& image, int level) {
    if (image.isNull())
        return noImage();
    return gaussian(toWorkingFormat(image), level, 0.6 * std::min(level, kMaxLevel));
}

// Unsharp masking of a row as the blur makes it: each byte moves away from its blurred value by
// the amount (in 1/256 steps), read against the source's own row.
detail::FinishRow unsharpRows(const QImage& source, int level) {
    const int amount = 64 * std::min(level, kMaxLevel); // 0.25 x level
    const bool opaque = source.format() == QImage::Format_RGB32;
    const int width = source.width();
    return [&source, amount, opaque, width](QRgb* line, int y) {
        unsharpBytes(source.constScanLine(y), reinterpret_cast<uchar*>(line), width * 4, amount);
        if (opaque) {
            const int pixels = width; // a local: the stores below may alias a capture
            for (int x = 0; x < pixels; ++x)
                line[x] |= 0xFF000000u;
            return;
        }
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(line[x]);
            line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                            std::min(qBlue(line[x]), a), a);
        }
    };
}

ImageResult sharpen(const QImage& image, int level) {
    if (image.isNull())
        return noImage();
    const QImage source = toWorkingFormat(image);
    return gaussian(source, level, 1.0, unsharpRows(source, level));
}

ImageResult sharpenInPlace(QImage& image, int level) {
    if (image.isNull())
        return noImage();
    if (level < 1 || !image.isDetached() || image.format() != workingFormat(image)) {
        ImageResult made = sharpen(image, level);
        if (made.ok())
            image = made.image;
        return made;
    }
    const std::vector<double> half = detail::gaussianHalfKernel(1.0);
    return detail::applySeparableInPlace(image, detail::convolutionTaps(image.width(), half),
                                         detail::convolutionTaps(image.height(), half),
                                         unsharpRows(image, level));
}

} // namespace imageops
