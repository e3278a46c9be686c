#pragma once
// A message box's text made to fit the screen.
//
// A message may list a line for every photo of a batch: the box shows the first lines that fit
// its share of the screen and "... and N more", and the whole text goes into the box's details
// part, where it can be read to the end and copied. A name too long for a line (a path, a file
// name) wraps instead of running past the box's edge.
#include <QFontMetrics>
#include <QString>

namespace messagefit {

struct FittedText {
    QString shown;   // what the box's label shows
    QString details; // the whole text, when the label shows only part of it; else empty
};

// `text` laid out in lines `width` pixels wide in `metrics`, cut to its first lines that fit
// within `height` pixels.
FittedText fncFitText(const QString& text, const QFontMetrics& metrics, int width, int height);

// The text with invisible break points inside runs of characters too long for a line of about
// `width` pixels that give no place to break (after a "/" or a "\" is one), so that it wraps.
QString fncBreakable(const QString& text, const QFontMetrics& metrics, int width);

} // namespace messagefit
