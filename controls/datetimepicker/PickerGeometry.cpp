/*
 * Builds the calendar panel's layout once in twips and once in pixels, each cached in a
 * function-local static so every caller shares the same rectangles; the pixel copy is converted
 * from the twip copy field by field through fncPixels. The remaining functions place the date box,
 * the open panel and the month list from control or screen rectangles, converting twip constants
 * as they go.
 */
#include "PickerGeometry.h"

#include "modConvert.h"

namespace PickerGeometry {

int fncPixels(int twips) {
    return modConvert::fncRoundClamped(static_cast<double>(twips) / kTwipsPerPixel);
}

// Left, top, width and height are converted separately, so the pixel right edge is the rounded
// left plus the rounded width, not a rounded right edge.
QRect fncPixels(const QRect& twips) {
    return {fncPixels(twips.left()), fncPixels(twips.top()), fncPixels(twips.width()),
            fncPixels(twips.height())};
}

namespace {

CalendarLayout computeLayout() {
    // 30 twips, two pixels, between neighbouring day names and between cells.
    constexpr int gap = 2 * kTwipsPerPixel;
    CalendarLayout l;
    l.panel = QRect(0, 0, 2745, 2595);
    l.monthHeader = QRect(75, 60, 2595, 285);
    l.leftArrow = QRect(60, 60, 165, 195);
    l.rightArrow = QRect(2370, 60, 165, 195);
    l.daysHeader = QRect(60, 360, 2625, 285);
    l.innerFrame = QRect(60, 390, 2625, 1845);
    l.description = QRect(720, 2280, 1305, 255);

    // The title is centred on the inner frame's width, in the header's coordinates; the half
    // twip goes to the even neighbour.
    constexpr int titleWidth = 1500;
    // Here (2625 - 1500) / 2 = 562.5 twips before rounding.
    const int titleLeft = modConvert::fncRoundClamped((l.innerFrame.width() - titleWidth) / 2.0);
    l.title = QRect(titleLeft, 30, titleWidth, 240);

    // Day names start 75 twips into the strip and step 360, a cell plus a gap.
    int left = 5 * kTwipsPerPixel;
    for (QRect& name : l.dayNames) {
        name = QRect(left, 30, kCellWidth, kCellHeight);
        left += kCellWidth + gap;
    }
    // The first column sits one pixel left of the first name in panel terms: 75 + 60 - 15 = 120;
    // the first row starts one gap below the strip: 360 + 285 + 30 = 675.
    const int firstLeft = l.dayNames[0].left() + l.daysHeader.left() - kTwipsPerPixel;
    const int firstTop = l.daysHeader.top() + l.daysHeader.height() + gap;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column)
            l.cells[static_cast<size_t>(row * 7 + column)] =
                QRect(firstLeft + column * (kCellWidth + gap), firstTop + row * (kCellHeight + gap),
                      kCellWidth, kCellHeight);

    constexpr int buttonWidth = 600;
    constexpr int buttonHeight = 255;
    // Both buttons share the description's top; OK's left is 60 + 2625 - 600 = 2085 twips.
    l.today = QRect(l.innerFrame.left(), l.description.top(), buttonWidth, buttonHeight);
    l.ok = QRect(l.innerFrame.left() + l.innerFrame.width() - buttonWidth, l.description.top(),
                 buttonWidth, buttonHeight);
    return l;
}

// Every field of CalendarLayout must be converted here; a field left out stays an empty QRect in
// the pixel layout.
CalendarLayout toPixels(const CalendarLayout& t) {
    CalendarLayout p;
    p.panel = fncPixels(t.panel);
    p.monthHeader = fncPixels(t.monthHeader);
    p.leftArrow = fncPixels(t.leftArrow);
    p.rightArrow = fncPixels(t.rightArrow);
    p.title = fncPixels(t.title);
    p.daysHeader = fncPixels(t.daysHeader);
    for (size_t i = 0; i < t.dayNames.size(); ++i)
        p.dayNames[i] = fncPixels(t.dayNames[i]);
    p.innerFrame = fncPixels(t.innerFrame);
    for (size_t i = 0; i < t.cells.size(); ++i)
        p.cells[i] = fncPixels(t.cells[i]);
    p.description = fncPixels(t.description);
    p.today = fncPixels(t.today);
    p.ok = fncPixels(t.ok);
    return p;
}

} // namespace

const CalendarLayout& fncCalendarLayout() {
    // Built on the first call; C++ runs a local static's initialisation once, even with concurrent
    // callers.
    static const CalendarLayout layout = computeLayout();
    return layout;
}

const CalendarLayout& fncCalendarLayoutPixels() {
    static const CalendarLayout layout = toPixels(fncCalendarLayout());
    return layout;
}

QRect fncDropButtonRect(int controlWidth, int controlHeight) {
    // Example: a control 100 wide and 20 high gives a 16-pixel square at x 82, y 2.
    const int side = controlHeight - 4;
    return {controlWidth - (2 + side), (controlHeight - side) / 2, side, side};
}

QRect fncTextBoxRect(int controlWidth, int controlHeight, int textBoxHeight) {
    constexpr int inset = 3;
    return {inset, (controlHeight - textBoxHeight) / 2, controlWidth - 2 * inset, textBoxHeight};
}

QPoint fncDropDownOrigin(const QRect& controlOnScreen) {
    return {controlOnScreen.left(), controlOnScreen.top() + controlOnScreen.height() - 1};
}

int fncMonthListRowHeight() {
    return fncPixels(kMonthListRowHeight);
}

QSize fncMonthListSize() {
    // 1500 twips is 100 pixels plus the two border pixels; 7 rows of 16 pixels plus 2 make 114.
    return {fncPixels(kMonthListRowWidth) + 2, kMonthListRows * fncMonthListRowHeight() + 2};
}

QPoint fncMonthListOrigin(const QRect& headerOnScreen) {
    // Eight rows of 240 twips make 1920 twips, 128 pixels; half of that, 64, plus 2 is taken off
    // the header's bottom edge.
    const int listAndRow = fncPixels(kMonthListRows * kMonthListRowHeight + kMonthListRowHeight);
    const int bottom = headerOnScreen.top() + headerOnScreen.height();
    const QRect& title = fncCalendarLayoutPixels().title;
    return {headerOnScreen.left() + title.left(),
            bottom - modConvert::fncRoundClamped(listAndRow / 2.0) - 2};
}

int fncMonthListRowAt(int screenY, int listTop) {
    // Example: 24 pixels below the list's top with 16-pixel rows gives 1.5 - 0.5 = 1, the second
    // row.
    const double rows = static_cast<double>(screenY - listTop) / fncMonthListRowHeight();
    return modConvert::fncRoundClamped(rows - 0.5);
}

} // namespace PickerGeometry
