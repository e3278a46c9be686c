#pragma once
// Fitting, centring and scrolling of preview pictures inside their containers, and the colour
// buttons of the save dialogs. No state: every call works on the widgets it is given.
//
// Positions are in the container's inner area (its contentsRect), sizes in pixels. The image box
// is reached through a reader of its zoom mode and sizes, so any viewer widget can be fitted.
#include "modConvert.h"

#include <QSize>
#include <functional>
#include <utility>

class ImageBox;
class QAbstractButton;
class QScrollBar;
class QWidget;

namespace modResize {

// What fitting reads of the image box: best fit or actual size, the displayed size at the current
// zoom, and the image's own size.
struct PreviewSizes {
    bool autoZoom = false;
    QSize view;
    QSize image;
};
// Called once the viewer has been given `boxSize` (the container's outer size), so that a best-fit
// box reports its displayed size for the whole container.
using PreviewSizeReader = std::function<PreviewSizes(QSize boxSize)>;

// Centres `picture` in `container` on each axis where it fits, else puts it at 0 on that axis.
void subCenterPicture(QWidget* container, QWidget* picture);

// Sizes the viewer to the shown image, centres it where it is smaller than the container, enables
// each scroll bar only where it is larger and sets each bar's maximum to the overflow. The bars'
// values are kept (and clamped by their new ranges). A bar never gets a negative range: where the
// image fits, its range is 0..0 and it is disabled.
void subFitPreview(QWidget* container, QWidget* viewer, const PreviewSizeReader& sizes,
                   QScrollBar* hScroll, QScrollBar* vScroll);

// The same for the program's image box: the box takes the container's outer size as its own
// before its displayed size is read.
void subFitPreview(QWidget* container, QWidget* viewer, ImageBox& box, QScrollBar* hScroll,
                   QScrollBar* vScroll);

// Follow the scroll bars: the viewer's top (left) becomes minus the bar's value.
void subPreviewVScroll(QWidget* viewer, QScrollBar* vScroll);
void subPreviewHScroll(QWidget* viewer, QScrollBar* hScroll);

// The colour dialog: (chosen colour, cancelled). The program passes its dialog service's colour
// chooser; tests pass a scripted one.
using ColorChooser =
    std::function<std::pair<modConvert::OleColor, bool>(QWidget* owner, bool centreOnOwner)>;

// Asks for a colour centred on `owner`; a chosen direct colour becomes the button's background
// and the answer is true. Cancel, or a system colour, leaves the button as it was (false).
bool fncShowColorDialog(QWidget* owner, QAbstractButton* button, const ColorChooser& showColor);

} // namespace modResize
