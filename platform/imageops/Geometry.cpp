#include "Geometry.h"

#include "Parallel.h"
#include "PixelMemory.h"
#include "SeparableFilter.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace imageops {

using detail::parallelBands;

namespace {

// Blends four pixels with 8-bit fractions fx, fy (0..256).
inline QRgb bilinear(QRgb p00, QRgb p10, QRgb p01, QRgb p11, int fx, int fy) {
    const auto lerp = [](QRgb a, QRgb b, int f) {
        // Two channels at a time in 16-bit lanes.
        const quint64 rb = (a & 0x00FF00FFu) * quint64(256 - f) + (b & 0x00FF00FFu) * quint64(f);
        const quint64 ag =
            ((a >> 8) & 0x00FF00FFu) * quint64(256 - f) + ((b >> 8) & 0x00FF00FFu) * quint64(f);
        return QRgb(((rb >> 8) & 0x00FF00FFu) | (ag & 0xFF00FF00u));
    };
    return lerp(lerp(p00, p10, fx), lerp(p01, p11, fx), fy);
}

// A quarter turn counter-clockwise (clockwise = false: clockwise) into a new image, in square
// tiles so that the rows read and the rows written both stay in the cache, bands of the new
// image's rows spread over the cores.
ImageResult quarterTurn(const QImage& source, bool counterClockwise) {
    const int w = source.width();
    const int h = source.height();
    ImageResult made = newImage(h, w, source.format());
    if (!made.ok())
        return made;
    const uchar* in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar* out = made.image.bits();
    const qsizetype outStride = made.image.bytesPerLine();
    constexpr int kTile = 64;
    parallelBands(w, h, [&](int begin, int end) {
        for (int y0 = begin; y0 < end; y0 += kTile) {
            const int y1 = std::min(end, y0 + kTile);
            for (int x0 = 0; x0 < h; x0 += kTile) {
                const int x1 = std::min(h, x0 + kTile);
                for (int y = y0; y < y1; ++y) {
                    // Row y of the new image is a column of the source, read top down
                    // (counter-clockwise) or bottom up (clockwise).
                    auto* line = reinterpret_cast<QRgb*>(out + y * outStride);
                    const int column = counterClockwise ? w - 1 - y : y;
                    for (int x = x0; x < x1; ++x) {
                        const int row = counterClockwise ? x : h - 1 - x;
                        line[x] = reinterpret_cast<const QRgb*>(in + row * inStride)[column];
                    }
                }
            }
        }
    });
    return made;
}

ImageResult rotateQuarterTurns(const QImage& image, int quarters) {
    switch (quarters) {
    case 0:
        return ImageResult::success(image); // no turn: nothing to change or copy
    case 2:
        return mirror(image, true, true);
    default:
        return quarterTurn(image, quarters == 1);
    }
}

// A canvas' area, the corners in either order: its top-left corner, width and height.
struct CanvasArea {
    qint64 x, y, width, height;
};

CanvasArea canvasArea(qint64 left, qint64 top, qint64 right, qint64 bottom) {
    const qint64 x = std::min(left, right);
    const qint64 y = std::min(top, bottom);
    return {x, y, std::max(left, right) - x, std::max(top, bottom) - y};
}

// Lays the old picture, whose rows lie packed at the start of the grown image's memory (width x
// height at the old row length), out at (left, top) in the grown image and fills the rest with
// back. Each row's new place starts at or after its old one, so moving the rows from the last to
// the first never overwrites a row that has yet to move.
void spreadRows(QImage& grown, int width, int height, int left, int top, QRgb back) {
    uchar* bits = grown.bits();
    const qsizetype stride = grown.bytesPerLine();
    const qsizetype oldStride = qsizetype(width) * 4;
    const auto fill = [](uchar* from, qsizetype pixels, QRgb color) {
        std::fill_n(reinterpret_cast<QRgb*>(from), pixels, color);
    };
    for (int y = height - 1; y >= 0; --y) {
        uchar* line = bits + (y + top) * stride;
        std::memmove(line + qsizetype(left) * 4, bits + y * oldStride, std::size_t(oldStride));
        fill(line, left, back);
        fill(line + qsizetype(left + width) * 4, grown.width() - left - width, back);
    }
    for (int y = 0; y < top; ++y)
        fill(bits + y * stride, grown.width(), back);
    for (int y = top + height; y < grown.height(); ++y)
        fill(bits + y * stride, grown.width(), back);
}

} // namespace

