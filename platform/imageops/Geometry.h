#pragma once
// Geometry: flip, rotate, resize, crop and canvas. Each returns a new image or the reason it
// cannot (see ImageResult.h); sizes are checked against the bounds before anything is allocated.
#include "ImageResult.h"
#include "SeparableFilter.h"

#include <QRect>
#include <QRectF>
#include <memory>

namespace imageops {

enum class FlipAxis { Horizontal = 0, Vertical = 1 }; // Horizontal mirrors left and right
enum class Resampling { Nearest, Smooth };

ImageResult flip(const QImage& image, FlipAxis axis);

// The same flip made of `image` itself, returning it: where the image holds its memory alone and
// is in the working format it is flipped where it lies, else it is replaced by flip's new image
// (a failure leaves it as it was).
ImageResult flipInPlace(QImage& image, FlipAxis axis);

// Mirrors left and right, top and bottom, or both (a half turn), into a new image or in place as
// flip and flipInPlace do.
ImageResult mirror(const QImage& image, bool horizontal, bool vertical);
ImageResult mirrorInPlace(QImage& image, bool horizontal, bool vertical);

// Turns the picture by degrees, counter-clockwise for positive angles (as text angles turn), about
// its centre. The result is the bounding box of the turned picture; the corners it uncovers take
// backColor. Multiples of 90 degrees move pixels exactly; other angles sample the source with
// bilinear interpolation (Smooth, edges blended into backColor) or take the nearest pixel.
ImageResult rotate(const QImage& image, double degrees, QRgb backColor, Resampling resampling);

// Resizes to exactly width x height. Smooth filters with a Catmull-Rom cubic whose support grows
// with the shrinking ratio (every source pixel contributes, no aliasing); Nearest repeats or
// drops pixels.
ImageResult resize(const QImage& image, int width, int height, Resampling resampling);

// The smooth resize of `resize` made as the source's rows come in, top to bottom, for a picture
// that is never whole in memory: the same pixels, each row of the result handed to the sink as
// soon as it is made. opaque: the rows are Format_RGB32, else Format_ARGB32_Premultiplied.
class ResizeStream {
  public:
    ResizeStream(QSize source, QSize target, bool opaque, detail::RowSink sink);
    void push(const QRgb* row);

  private:
    detail::RowSink m_sink; // the source's rows as they are, when the size stays
    std::unique_ptr<detail::SeparableStream> m_filter;
    std::unique_ptr<detail::BoxShrinkStream> m_shrink;
    int m_nextIn = 0;
};

// Resizes smoothly as resize does, the `covered` part of the picture (fractions of a pixel
// allowed) becoming the whole result: a JPEG decoded at a reduced scale rounds its sides up, so an
// edge row and column stand partly past the photo's edge.
ImageResult resizeCovered(const QImage& image, QRectF covered, int width, int height);

// Resizes both sides by percent (100 keeps the size), each side rounded with halves to even and
// at least one pixel.
ImageResult scalePercent(const QImage& image, double percent, Resampling resampling);

// Keeps the pixels from (x1, y1) up to, not including, (x2, y2); the two corners may come in
// either order. The part outside the image is dropped; a rectangle that misses the image fails.
ImageResult cropRect(const QImage& image, int x1, int y1, int x2, int y2);

// As cropRect, then paints everything outside the ellipse inscribed in the given rectangle with
// backColor (anti-aliased edge).
ImageResult cropEllipse(const QImage& image, int x1, int y1, int x2, int y2, QRgb backColor);

// Makes the image the area from (left, top) up to, not including, (right, bottom) in the current
// image's pixel coordinates: coordinates outside the image add canvas in backColor, inside it
// cut. SetCanvasRect(-20, -20, W + 20, H + 20) adds 20 pixels on every side. The corners may
// come in either order.
ImageResult canvas(const QImage& image, qint64 left, qint64 top, qint64 right, qint64 bottom,
                   QRgb backColor);

// The same canvas made of `image` itself, returning it. When the new area holds the whole image
// and the image owns large memory of its own (growImageMemory), that memory grows and the rows
// move down and right within it: the canvas costs one picture instead of two. Otherwise (a cut,
// a small or shared image, a format to convert) it is made as canvas makes it and replaces
// `image`; a failure leaves `image` as it was. An area equal to the image changes nothing.
ImageResult canvasInPlace(QImage& image, qint64 left, qint64 top, qint64 right, qint64 bottom,
                          QRgb backColor);

} // namespace imageops
