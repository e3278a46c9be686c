#include "RectSelection.h"

#include "ImageBox.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kMiddleHandleMinimum = 15; // sides this long or shorter get no middle handles
constexpr int kHitDistance = 3;          // a handle is hit within 2 pixels either way
} // namespace

RectSelection::RectSelection(ImageBox& box) : mBox(box) {}

QRect RectSelection::fncCropRect() const {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

bool RectSelection::fncHasRectangle() const {
    return mState == State::Selected && x1 != x2 && y1 != y2;
}

void RectSelection::subDrawFrame() {
    mBox.DrawRectangle(x1, y1, x2 + 1, y2 + 1);
}

void RectSelection::subDrawSelectionHandles() {
    const int mode = mBox.DrawMode;
    mBox.DrawMode = 0;
    for (const Handle& h : mHandles) {
        if (!h.on)
            continue;
        mBox.DrawRectangle(h.x - 1, h.y - 1, h.x + 2, h.y + 2);
        mBox.DrawRectangle(h.x - 2, h.y - 2, h.x + 3, h.y + 3);
    }
    mBox.DrawMode = mode;
}

void RectSelection::subCalcSelectionHandles() {
    mHandles[0] = {x1, y1, true};
    mHandles[1] = {x2, y1, true};
    mHandles[2] = {x1, y2, true};
    mHandles[3] = {x2, y2, true};
    if (std::abs(x2 - x1) <= kMiddleHandleMinimum) {
        mHandles[4].on = mHandles[5].on = false;
    } else {
        mHandles[4] = {(x1 + x2) / 2, y1, true};
        mHandles[5] = {(x1 + x2) / 2, y2, true};
    }
    if (std::abs(y2 - y1) <= kMiddleHandleMinimum) {
        mHandles[6].on = mHandles[7].on = false;
    } else {
        mHandles[6] = {x1, (y1 + y2) / 2, true};
        mHandles[7] = {x2, (y1 + y2) / 2, true};
    }
}

void RectSelection::subClearSelection() {
    subDrawSelectionHandles();
    if (mState != State::Idle && mState != State::Armed)
        subDrawFrame();
    mState = State::Idle;
    x1 = y1 = x2 = y2 = 0;
    for (Handle& h : mHandles)
        h.on = false;
    mHovered = 0;
}

void RectSelection::subStartSelecting() {
    if (mState == State::Selected)
        subClearSelection();
    mState = State::Armed;
}

void RectSelection::subMouseDown(int x, int y) {
    if (mState == State::Armed) {
        x1 = x2 = x;
        y1 = y2 = y;
        mState = State::Drawing;
        // The one-pixel frame of the new rectangle, so every later move erases what it drew.
        subDrawFrame();
    } else if (mState == State::Selected) {
        subDrawSelectionHandles();
        if (mHovered == kInside) {
            mState = State::Moving;
            dx = x - x1;
            dy = y - y1;
        } else {
            mState = State::Resizing;
        }
    }
}

RectSelection::Pointer RectSelection::fncHoverPointer(int x, int y) {
    mHovered = 0;
    for (int i = 0; i < 8; ++i) {
        const Handle& h = mHandles[i];
        if (h.on && std::abs(h.y - y) < kHitDistance && std::abs(h.x - x) < kHitDistance)
            mHovered = i + 1; // a later handle wins where handles overlap
    }
    if (mHovered != 0)
        return fncHandlePointer(mHovered);
    // The start corner's edges belong to the inside and the end corner's do not, whichever way
    // the rectangle was drawn.
    const auto between = [](int value, int start, int end) {
        return start <= end ? start <= value && value < end : end < value && value <= start;
    };
    if (between(x, x1, x2) && between(y, y1, y2)) {
        mHovered = kInside;
        return Pointer::SizeAll;
    }
    return Pointer::Default;
}

RectSelection::Pointer RectSelection::fncHandlePointer(int handle) const {
    // The corner pointers follow where the corner lies: a handle at the top left or bottom right
    // of the rectangle as it stands shows the north-west/south-east arrows, whichever way it
    // was drawn.
    const bool sameDirection = (x2 > x1) == (y2 > y1);
    switch (handle) {
    case 1:
    case 4:
        return sameDirection ? Pointer::SizeNWSE : Pointer::SizeNESW;
    case 2:
    case 3:
        return sameDirection ? Pointer::SizeNESW : Pointer::SizeNWSE;
    case 5:
    case 6:
        return Pointer::SizeNS;
    default:
        return Pointer::SizeWE;
    }
}

RectSelection::Pointer RectSelection::fncMouseMove(int x, int y) {
    switch (mState) {
    case State::Armed:
        return Pointer::Cross;
    case State::Drawing:
        subDrawFrame();
        x2 = x;
        y2 = y;
        subDrawFrame();
        return Pointer::Cross;
    case State::Selected:
        return fncHoverPointer(x, y);
    case State::Resizing:
        subDrawFrame();
        switch (mHovered) {
        case 1:
            x1 = x;
            y1 = y;
            break;
        case 2:
            x2 = x;
            y1 = y;
            break;
        case 3:
            x1 = x;
            y2 = y;
            break;
        case 4:
            x2 = x;
            y2 = y;
            break;
        case 5:
            y1 = y;
            break;
        case 6:
            y2 = y;
            break;
        case 7:
            x1 = x;
            break;
        case 8:
            x2 = x;
            break;
        default:
            break;
        }
        subDrawFrame();
        // The handle in hand keeps its pointer all through the drag.
        return mHovered >= 1 && mHovered <= 8 ? fncHandlePointer(mHovered) : Pointer::Default;
    case State::Moving: {
        subDrawFrame();
        const int w = x2 - x1;
        const int h = y2 - y1;
        x1 = x - dx;
        x2 = x1 + w;
        y1 = y - dy;
        y2 = y1 + h;
        subDrawFrame();
        return Pointer::SizeAll;
    }
    case State::Idle:
        break;
    }
    return Pointer::Default;
}

void RectSelection::subMouseUp() {
    if (mState != State::Drawing && mState != State::Resizing && mState != State::Moving)
        return;
    mState = State::Selected;
    subCalcSelectionHandles();
    subDrawSelectionHandles();
}

bool RectSelection::fncCropSelection() {
    if (!fncHasRectangle())
        return false;
    const QRect keep = fncCropRect();
    // The frame lives on the display only, so cropping before or after erasing it is the same;
    // it is erased first so the view never shows it over the cropped picture.
    subClearSelection();
    if (!mBox.CropRect(keep.left(), keep.top(), keep.right() + 1, keep.bottom() + 1))
        return false;
    mBox.AfterCrop();
    return true;
}

Qt::CursorShape fncCursorShape(RectSelection::Pointer pointer) {
    using P = RectSelection::Pointer;
    switch (pointer) {
    case P::Cross:
        return Qt::CrossCursor;
    case P::IBeam:
        return Qt::IBeamCursor;
    case P::SizeAll:
        return Qt::SizeAllCursor;
    case P::SizeNESW:
        return Qt::SizeBDiagCursor;
    case P::SizeNS:
        return Qt::SizeVerCursor;
    case P::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case P::SizeWE:
        return Qt::SizeHorCursor;
    case P::Default:
        break;
    }
    return Qt::ArrowCursor;
}
