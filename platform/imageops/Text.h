#pragma once
// Text: measuring and drawing one line of text into the image.
//
// Font sizes are points at 96 dots per inch, whatever resolution the image file states, so the
// same task draws the same pixel size on every photo. A size of 0 or less takes the default size.
// Needs a running QGuiApplication (fonts).
#include "ImageResult.h"

#include <QPoint>
#include <QSize>

namespace imageops {

inline constexpr double kDefaultTextPointSize = 10.0;

enum class TextLayout {
    Left = 0,
    Centre = 1,
    Right = 2
}; // where the drawing point lies on the text

struct TextStyle {
    QString fontName;
    double pointSize = kDefaultTextPointSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = 0xFF000000u;
    QRgb backColor = 0xFFFFFFFFu;
    bool transparent = true; // no background box
    bool antiAlias = true;
    double angle = 0.0; // degrees, counter-clockwise; -90 runs the text from top to bottom
    TextLayout layout = TextLayout::Left;
};

// Width (advance) and height (ascent plus descent) of the text's box in the style's font.
QSize textSize(const QString& text, const TextStyle& style);

// Draws the text. Unturned, the box's top edge lies at at.y() and at.x() is its left end, centre
// or right end by style.layout; the box then turns by style.angle about at. With a background,
// the box is filled with backColor first.
ImageResult drawText(const QImage& image, QPoint at, const QString& text, const TextStyle& style);
// The same drawn into `image` itself (see makeOwnWorkingImage), returning it: a label on a photo
// held by one owner costs the label, not a copy of the photo.
ImageResult drawTextInPlace(QImage& image, QPoint at, const QString& text, const TextStyle& style);

} // namespace imageops
