/*
 * Turns presses, moves and releases over the preview into outcomes for the window. In rectangle
 * mode each event goes through a RectSelection; in eyedropper mode the point is read as an image
 * pixel. Three pieces of state carry across calls: the mouse mode, whether crop by mouse is armed,
 * and the region taken from the last finished drag. subArmCrop must run before the press for the
 * drag to draw. The release of an armed drag disarms it and reports cropDragEnded. Regions come
 * from fncRegionBetween, which orders the selection's corners, clamps them to the displayed
 * picture and notes the fitted size when the preview is scaled.
 */
#include "PreviewMouseTools.h"

#include "ImageBox.h"
#include "modProcessTasks.h"

#include <algorithm>

// True only with AutoZoom on and a view size differing from the image size on either side. An
// AutoZoom view that happens to match the image counts as unscaled.
bool fncPreviewScaled(const ImageBox& box) {
    return box.AutoZoom() &&
           (box.ViewWidth() != box.ImageWidth() || box.ViewHeight() != box.ImageHeight());
}

// Each axis is converted on its own; if either conversion yields nothing, no pixel is returned.
std::optional<QPoint> fncImagePixelAt(const ImageBox& box, QPoint shown) {
    const auto x = modProcessTasks::fncMouseToImageX(box, shown.x());
    const auto y = modProcessTasks::fncMouseToImageY(box, shown.y());
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

QString fncCropPointCaption(QPoint at) {
    return QStringLiteral("X : %1 ; Y : %2").arg(at.x()).arg(at.y());
}

std::optional<MouseCropRegion> fncRegionBetween(const ImageBox& box, QPoint a, QPoint b) {
    // The corners are put in order before anything converts them, so a drag up or to the left
    // crops what it enclosed; a drag past the picture's edge stops at the edge.
    const auto clampX = [&box](int x) { return std::clamp(x, 0, box.ViewWidth()); };
    const auto clampY = [&box](int y) { return std::clamp(y, 0, box.ViewHeight()); };
    // Worked example: a=(50,80), b=(10,200) on a 100x150 view gives left 10, top 80, right 50, and
    // bottom clamped from 200 to 150.
    MouseCropRegion region{clampX(std::min(a.x(), b.x())),
                           clampY(std::min(a.y(), b.y())),
                           clampX(std::max(a.x(), b.x())),
                           clampY(std::max(a.y(), b.y())),
                           {}};
    // A click without a drag gives equal corners. So does a drag wholly beyond one edge, since
    // both ends clamp to the same value (e.g. x of -5 and -30 both become 0). Either way no region
    // results.
    if (region.left >= region.right || region.top >= region.bottom)
        return std::nullopt;
    // An unscaled region stays without `fitted`, because its displayed pixels are the image's
    // pixels.
    if (fncPreviewScaled(box))
        region.fitted = FittedPreview{QSize(box.BoxWidth(), box.BoxHeight()),
                                      QSize(box.ViewWidth(), box.ViewHeight())};
    return region;
}

PreviewMouseTools::PreviewMouseTools(ImageBox& box) : mBox(box), mSelection(box) {}

// The mode is set last because subClearSelection resets it to None. The old region is dropped so
// that a drag that yields nothing does not leave the previous crop behind.
void PreviewMouseTools::subArmCrop() {
    subClearSelection();
    mBox.EndSelect();
    mRegion.reset();
    mCropMouseArmed = true;
    mSelection.subStartSelecting();
    mMouseMode = MouseMode::RectSelect;
}

// Only a selection still Armed, with nothing drawn yet, is given up; a drawn one keeps RectSelect
// mode so its handles still work.
void PreviewMouseTools::subDisarmCrop() {
    mCropMouseArmed = false;
    mBox.EndSelect();
    if (mSelection.state() == RectSelection::State::Armed)
        subClearSelection();
}

// Switching off while another tool is active leaves that tool's mode untouched.
void PreviewMouseTools::subSetEyedropper(bool on) {
    if (on) {
        subClearSelection();
        mMouseMode = MouseMode::PickBackColor;
    } else if (mMouseMode == MouseMode::PickBackColor) {
        mMouseMode = MouseMode::None;
    }
}

void PreviewMouseTools::subClearSelection() {
    mSelection.subClearSelection();
    mMouseMode = MouseMode::None;
}

// Unlike subDisarmCrop, this clears the selection whatever its state and also forgets the region.
void PreviewMouseTools::subReset() {
    subClearSelection();
    mBox.EndSelect();
    mCropMouseArmed = false;
    mRegion.reset();
}

// A colour is given only in eyedropper mode with the selection Idle, so a press or move during a
// selection drag picks nothing.
std::optional<modConvert::OleColor> PreviewMouseTools::fncPickColour(QPoint at) const {
    if (mMouseMode != MouseMode::PickBackColor || mSelection.state() != RectSelection::State::Idle)
        return std::nullopt;
    const std::optional<QPoint> pixel = fncImagePixelAt(mBox, at);
    if (!pixel)
        return std::nullopt;
    return mBox.PixelColor(pixel->x(), pixel->y());
}

PreviewMouseTools::Outcome PreviewMouseTools::fncMouseDown(QPoint at) {
    Outcome outcome;
    // A press on the drawn rectangle that starts a move asks for the four-way pointer at once,
    // before any move event arrives.
    if (mMouseMode == MouseMode::RectSelect) {
        mSelection.subMouseDown(at.x(), at.y());
        if (mSelection.state() == RectSelection::State::Moving)
            outcome.pointer = RectSelection::Pointer::SizeAll;
    }
    outcome.colour = fncPickColour(at);
    // At the press the drag has no extent yet, so both labels show the same point.
    if (mCropMouseArmed)
        outcome.startCaption = outcome.endCaption = fncCropPointCaption(at);
    return outcome;
}

void PreviewMouseTools::subCaptionCorners(Outcome& outcome) const {
    outcome.startCaption = fncCropPointCaption(mSelection.startCorner());
    outcome.endCaption = fncCropPointCaption(mSelection.endCorner());
}

namespace {

bool fncHandleDrag(RectSelection::State state) {
    return state == RectSelection::State::Resizing || state == RectSelection::State::Moving;
}

} // namespace

PreviewMouseTools::Outcome PreviewMouseTools::fncMouseMove(QPoint at) {
    Outcome outcome;
    if (mMouseMode == MouseMode::RectSelect) {
        // The selection decides the pointer shape for every move in rectangle mode, including
        // hovering over handles.
        outcome.pointer = mSelection.fncMouseMove(at.x(), at.y());
        // A handle or the whole rectangle dragged after the first drag: the labels follow it.
        if (!mCropMouseArmed && fncHandleDrag(mSelection.state()))
            subCaptionCorners(outcome);
    }
    outcome.colour = fncPickColour(at);
    // During an armed drag only the end label follows the mouse; the start label keeps the press
    // point.
    if (mCropMouseArmed)
        outcome.endCaption = fncCropPointCaption(at);
    return outcome;
}

PreviewMouseTools::Outcome PreviewMouseTools::fncMouseUp(QPoint at) {
    Outcome outcome;
    if (mMouseMode == MouseMode::RectSelect) {
        // The state is read before subMouseUp because the release changes it. A release that
        // neither drew nor dragged a handle keeps the previous region.
        const RectSelection::State before = mSelection.state();
        mSelection.subMouseUp();
        if (before == RectSelection::State::Drawing || fncHandleDrag(before))
            subTakeSelection();
        if (!mCropMouseArmed && fncHandleDrag(before))
            subCaptionCorners(outcome);
    }
    // The armed crop ends with its first release: later drags on the same rectangle are handle
    // drags, labelled from the corners instead.
    if (mCropMouseArmed) {
        outcome.endCaption = fncCropPointCaption(at);
        mCropMouseArmed = false;
        outcome.cropDragEnded = true;
    }
    return outcome;
}

void PreviewMouseTools::subTakeSelection() {
    // This replaces the region even with nullopt, so a rectangle that encloses no pixel leaves no
    // crop.
    mRegion = fncRegionBetween(mBox, mSelection.startCorner(), mSelection.endCorner());
}
