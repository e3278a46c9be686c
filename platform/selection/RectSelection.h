#pragma once
// A rectangle the user draws over an image box with the mouse: its states, corners, eight grab
// handles and the pointer each place shows. The frame and the handles are drawn as the box's
// overlay, which only the display shows: the pixels never carry them. The region window of the
// screen capture and the edit view's crop by mouse both select with it.
//
// All coordinates are displayed pixels of the box, 32-bit, in the order the corners were drawn
// (the end corner may lie left of or above the start corner).
// The states run: Idle -> Armed (start selecting) -> Drawing (press) -> Selected (release);
// Selected -> Resizing (press on a handle or outside) or Moving (press inside) -> Selected
// (release); Selected -> Armed again when selecting starts anew, and any state -> Idle when
// cleared. Whatever the selection drew is erased again whenever it goes back to Idle or Armed.
#include <QRect>
#include <array>

class ImageBox;

class RectSelection {
  public:
    enum class State { Idle = 0, Armed = 1, Drawing = 2, Selected = 3, Resizing = 4, Moving = 5 };
    // The pointer shapes the window shows, by the values the screen pointer knows them by.
    enum class Pointer {
        Default = 0,
        Cross = 2,
        IBeam = 3,
        SizeAll = 5,
        SizeNESW = 6,
        SizeNS = 7,
        SizeNWSE = 8,
        SizeWE = 9
    };
    static constexpr int kInside = 9; // hovered "handle" meaning inside the rectangle

    struct Handle {
        int x = 0;
        int y = 0;
        bool on = false;
    };

    explicit RectSelection(ImageBox& box);

    State state() const { return mState; }
    int hovered() const { return mHovered; }
    // The corners in the order drawn.
    QPoint startCorner() const { return {x1, y1}; }
    QPoint endCorner() const { return {x2, y2}; }
    // Handle 1 to 8.
    const Handle& handle(int number) const { return mHandles[number - 1]; }
    // The pixels the crop keeps: from the smaller to the larger corner, the larger one excluded.
    QRect fncCropRect() const;
    // A rectangle that encloses at least one pixel is selected.
    bool fncHasRectangle() const;

    // Clears a selected rectangle, then the next press starts a new one.
    void subStartSelecting();
    // Press, move and release over the box; a move returns the pointer to show (Default where
    // the state has none of its own).
    void subMouseDown(int x, int y);
    Pointer fncMouseMove(int x, int y);
    void subMouseUp();
    // Erases frame and handles, forgets the rectangle, back to Idle.
    void subClearSelection();
    // Crops the box to fncCropRect and clears the selection; false (nothing changed) without a
    // rectangle.
    bool fncCropSelection();

  private:
    void subCalcSelectionHandles();
    void subDrawSelectionHandles();
    void subDrawFrame();
    Pointer fncHoverPointer(int x, int y);
    // The pointer of grab handle 1 to 8 as the rectangle stands.
    Pointer fncHandlePointer(int handle) const;

    ImageBox& mBox;
    State mState = State::Idle;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::array<Handle, 8> mHandles{};
    int mHovered = 0;
    int dx = 0, dy = 0;
};

// The shape the screen's pointer takes for a pointer of the selection.
Qt::CursorShape fncCursorShape(RectSelection::Pointer pointer);
