#pragma once
// Checks of a window as drawn: captions that do not fit where they are shown, and pictures
// without a form for the screen's device pixel ratio. Each finding names the widget and what
// went wrong, so a failure reads as the fault.
#include <QStringList>

class QImage;
class QRect;
class QWidget;

namespace testsupport {

// Every visible button, check box, label, tab, status bar panel and list header under `root` whose
// caption is wider than the room its widget gives it by font metrics, or whose widget reaches past
// the right edge of a pane that contains it.
QStringList fncCutCaptions(const QWidget& root);

// Every visible picture under `root` (a label's pixmap, a picture button's picture, a button's
// icon) that has fewer device pixels than the screen's ratio asks for.
QStringList fncCoarsePictures(const QWidget& root);

// How many logical pixels of `area` are not one flat colour over their device pixels in a drawing
// of `scale` device pixels to each logical one: none where a drawing of one pixel per logical
// pixel was blown up.
int fncFinerThanLogicalPixels(const QImage& drawing, const QRect& area, int scale);

} // namespace testsupport
