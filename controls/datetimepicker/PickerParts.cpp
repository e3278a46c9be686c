/*
 * Qt widgets that draw the date-time picker's parts and pass their input to the owning
 * ucDateTimePicker, which holds the shared state (picker state, open flag, drop state, theme
 * colour) and acts on it. DropPart is the drop button inside the control, ThemedButton serves as
 * Today and OK, CalendarCanvas is the floating panel and MonthListWindow the floating month list.
 * The canvas and list are separate tool windows that never take the keyboard focus. Painting reads
 * rectangles from PickerGeometry's pixel layout, texts from PickerDates and colours from
 * PickerTheme, and hit testing uses the same layout, so drawing and clicking agree.
 */
#include "PickerParts.h"

#include "PickerDates.h"
#include "PickerGeometry.h"
#include "PickerTheme.h"
#include "ucDateTimePicker.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The panel and the month list float above the host without ever taking the keyboard focus.
constexpr Qt::WindowFlags kFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

// WA_ShowWithoutActivating keeps showing the window from activating it; WA_WindowPropagation makes
// the top-level window inherit the picker's font, palette and locale, which paintEvent relies on
// through font(). The window starts hidden until the picker shows it.
void makeFloating(QWidget* window) {
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_WindowPropagation);
    window->setFocusPolicy(Qt::NoFocus);
    window->hide();
}

// These keys go to QWidget's default handling instead of reaching the picker as code 0.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// The 11 x 13 arrow picture: a black triangle nine rows high with its tip on row 6; the right
// arrow's flat side on column 3 and tip on column 7, the left arrow mirrored.
void drawArrow(QPainter& painter, const QPoint& origin, bool pointsRight) {
    // Row widths run 1, 2, 3, 4, 5, 4, 3, 2, 1 for rows 2 to 10; the left arrow's rows end at
    // column 7, so both arrows cover columns 3 to 7.
    for (int row = 2; row <= 10; ++row) {
        const int width = 5 - std::abs(row - 6);
        const int left = pointsRight ? 3 : 8 - width;
        painter.fillRect(origin.x() + left, origin.y() + row, width, 1, QColor(0, 0, 0));
    }
}

