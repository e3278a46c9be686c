#include "Geometry.h"
#include "Parallel.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Flips cost what a copy of the picture costs: whole rows move with memcpy, and a row is reversed
// four pixels at a time. An image that holds its memory alone is flipped where it lies, which
// spares the new picture's page faults as well.
namespace imageops {

using detail::parallelBands;

namespace {

#if defined(__SSE2__)
inline __m128i load4(const QRgb* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
inline void store4(QRgb* to, __m128i pixels) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixels);
}
inline __m128i reversed4(__m128i pixels) {
    return _mm_shuffle_epi32(pixels, _MM_SHUFFLE(0, 1, 2, 3));
}
#endif

// to[i] = from[count - 1 - i]; the two rows are distinct.
void reverseCopy(const QRgb* from, QRgb* to, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        store4(to + i, reversed4(load4(from + count - 4 - i)));
#endif
    for (; i < count; ++i)
        to[i] = from[count - 1 - i];
}

// Reverses one row where it lies.
void reverseInPlace(QRgb* row, int count) {
    int left = 0;
    int right = count; // one past the last pixel not yet swapped
#if defined(__SSE2__)
    for (; right - left >= 8; left += 4, right -= 4) {
        const __m128i head = load4(row + left);
        const __m128i tail = load4(row + right - 4);
        store4(row + left, reversed4(tail));
        store4(row + right - 4, reversed4(head));
    }
#endif
    std::reverse(row + left, row + right);
}

// Swaps two distinct rows, each reversed on the way: a half turn of the pair.
void swapReversed(QRgb* a, QRgb* b, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        const __m128i fromA = load4(a + i);
        store4(a + i, reversed4(load4(b + count - 4 - i)));
        store4(b + count - 4 - i, reversed4(fromA));
    }
#endif
    for (; i < count; ++i)
        std::swap(a[i], b[count - 1 - i]);
}

// Flips a 32-bit image that owns its memory, where it lies.
void flipInItsMemory(QImage& image, bool horizontal, bool vertical) {
    const int w = image.width();
    const int h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    if (!vertical) {
        parallelBands(h, w, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                reverseInPlace(row(y), w);
        });
        return;
    }
    parallelBands(h / 2, 2 * qint64(w), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            if (horizontal)
                swapReversed(row(y), row(h - 1 - y), w);
            else
                std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
        }
    });
    if (horizontal && h % 2 == 1)
        reverseInPlace(row(h / 2), w);
}

// Writes `source` flipped into `target`, a 32-bit image of the same size.
void flipInto(const QImage& source, QImage& target, bool horizontal, bool vertical) {
    const int w = source.width();
    const int h = source.height();
    const uchar* in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar* out = target.bits();
    const qsizetype outStride = target.bytesPerLine();
    parallelBands(h, w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto* from =
                reinterpret_cast<const QRgb*>(in + (vertical ? h - 1 - y : y) * inStride);
            auto* to = reinterpret_cast<QRgb*>(out + y * outStride);
            if (horizontal)
                reverseCopy(from, to, w);
            else
                std::memcpy(to, from, std::size_t(w) * sizeof(QRgb));
        }
    });
}

} // namespace

ImageResult mirror(const QImage& image, bool horizontal, bool vertical) {
    if (image.isNull())
        return noImage();
    const QImage source = toWorkingFormat(image);
    ImageResult made = newImage(source.width(), source.height(), source.format());
    if (!made.ok())
        return made;
    flipInto(source, made.image, horizontal, vertical);
    made.image.setDotsPerMeterX(source.dotsPerMeterX());
    made.image.setDotsPerMeterY(source.dotsPerMeterY());
    return made;
}

ImageResult mirrorInPlace(QImage& image, bool horizontal, bool vertical) {
    if (image.isNull())
        return noImage();
    if (image.isDetached() && image.format() == workingFormat(image)) {
        flipInItsMemory(image, horizontal, vertical);
        return ImageResult::success(image);
    }
    ImageResult made = mirror(image, horizontal, vertical);
    if (made.ok())
        image = made.image;
    return made;
}

ImageResult flip(const QImage& image, FlipAxis axis) {
    return mirror(image, axis == FlipAxis::Horizontal, axis == FlipAxis::Vertical);
}

ImageResult flipInPlace(QImage& image, FlipAxis axis) {
    return mirrorInPlace(image, axis == FlipAxis::Horizontal, axis == FlipAxis::Vertical);
}

} // namespace imageops
