#pragma once
// Where the parts of the date-time picker lie, as plain values: the one-line date box with its
// drop button, the calendar panel (month header, day-name strip, 42 day cells, description, Today
// and OK), the month list and the places of the floating windows.
//
// The panel's design is in twips (1/1440 inch, 15 a pixel); the widgets work in pixels, so each
// rectangle is given in both and fncPixels converts a length, halves to the even neighbour.
// Every coordinate is a 32-bit number.
#include <QPoint>
#include <QRect>
#include <array>

namespace PickerGeometry {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kControlHeightPixels = 20;
inline constexpr int kCellWidth = 330;  // twips, whatever the font
inline constexpr int kCellHeight = 225; // twips
inline constexpr int kMonthListRows = 7;
inline constexpr int kMonthListRowWidth = 1500; // twips
inline constexpr int kMonthListRowHeight = 240; // twips

int fncPixels(int twips);
QRect fncPixels(const QRect& twips);

// The panel in twips. Title and arrows are relative to the month header, the day names to the
// day-name strip, everything else to the panel.
struct CalendarLayout {
    QRect panel;       // the outer frame; the panel window has its size
    QRect monthHeader; // white strip with arrows and title
    QRect leftArrow, rightArrow, title;
    QRect daysHeader; // day-name strip in the theme colour
    std::array<QRect, 7> dayNames;
    QRect innerFrame; // around the day names and the grid
    std::array<QRect, 42> cells;
    QRect description;
    QRect today, ok;
};
// The layout computed from the fixed parts: columns at 120, 480 .. 2280 and rows at 675,
// 930 .. 1950 twips; Today from the inner frame's left, OK ending at its right.
const CalendarLayout& fncCalendarLayout();
// The same in pixels.
const CalendarLayout& fncCalendarLayoutPixels();

// The date box in pixels for a control of the given size: the drop part is a square of the
// height less 4, ending 2 pixels inside the right edge and centred vertically; the text box
// starts 3 pixels in and is as wide as the control less twice that.
QRect fncDropButtonRect(int controlWidth, int controlHeight);
QRect fncTextBoxRect(int controlWidth, int controlHeight, int textBoxHeight);

// The top-left corner of the open panel in screen pixels: the control's left edge, overlapping
// its bottom edge by one pixel. controlOnScreen is the control's rectangle in screen pixels.
QPoint fncDropDownOrigin(const QRect& controlOnScreen);

// The month list: seven rows inside a one-pixel border, in pixels.
QSize fncMonthListSize();
int fncMonthListRowHeight();
// Its top-left corner in screen pixels, so that the middle row lies over the title.
// headerOnScreen is the month header's rectangle in screen pixels.
QPoint fncMonthListOrigin(const QRect& headerOnScreen);
// The row under a pointer at screenY for a list whose window begins at listTop: the nearest whole
// number to (screenY - listTop) / rowHeight - 0.5, halves to even. May lie outside 0 to 6.
int fncMonthListRowAt(int screenY, int listTop);

} // namespace PickerGeometry