// A label's centred text, cut at the label's edges.
void drawLabel(QPainter& painter, const QRect& rect, const QString& text) {
    // save and restore keep the clip from carrying over into the next drawing call.
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace

// picDrop

DropPart::DropPart(ucDateTimePicker* picker, QWidget* parent) : QWidget(parent), m_picker(picker) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void DropPart::paintEvent(QPaintEvent*) {
    // Draws only when the picker is themed, and takes the button's look from the picker's
    // lStateDrop, which this widget never sets itself.
    if (!m_picker->bThemed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
    PickerTheme::fncDrawDropButton(painter, rect(), m_picker->lStateDrop);
}

void DropPart::mousePressEvent(QMouseEvent* event) {
    // Press, move and release all report the buttons still held so the picker can switch the drop
    // button's look; only a left release inside the button counts as a click.
    m_picker->picDrop_MouseMove(event->buttons());
}

void DropPart::mouseMoveEvent(QMouseEvent* event) {
    m_picker->picDrop_MouseMove(event->buttons());
}

void DropPart::mouseReleaseEvent(QMouseEvent* event) {
    m_picker->picDrop_MouseMove(event->buttons());
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_picker->picDrop_Click();
}

void DropPart::leaveEvent(QEvent*) {
    m_picker->picDrop_MouseLeave();
}

// Tab and Backtab also go to QWidget's default handling so focus can move on; every other key, an
// unmapped one as code 0, goes to picDrop_KeyDown.
void DropPart::keyPressEvent(QKeyEvent* event) {
    if (isModifierKey(event->key()) || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_picker->picDrop_KeyDown(PickerDates::fncKeyCode(event->key()));
}

// Tabbing onto the closed drop part passes the focus on in the direction it came from.
void DropPart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // While the panel is open, or when the focus arrives with the left button held, the focus
    // stays here.
    if (byKeyboard && !m_picker->bDropDownOpen &&
        !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

// picOK, picToday

ThemedButton::ThemedButton(const QString& caption, ucDateTimePicker* picker, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_picker(picker) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

// Skipping an unchanged state avoids a repaint on every mouse move.
void ThemedButton::setState(int state) {
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void ThemedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PickerTheme::fncWindowColour());
    PickerTheme::fncDrawPushButton(painter, rect(), m_state, m_caption, font(), hasFocus());
}

void ThemedButton::trackButtons(Qt::MouseButtons buttons) {
    // Only the left button alone counts as pressed; any other combination, or none, shows the hot
    // look. Any pointer activity over the button sets the hand cursor.
    m_picker->subSetHandCursor(this, true);
    setState(buttons == Qt::LeftButton ? PickerTheme::Pressed : PickerTheme::Hot);
}

void ThemedButton::mousePressEvent(QMouseEvent* event) {
    trackButtons(event->buttons());
}
void ThemedButton::mouseMoveEvent(QMouseEvent* event) {
    trackButtons(event->buttons());
}

void ThemedButton::mouseReleaseEvent(QMouseEvent* event) {
    trackButtons(event->buttons());
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ThemedButton::leaveEvent(QEvent*) {
    // On a disabled picker the last look stays when the pointer leaves.
    if (m_picker->Enabled())
        setState(PickerTheme::Normal);
}

void ThemedButton::keyPressEvent(QKeyEvent* event) {
    // Whether this is the OK button is decided by comparing its caption with OK, so the caption
    // given to the constructor decides how the picker treats the key.
    m_picker->Button_KeyDown(this, nullptr, PickerDates::fncKeyCode(event->key()),
                             m_caption == QLatin1String("OK"));
}

// picCanvas

CalendarCanvas::CalendarCanvas(ucDateTimePicker* picker)
    : QWidget(picker, kFloatingFlags), m_picker(picker) {
    // With the picker as parent and the tool flags, the canvas is a separate frameless window
    // owned by the picker, not a child drawn inside it.
    makeFloating(this);
    setMouseTracking(true);
}

namespace {

enum class Spot { None, Title, LeftArrow, RightArrow, Header, Cell, Description };

struct Hit {
    Spot spot = Spot::None;
    int cell = -1;
};

// The header is tested first and claims its whole rectangle; inside it the title is tried before
// the arrows, so an overlap goes to the title. Title and arrow rectangles are header-relative,
// hence inHeader. A point on no part gives Spot::None with cell -1.
Hit hitTest(const QPoint& p) {
    const PickerGeometry::CalendarLayout& l = PickerGeometry::fncCalendarLayoutPixels();
    const QPoint inHeader = p - l.monthHeader.topLeft();
    if (l.monthHeader.contains(p)) {
        if (l.title.contains(inHeader))
            return {Spot::Title};
        if (l.leftArrow.contains(inHeader))
            return {Spot::LeftArrow};
        if (l.rightArrow.contains(inHeader))
            return {Spot::RightArrow};
        return {Spot::Header};
    }
    for (int i = 0; i < 42; ++i)
        if (l.cells[static_cast<size_t>(i)].contains(p))
            return {Spot::Cell, i};
    if (l.description.contains(p))
        return {Spot::Description};
    return {};
}

} // namespace

void CalendarCanvas::paintEvent(QPaintEvent*) {
    const PickerGeometry::CalendarLayout& l = PickerGeometry::fncCalendarLayoutPixels();
    const PickerState& state = m_picker->m_state;
    const QColor window = PickerTheme::fncWindowColour();
    const QColor theme = m_picker->m_themeColour;
    const QColor white(255, 255, 255);
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), window);

    // Frames first: the strips and cells lie over them.
    painter.setPen(theme);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel wider and taller than its rectangle, so shrinking by
    // one keeps the right and bottom lines inside.
    painter.drawRect(l.panel.adjusted(0, 0, -1, -1));
    painter.drawRect(l.innerFrame.adjusted(0, 0, -1, -1));

    // Month header: arrows and title on white.
    painter.fillRect(l.monthHeader, white);
    const QPoint header = l.monthHeader.topLeft();
    // Arrow and title rectangles are relative to the header, so they are offset by its top-left
    // corner.
    drawArrow(painter, header + l.leftArrow.topLeft(), false);
    drawArrow(painter, header + l.rightArrow.topLeft(), true);
    painter.setPen(QColor(0, 0, 0));
    drawLabel(painter, l.title.translated(header), PickerDates::fncMonthTitle(state.ViewMonth()));

    // Day names, white on the theme colour.
    painter.fillRect(l.daysHeader, theme);
    const auto names = PickerDates::fncDayNames(state.FirstDayOfWeek(), state.ShortDayNames());
    painter.setPen(PickerTheme::fncDayNameTextColour(m_picker->CurrentTheme()));
    const QFontMetrics metrics = painter.fontMetrics();
    const auto advance = [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text);
    };
    for (size_t i = 0; i < names.size(); ++i) {
        // Day-name rectangles are relative to the strip.
        const QRect cell = l.dayNames[i].translated(l.daysHeader.topLeft());
        drawLabel(painter, cell, PickerDates::fncFittingDayName(names[i], cell.width(), advance));
    }

    // The grid with today's and the highlighted day's marks.
    const PickerDates::DayGrid grid = m_picker->fncCurrentGrid();
    const QDate today = QDate::currentDate();
    const QDate highlighted = state.HighlightedDate();
    const QColor grey = PickerTheme::fncGreyTextColour();
    QRect selection;
    // The highlight colour replaces today's when both are the same day. The selection border is
    // drawn after the loop so no later cell's fill covers it.
    for (size_t i = 0; i < grid.size(); ++i) {
        const PickerDates::DayCell& cell = grid[i];
        const QRect& r = l.cells[i];
        QColor background = window;
        if (cell.date.isValid()) {
            if (cell.date == today)
                background = theme;
            if (cell.date == highlighted) {
                background = PickerTheme::fncSelectionColour();
                selection = r;
            }
        }
        painter.fillRect(r, background);
        painter.setPen(cell.inMonth ? QColor(0, 0, 0) : grey);
        drawLabel(painter, r, cell.caption);
    }
    // selection stays an invalid QRect when the highlighted date is not in the grid, so no border
    // is drawn.
    if (selection.isValid()) {
        painter.setPen(PickerTheme::fncSelectionBorderColour());
        painter.drawRect(selection.adjusted(0, 0, -1, -1));
    }

    painter.setPen(QColor(0, 0, 0));
    drawLabel(painter, l.description, state.fncFormatHighlightedDate());
}

void CalendarCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(p);
    switch (hit.spot) {
    case Spot::Title:
        m_titlePressed = true;
        m_picker->subSetHandCursor(this, true);
        m_picker->lblDateTitle_MouseDown();
        break;
    case Spot::LeftArrow:
        m_picker->imgLeft_MouseDown();
        break;
    case Spot::RightArrow:
        m_picker->imgRight_MouseDown();
        break;
    case Spot::Header:
        // The header handler gets the x coordinate relative to the header's own left edge.
        m_picker->picMonthHeaderBackground_MouseDown(
            p.x() - PickerGeometry::fncCalendarLayoutPixels().monthHeader.left());
        break;
    case Spot::Cell:
        m_pressedCell = hit.cell;
        break;
    case Spot::Description:
        m_pressedDescription = true;
        break;
    case Spot::None:
        // A press inside the panel that hits no part does nothing; only a press outside the
        // panel's rectangle closes the drop-down.
        if (!rect().contains(p))
            m_picker->subCloseDropDown();
        break;
    }
}

void CalendarCanvas::mouseMoveEvent(QMouseEvent* event) {
    // While the title is held, the pointer goes to the picker in screen coordinates, since the
    // month list is a window of its own.
    if (m_titlePressed) {
        m_picker->lblDateTitle_MouseMove(event->globalPosition().toPoint());
        return;
    }
    const QPoint p = event->position().toPoint();
    const Hit hit = hitTest(p);
    bool hand = false;
    switch (hit.spot) {
    case Spot::Title:
    case Spot::LeftArrow:
    case Spot::RightArrow:
    case Spot::Description:
        hand = true;
        break;
    case Spot::Header: {
        const PickerGeometry::CalendarLayout& l = PickerGeometry::fncCalendarLayoutPixels();
        const int x = p.x() - l.monthHeader.left();
        // Besides the arrows themselves, the hand extends 10 pixels past each arrow's inner edge.
        hand = x < l.leftArrow.left() + l.leftArrow.width() + 10 || x > l.rightArrow.left() - 10;
        break;
    }
    case Spot::Cell:
        // Blank cells have no caption and keep the normal cursor.
        hand = !m_picker->fncCurrentGrid()[static_cast<size_t>(hit.cell)].caption.isEmpty();
        break;
    case Spot::None:
        break;
    }
    m_picker->subSetHandCursor(this, hand);
}

void CalendarCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const Hit hit = hitTest(event->position().toPoint());
    // A cell click needs press and release on the same cell; the pressed markers are cleared after
    // every release, whatever happened.
    if (m_titlePressed) {
        m_titlePressed = false;
        m_picker->lblDateTitle_MouseUp();
    } else if (m_pressedCell >= 0 && hit.spot == Spot::Cell && hit.cell == m_pressedCell) {
        m_picker->lblDay_Click(hit.cell);
    } else if (m_pressedDescription && hit.spot == Spot::Description) {
        m_picker->lblDateDescription_Click();
    }
    m_pressedCell = -1;
    m_pressedDescription = false;
}

void CalendarCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const Hit hit = hitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton || hit.spot != Spot::Cell)
        return;
    // The click that precedes a double-click highlights the day first, however the press and
    // release of the second click were reported.
    m_picker->lblDay_Click(hit.cell);
    m_picker->lblDay_DblClick(hit.cell);
}

// Tooltips depend on the position: a day cell shows its short date, the description a fixed text,
// and anywhere else an open tip is hidden. Returning true keeps QWidget from handling the tooltip
// event again.
bool CalendarCanvas::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Hit hit = hitTest(help->pos());
    QString tip;
    if (hit.spot == Spot::Cell) {
        const QDate date = m_picker->fncCurrentGrid()[static_cast<size_t>(hit.cell)].date;
        if (date.isValid())
            tip = PickerDates::fncCellText(date);
    } else if (hit.spot == Spot::Description) {
        tip = tr("The currently highlighted date. Press OK to select this date.");
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

// picListBox

MonthListWindow::MonthListWindow(ucDateTimePicker* picker)
    : QWidget(picker, kFloatingFlags), m_picker(picker) {
    makeFloating(this);
}

void MonthListWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), PickerTheme::fncWindowColour());
    const int rowHeight = PickerGeometry::fncMonthListRowHeight();
    for (int row = 0; row < PickerGeometry::kMonthListRows; ++row) {
        // Rows start one pixel down and in, inside the border drawn last.
        const QRect r(1, 1 + row * rowHeight, width() - 2, rowHeight);
        // The row the picker reports as hot is drawn in white on black.
        const bool hot = row == m_picker->monthListHotRow();
        if (hot)
            painter.fillRect(r, QColor(0, 0, 0));
        painter.setPen(hot ? QColor(255, 255, 255) : QColor(0, 0, 0));
        painter.drawText(r, Qt::AlignCenter,
                         PickerDates::fncMonthTitle(m_picker->monthListDate(row)));
    }
    painter.setPen(QColor(0, 0, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