ImageResult rotate(const QImage& image, double degrees, QRgb backColor, Resampling resampling) {
    if (image.isNull())
        return noImage();
    if (!std::isfinite(degrees))
        return ImageResult::failure(OpError::InvalidArgument,
                                    QStringLiteral("The rotation angle is not a number."));
    const QImage source = toWorkingFormat(image);
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0)
        turns += 360.0;
    const double quarters = turns / 90.0;
    if (std::abs(quarters - std::round(quarters)) < 1e-9)
        return rotateQuarterTurns(source, int(std::round(quarters)) % 4);

    const double radians = turns * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const int w = source.width();
    const int h = source.height();
    const auto side = [](double extent) { return qint64(std::ceil(extent - 1e-6)); };
    const qint64 nw = std::max<qint64>(1, side(std::abs(w * c) + std::abs(h * s)));
    const qint64 nh = std::max<qint64>(1, side(std::abs(w * s) + std::abs(h * c)));
    ImageResult made = newImage(nw, nh, source.format());
    if (!made.ok())
        return made;
    QImage& result = made.image;
    const QRgb back = pixelFor(backColor, source.format());
    const uchar* in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar* out = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const bool smooth = resampling == Resampling::Smooth;
    const auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return back;
        return reinterpret_cast<const QRgb*>(in + y * inStride)[x];
    };

    // Each destination pixel centre is turned back into the source: (u, v) = R(-angle) (dx, dy),
    // stepped along the row in 16.16 fixed point.
    constexpr double kOne = 65536.0;
    const qint64 stepU = std::llround(c * kOne);
    const qint64 stepV = std::llround(s * kOne);
    // The output is walked in tiles so that the slanted run of source pixels each tile reads
    // stays in the cache; row by row, every few pixels would land on a new page.
    constexpr int kTile = 64;
    const int tileRows = int((nh + kTile - 1) / kTile);
    parallelBands(tileRows, nw * kTile * (smooth ? 8 : 2), [&](int begin, int end) {
        for (int tileY = begin; tileY < end; ++tileY) {
            const int rowEnd = int(std::min<qint64>(nh, qint64(tileY + 1) * kTile));
            for (int tileX = 0; tileX < nw; tileX += kTile) {
                const int columnEnd = int(std::min<qint64>(nw, tileX + kTile));
                for (int y = tileY * kTile; y < rowEnd; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(out + y * outStride);
                    const double dx0 = tileX + 0.5 - nw / 2.0;
                    const double dy = y + 0.5 - nh / 2.0;
                    // Nearest sampling rounds: shifted by half a pixel once, not per pixel.
                    const double half = smooth ? 0.0 : 0.5;
                    qint64 u = std::llround((dx0 * c - dy * s + w / 2.0 - 0.5 + half) * kOne);
                    qint64 v = std::llround((dx0 * s + dy * c + h / 2.0 - 0.5 + half) * kOne);
                    for (int x = tileX; x < columnEnd; ++x, u += stepU, v += stepV) {
                        const int ix = int(u >> 16);
                        const int iy = int(v >> 16);
                        if (!smooth) {
                            line[x] = at(ix, iy);
                            continue;
                        }
                        const int fx = int((u >> 8) & 0xFF);
                        const int fy = int((v >> 8) & 0xFF);
                        if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
                            const auto* r0 = reinterpret_cast<const QRgb*>(in + iy * inStride) + ix;
                            const auto* r1 =
                                reinterpret_cast<const QRgb*>(in + (iy + 1) * inStride) + ix;
                            line[x] = bilinear(r0[0], r0[1], r1[0], r1[1], fx, fy);
                        } else {
                            line[x] = bilinear(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1),
                                               at(ix + 1, iy + 1), fx, fy);
                        }
                    }
                }
            }
        }
    });
    return made;
}

