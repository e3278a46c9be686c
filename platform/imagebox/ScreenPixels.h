#pragma once
// Between Qt's device-independent pixels and the screen's own on a scaled display (ratio screen
// pixels to one of Qt's, 2 or 1.5 for example).
//
// A pointer position arrives in Qt's pixels as the top-left corner of the screen pixel under the
// pointer; the picture pixel the user points at is the one that screen pixel shows, found from
// its centre. Rounding the position instead takes the next pixel on the right half of every
// picture pixel at a ratio of 2. Rectangles go to screen pixels edge by edge, so neighbouring
// rectangles share their edges and a picture drawn part by part has no seams.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace screenpixels {

// A widget's pointer position with the fraction of Qt's pixel that the window's delivery rounded
// away put back: on a scaled screen it is half a screen pixel or more, a whole picture pixel at
// a ratio of 2. `windowPosition` is the event's position in its window, which keeps it. A
// position that still has its fraction (no rounding was done) is returned as it is.
QPointF fncUnroundedPosition(QPointF position, QPointF windowPosition);

// The pixel of a picture drawn one of its pixels on each of Qt's whose area holds the screen
// pixel under the pointer at `position`.
QPoint fncPixelUnderPointer(QPointF position, double ratio);

// The screen pixels that show the rectangle given in Qt's pixels.
QRect fncScreenRect(const QRect& logical, double ratio);

// The screen pixels of a picture area of this size in Qt's pixels.
QSize fncScreenSize(QSize logical, double ratio);

} // namespace screenpixels
