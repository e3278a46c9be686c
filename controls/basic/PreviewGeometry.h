#pragma once
// Where a preview picture goes inside its container: fitting with scroll bars, and centring.
//
// Sizes are pixels of the container's inner area ("scale" size) and of the picture; all 32-bit,
// so a picture far larger than its pane still gets a valid place and scroll range. Halves of a
// difference round to the even neighbour (101 -> 50, 103 -> 52).
#include <QPoint>
#include <QRect>
#include <QSize>

namespace PreviewGeometry {

// The offset that centres `content` in `available`, or 0 when it does not fit.
int fncCenteredOffset(int available, int content);

// Fitting a viewer of size `shown` (the displayed image size) into a container's inner area.
struct FitLayout {
    QRect viewer;          // place and size of the viewer in the container's inner coordinates
    bool hEnabled = false; // the viewer is wider than the area
    bool vEnabled = false; // the viewer is taller than the area
    int hMaximum = 0;      // viewer width - area width (negative when it fits)
    int vMaximum = 0;      // viewer height - area height
};
FitLayout fncFitPreview(QSize area, QSize shown);

// Centring a picture box in its container: each axis is centred from the picture's outer size,
// unless the picture's inner size exceeds the container's inner size, which puts it at 0.
QPoint fncCenterPicture(QSize containerInner, QSize pictureInner, QSize pictureOuter);

// The viewer's top (left) for a scroll bar value: minus the value, or nothing when the value has
// no negation in 32 bits.
bool fncScrollOffset(int value, int& offset);

} // namespace PreviewGeometry