namespace {

// Large reductions average whole blocks first and leave the cubic a ratio of 2 to 4.
std::pair<int, int> blockFactors(QSize source, QSize target) {
    return {std::max(1, source.width() / target.width() / 2),
            std::max(1, source.height() / target.height() / 2)};
}

} // namespace

ImageResult resize(const QImage& image, int width, int height, Resampling resampling) {
    if (image.isNull())
        return noImage();
    if (!checkImageSize(width, height).isEmpty())
        return sizeRefused(width, height);
    const QImage source = toWorkingFormat(image);
    if (width == source.width() && height == source.height())
        return ImageResult::success(source.copy());
    if (resampling == Resampling::Smooth) {
        const auto [factorX, factorY] = blockFactors(source.size(), QSize(width, height));
        if (factorX == 1 && factorY == 1)
            return detail::applySeparable(source, detail::resampleTaps(source.width(), width),
                                          detail::resampleTaps(source.height(), height));
        const ImageResult shrunk = detail::boxShrink(source, factorX, factorY);
        if (!shrunk.ok())
            return shrunk;
        return detail::applySeparable(shrunk.image,
                                      detail::resampleTaps(shrunk.image.width(), width),
                                      detail::resampleTaps(shrunk.image.height(), height));
    }
    ImageResult made = newImage(width, height, source.format());
    if (!made.ok())
        return made;
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int((qint64(2 * x + 1) * source.width()) / (2 * qint64(width)));
    const uchar* in = source.constBits();
    uchar* out = made.image.bits();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = made.image.bytesPerLine();
    parallelBands(height, width, [&](int begin, int end) {
        const int pixels = width; // a local: the stores below may alias a capture
        for (int y = begin; y < end; ++y) {
            const int sy = int((qint64(2 * y + 1) * source.height()) / (2 * qint64(height)));
            const auto* from = reinterpret_cast<const QRgb*>(in + sy * inStride);
            auto* to = reinterpret_cast<QRgb*>(out + y * outStride);
            for (int x = 0; x < pixels; ++x)
                to[x] = from[columns[x]];
        }
    });
    return made;
}

ResizeStream::ResizeStream(QSize source, QSize target, bool opaque, detail::RowSink sink) {
    if (source == target) {
        m_sink = std::move(sink);
        return;
    }
    const auto [factorX, factorY] = blockFactors(source, target);
    QSize filtered = source;
    if (factorX > 1 || factorY > 1)
        filtered = QSize((source.width() + factorX - 1) / factorX,
                         (source.height() + factorY - 1) / factorY);
    m_filter = std::make_unique<detail::SeparableStream>(
        detail::resampleTaps(filtered.width(), target.width()),
        detail::resampleTaps(filtered.height(), target.height()), opaque, std::move(sink));
    if (filtered != source)
        m_shrink = std::make_unique<detail::BoxShrinkStream>(
            source.width(), source.height(), factorX, factorY,
            [this](const QRgb* line, int) { m_filter->push(line); });
}

void ResizeStream::push(const QRgb* row) {
    if (m_sink)
        m_sink(row, m_nextIn++);
    else if (m_shrink)
        m_shrink->push(row);
    else
        m_filter->push(row);
}

ImageResult resizeCovered(const QImage& image, QRectF covered, int width, int height) {
    if (image.isNull())
        return noImage();
    if (!checkImageSize(width, height).isEmpty())
        return sizeRefused(width, height);
    const QImage source = toWorkingFormat(image);
    return detail::applySeparable(
        source, detail::resampleTaps(source.width(), covered.x(), covered.width(), width),
        detail::resampleTaps(source.height(), covered.y(), covered.height(), height));
}

ImageResult scalePercent(const QImage& image, double percent, Resampling resampling) {
    if (image.isNull())
        return noImage();
    if (!std::isfinite(percent) || percent <= 0.0)
        return ImageResult::failure(OpError::InvalidArgument,
                                    QStringLiteral("The scale must be more than 0 percent."));
    const auto side = [&](int extent) {
        return std::max<double>(1.0, std::nearbyint(extent * percent / 100.0)); // halves to even
    };
    const double width = side(image.width());
    const double height = side(image.height());
    if (width > kMaxSide || height > kMaxSide)
        return sizeRefused(qint64(std::min(width, 1e12)), qint64(std::min(height, 1e12)));
    return resize(image, int(width), int(height), resampling);
}

