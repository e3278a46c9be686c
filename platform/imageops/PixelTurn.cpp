#include "PixelTurn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pixelturn {

Turn Turn::upright(int orientation) {
    switch (orientation) {
    case 2: // mirrored
        return {-1, 0, 0, 1};
    case 3: // half round
        return {-1, 0, 0, -1};
    case 4: // flipped
        return {1, 0, 0, -1};
    case 5: // transposed
        return {0, 1, 1, 0};
    case 6: // a quarter clockwise to stand
        return {0, -1, 1, 0};
    case 7: // transverse
        return {0, -1, -1, 0};
    case 8: // a quarter counter-clockwise to stand
        return {0, 1, -1, 0};
    default:
        return {};
    }
}

Turn Turn::counterClockwise(int quarters) {
    switch (((quarters % 4) + 4) % 4) {
    case 1:
        return upright(8);
    case 2:
        return upright(3);
    case 3:
        return upright(6);
    default:
        return {};
    }
}

Turn Turn::then(Turn next) const {
    return {next.m_xx * m_xx + next.m_xy * m_yx, next.m_xx * m_xy + next.m_xy * m_yy,
            next.m_yx * m_xx + next.m_yy * m_yx, next.m_yx * m_xy + next.m_yy * m_yy};
}

QPoint Turn::place(QPoint at, QSize stored) const {
    // A coordinate taken once, as it is (1) or mirrored (-1), or not at all (0).
    const auto term = [](int factor, int value, int extent) {
        return factor == 0 ? 0 : factor > 0 ? value : extent - 1 - value;
    };
    const int w = stored.width(), h = stored.height();
    return {term(m_xx, at.x(), w) + term(m_xy, at.y(), h),
            term(m_yx, at.x(), w) + term(m_yy, at.y(), h)};
}

namespace {

#ifdef __SSE2__
// Sixteen rows at a time, the run each turned row gets is one cache line of pixels: four columns
// are turned at once in registers, and each run is written past the cache where it is aligned
// (the turned picture is far larger than the cache; reading its lines in before they are wholly
// overwritten would double the memory traffic). Returns the first column left to the caller.
constexpr int kRunPixels = 16;

template <typename RunStart>
int placeRuns(const uchar* rows, qsizetype rowStride, int width, bool rightToLeft,
              RunStart runStart) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i runs[4][4]; // [column i][quarter q]: pixels 4q .. 4q + 3 of column x + i's run
        for (int q = 0; q < 4; ++q) {
            __m128i r[4];
            for (int j = 0; j < 4; ++j)
                r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                    rows + (4 * q + j) * rowStride + qsizetype(x) * 4));
            // A 4 x 4 transpose: afterwards r[i] holds column x + i of rows 4q .. 4q + 3.
            const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
            const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
            const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
            const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
            const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                        _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
            for (int i = 0; i < 4; ++i)
                runs[i][q] = rightToLeft ? _mm_shuffle_epi32(columns[i], _MM_SHUFFLE(0, 1, 2, 3))
                                         : columns[i];
        }
        for (int i = 0; i < 4; ++i) {
            auto* to = reinterpret_cast<__m128i*>(runStart(x + i));
            const bool aligned = (reinterpret_cast<std::uintptr_t>(to) & 15) == 0;
            for (int q = 0; q < 4; ++q) {
                const __m128i run = runs[i][rightToLeft ? 3 - q : q];
                if (aligned)
                    _mm_stream_si128(to + q, run);
                else
                    _mm_storeu_si128(to + q, run);
            }
        }
    }
    _mm_sfence();
    return x;
}
#endif

} // namespace

void placeRows(const uchar* rows, qsizetype rowStride, int firstRow, int count, QSize stored,
               Turn turn, uchar* target, qsizetype targetStride) {
    const int w = stored.width();
    const auto sourceRow = [&](int k) {
        return reinterpret_cast<const quint32*>(rows + k * rowStride);
    };
    const auto targetRow = [&](int y) {
        return reinterpret_cast<quint32*>(target + y * targetStride);
    };
    if (!turn.swapsSides()) {
        // A stored row stays a row, forwards or backwards.
        const bool backwards = turn.place(QPoint(0, 0), stored).x() != 0;
        for (int k = 0; k < count; ++k) {
            const quint32* from = sourceRow(k);
            quint32* to = targetRow(turn.place(QPoint(0, firstRow + k), stored).y());
            if (backwards)
                std::reverse_copy(from, from + w, to);
            else if (to != from)
                std::memcpy(to, from, std::size_t(w) * 4);
        }
        return;
    }
    // A stored row becomes a column. Each stored column x lands in one turned row, the `count`
    // rows side by side in it (left to right or right to left): the few rows handed in at a
    // time stay in the cache while every turned row gets one short run of pixels.
    const QPoint first = turn.place(QPoint(0, firstRow), stored);
    const QPoint last = turn.place(QPoint(0, firstRow + count - 1), stored);
    const bool rightToLeft = last.x() < first.x();
    const int leftColumn = std::min(first.x(), last.x());
    const bool bottomUp = turn.place(QPoint(1, firstRow), stored).y() < first.y();
    int x = 0;
#ifdef __SSE2__
    if (count == kRunPixels)
        x = placeRuns(rows, rowStride, w, rightToLeft, [&](int column) {
            return targetRow(bottomUp ? first.y() - column : first.y() + column) + leftColumn;
        });
#endif
    for (; x < w; ++x) {
        quint32* to = targetRow(bottomUp ? first.y() - x : first.y() + x) + leftColumn;
        if (rightToLeft)
            for (int k = 0; k < count; ++k)
                to[count - 1 - k] = sourceRow(k)[x];
        else
            for (int k = 0; k < count; ++k)
                to[k] = sourceRow(k)[x];
    }
}

} // namespace pixelturn