ImageResult cropRect(const QImage& image, int x1, int y1, int x2, int y2) {
    if (image.isNull())
        return noImage();
    const QRect wanted = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                               QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    const QRect kept = wanted.intersected(image.rect());
    if (kept.isEmpty())
        return ImageResult::failure(
            OpError::InvalidArgument,
            QStringLiteral(
                "The crop area (%1, %2) to (%3, %4) leaves nothing of the %5 x %6 image.")
                .arg(x1)
                .arg(y1)
                .arg(x2)
                .arg(y2)
                .arg(image.width())
                .arg(image.height()));
    return ImageResult::success(toWorkingFormat(image).copy(kept));
}

ImageResult cropEllipse(const QImage& image, int x1, int y1, int x2, int y2, QRgb backColor) {
    ImageResult made = cropRect(image, x1, y1, x2, y2);
    if (!made.ok())
        return made;
    QImage& result = made.image;
    const QRgb back = pixelFor(backColor, result.format());
    // Ellipse of the asked rectangle, in the cropped image's coordinates.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const double a = (std::max(x1, x2) - left) / 2.0;
    const double b = (std::max(y1, y2) - top) / 2.0;
    const double cx = left + a - std::max(0, left);
    const double cy = top + b - std::max(0, top);
    const double scale = std::min(a, b);
    detail::forEachRow(result, 4, [&](QRgb* line, int y) {
        const double dy = (y + 0.5 - cy) / b;
        for (int x = 0; x < result.width(); ++x) {
            const double dx = (x + 0.5 - cx) / a;
            // Approximate distance outside the ellipse, in pixels; a one-pixel soft edge.
            const double outside = (std::sqrt(dx * dx + dy * dy) - 1.0) * scale;
            if (outside <= -0.5)
                continue;
            const int cover = outside >= 0.5 ? 256 : int((outside + 0.5) * 256.0);
            line[x] = bilinear(line[x], back, line[x], back, cover, 0);
        }
    });
    return made;
}

ImageResult canvas(const QImage& image, qint64 left, qint64 top, qint64 right, qint64 bottom,
                   QRgb backColor) {
    if (image.isNull())
        return noImage();
    const auto [x1, y1, width, height] = canvasArea(left, top, right, bottom);
    const QImage source = toWorkingFormat(image);
    ImageResult made = newImage(width, height, source.format());
    if (!made.ok())
        return made;
    QImage& result = made.image;
    result.fill(pixelFor(backColor, source.format()));
    // The source rows and columns that land inside the new area.
    const qint64 fromX = std::max<qint64>(0, x1);
    const qint64 toX = std::min<qint64>(source.width(), x1 + width);
    const qint64 fromY = std::max<qint64>(0, y1);
    const qint64 toY = std::min<qint64>(source.height(), y1 + height);
    if (fromX < toX) {
        for (qint64 y = fromY; y < toY; ++y)
            std::memcpy(result.scanLine(int(y - y1)) + (fromX - x1) * 4,
                        source.constScanLine(int(y)) + fromX * 4, std::size_t(toX - fromX) * 4);
    }
    return made;
}

ImageResult canvasInPlace(QImage& image, qint64 left, qint64 top, qint64 right, qint64 bottom,
                          QRgb backColor) {
    if (image.isNull())
        return noImage();
    const auto [x1, y1, width, height] = canvasArea(left, top, right, bottom);
    const int w = image.width();
    const int h = image.height();
    const bool holdsImage = x1 <= 0 && y1 <= 0 && x1 + width >= w && y1 + height >= h;
    if (holdsImage && image.format() == workingFormat(image)) {
        if (width == w && height == h)
            return ImageResult::success(image);
        if (!checkImageSize(width, height).isEmpty())
            return sizeRefused(width, height);
        if (growImageMemory(image, int(width), int(height))) {
            spreadRows(image, w, h, int(-x1), int(-y1), pixelFor(backColor, image.format()));
            return ImageResult::success(image);
        }
    }
    ImageResult made = canvas(image, left, top, right, bottom, backColor);
    if (made.ok())
        image = made.image;
    return made;
}

} // namespace imageops
