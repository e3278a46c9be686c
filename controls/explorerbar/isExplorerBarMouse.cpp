// The control's mouse handling: hover looks and events, presses, clicks that expand, collapse or
// choose an item, the wheel, and the hover timer that notices the pointer entering and leaving.
#include "ExplorerBarElements.h"
#include "ExplorerBarLayout.h"
#include "isExplorerBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

using namespace explorerbar;

namespace {

// Packs Qt's buttons into the bit set the handlers compare against: left 1, right 2, middle 4. Any
// other button adds nothing, so a press of only a side button arrives as 0.
int buttonsOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

} // namespace

// --- event entry ---------------------------------------------------------------------------------

void isExplorerBar::mousePressEvent(QMouseEvent* event) {
    // button() and not buttons(): a press carries only the button that went down, so
    // UserControl_MouseDown's test for exactly 1 holds for a left press even while another button
    // is already held.
    dispatch({Input::Kind::Press, buttonsOf(event->button()), fncShiftOf(event->modifiers()),
              event->position().toPoint(), 0});
}

void isExplorerBar::mouseMoveEvent(QMouseEvent* event) {
    dispatch({Input::Kind::Move, buttonsOf(event->buttons()), fncShiftOf(event->modifiers()),
              event->position().toPoint(), 0});
}

void isExplorerBar::mouseReleaseEvent(QMouseEvent* event) {
    dispatch({Input::Kind::Release, buttonsOf(event->button()), fncShiftOf(event->modifiers()),
              event->position().toPoint(), 0});
}

void isExplorerBar::wheelEvent(QWheelEvent* event) {
    // A sideways turn is no notch of the vertical wheel.
    const QPoint angle = event->angleDelta();
    // A diagonal turn, with both x and y non-zero, is sent with delta 0, which
    // UserControl_MouseWheel drops like any value other than ±120.
    dispatch({Input::Kind::Wheel, buttonsOf(event->buttons()), fncShiftOf(event->modifiers()),
              event->position().toPoint(), angle.x() == 0 ? angle.y() : 0});
    event->accept();
}

// Shift 1, Control 2, Alt 4, as a bit set; Meta and the keypad flag are dropped. The wheel scrolls
// only when this is 0.
int isExplorerBar::fncShiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void isExplorerBar::dispatch(const Input& input) {
    // Both flags are checked because pumpEvents in UserControl_MouseMove lets Qt deliver new
    // events in the middle of a handler, and a paint can do the same.
    if (m_inHandler || m_paintDepth > 0) {
        // A handler or a paint is running and let events through: this one waits until it has
        // finished. Hover ticks are not kept; the next one follows in 10 ms.
        if (input.kind != Input::Kind::Tick)
            m_pendingInput.push_back(input);
        return;
    }
    m_pendingInput.push_back(input);
    handlePendingInput();
}

void isExplorerBar::handlePendingInput() {
    if (m_inHandler || m_paintDepth > 0)
        return;
    // Set for the whole drain, so inputs that arrive through pumpEvents meanwhile are appended and
    // then handled by this same loop, one after another, rather than nested inside the current
    // handler.
    m_inHandler = true;
    while (!m_pendingInput.empty()) {
        // Taken by value, since pop_front destroys the front element before handle runs.
        const Input next = m_pendingInput.front();
        m_pendingInput.pop_front();
        handle(next);
    }
    m_inHandler = false;
}

void isExplorerBar::handle(const Input& input) {
    const int x = input.pos.x();
    const int y = input.pos.y();
    switch (input.kind) {
    case Input::Kind::Press:
        UserControl_MouseDown(input.button, input.shift, x, y);
        break;
    case Input::Kind::Move:
        UserControl_MouseMove(input.button, input.shift, x, y);
        break;
    case Input::Kind::Release:
        UserControl_MouseUp(input.button, input.shift, x, y);
        break;
    case Input::Kind::Wheel:
        UserControl_MouseWheel(input.delta, input.button, input.shift);
        break;
    case Input::Kind::Tick:
        timUpdate_Timer();
        break;
    case Input::Kind::Key:
        UserControl_KeyDown(input.button);
        break;
    }
}

// --- handlers ------------------------------------------------------------------------------------

void isExplorerBar::UserControl_MouseDown(int Button, int, int X, int Y) {
    if (Button != 1)
        return;
    // forEachElement visits each header as item 0, then the items of its group. Every element
    // under the point is drawn in state 3 (pressed), where the hover code uses 2 for hot and 1 for
    // plain.
    forEachElement(m_model, [&](std::int16_t number, std::int16_t item) {
        GroupInfo& group = *m_model.group(number);
        if (item == 0) {
            if (group.rcHeader.contains(X, Y)) {
                group.iState = 3;
                redrawHeader(number);
            }
        } else if (group.item(item).rcItem.contains(X, Y)) {
            drawItem(number, item, 3);
        }
    });
}

void isExplorerBar::UserControl_MouseMove(int Button, int, int X, int Y) {
    if (Button == 0 && isEnabled()) {
        // A stopped timer means the pointer has just come over the bar. The pass at (1, 1) with no
        // button finds the timer already running and only restarts it, so the recursion goes one
        // level deep.
        if (!m_timUpdate.isActive()) {
            m_timUpdate.start();
            // Takes the hot look off everything before the pointer's own pass.
            UserControl_MouseMove(0, 0, 1, 1);
        } else {
            m_timUpdate.start();
        }
    }
    // Lets pending events run before the hit tests; any input they bring is queued by dispatch and
    // handled after this call returns.
    pumpEvents();
    forEachElement(m_model, [&](std::int16_t number, std::int16_t item) {
        GroupInfo& group = *m_model.group(number);
        const QString groupKey = group.sKey;
        if (item == 0) {
            const bool inside = group.rcHeader.contains(X, Y);
            // Only a change of hover state redraws, sets the pointer and signals, so moving within
            // one header emits GroupHover once.
            if (inside == group.bHot)
                return;
            group.bHot = inside;
            group.iState = inside ? 2 : 1;
            SetHandCur(inside);
            redrawHeader(number);
            if (inside)
                Q_EMIT GroupHover(groupKey);
            else
                Q_EMIT GroupOut(groupKey);
            return;
        }
        ItemInfo& shown = group.item(item);
        const bool inside = shown.rcItem.contains(X, Y);
        if (inside == shown.bHot)
            return;
        shown.bHot = inside;
        const QString itemKey = shown.sKey;
        drawItem(number, item, inside ? 2 : 1);
        SetHandCur(inside);
        if (inside)
            Q_EMIT ItemHover(groupKey, itemKey);
        else
            Q_EMIT ItemOut(groupKey, itemKey);
    });
}

void isExplorerBar::UserControl_MouseUp(int Button, int Shift, int X, int Y) {
    // Only the left button clicks. The closing MouseMove runs for every button, but with a button
    // set it leaves the hover timer alone.
    if (Button == 1) {
        forEachElement(m_model, [&](std::int16_t number, std::int16_t item) {
            GroupInfo& group = *m_model.group(number);
            if (item == 0) {
                // A release over a header clicks it whether or not the press began there; no
                // pressed element is remembered between press and release.
                if (group.rcHeader.contains(X, Y))
                    clickHeader(number);
                return;
            }
            if (!group.item(item).rcItem.contains(X, Y))
                return;
            drawItem(number, item, 2);
            clickItem(number, item);
        });
    }
    // Hot looks and hover events follow the release, whatever the button.
    UserControl_MouseMove(Button, Shift, X, Y);
}

void isExplorerBar::clickHeader(std::int16_t number) {
    GroupInfo* group = m_model.group(number);
    if (!group)
        return;
    // Toggles expansion and leaves the header hot (2), since the pointer is over it;
    // UserControl_Paint then redraws the bar.
    group->bExpanded = !group->bExpanded;
    group->iState = 2;
    UserControl_Paint();
    update();
    // Looked up again after the repaint instead of reusing group. If the number no longer finds a
    // group, no signal is sent.
    if (GroupInfo* clicked = m_model.group(number))
        Q_EMIT GroupClick(number, clicked->bExpanded);
}

void isExplorerBar::clickItem(std::int16_t number, std::int16_t item) {
    const GroupInfo* group = m_model.group(number);
    // Item numbers run from 1 to iItemCount, and 0 is the header, so 0 and out-of-range numbers
    // emit nothing.
    if (!group || item < 1 || item > group->iItemCount())
        return;
    const QString groupKey = group->sKey;
    const QString itemKey = group->item(item).sKey;
    Q_EMIT ItemClick(groupKey, itemKey);
}

void isExplorerBar::UserControl_MouseWheel(int delta, int buttons, int shift) {
    if (m_ScrollBar->isHidden() || buttons != 0 || shift != 0)
        return;
    // One notch of 120 moves the pane by a fixed step; anything else is not a plain notch.
    int value = m_ScrollBar->value();
    // Worked: with value 30, minimum 0 and delta 120 the result is max(30 - kWheelStep, 0). A
    // partial delta such as 40, or two notches sent together as 240, is dropped altogether.
    if (delta == 120)
        value = std::max(value - kWheelStep, m_ScrollBar->minimum());
    else if (delta == -120)
        value = std::min(value + kWheelStep, m_ScrollBar->maximum());
    else
        return;
    m_ScrollBar->setValue(value);
}

// Runs for each Tick input. Entering and leaving are told apart by m_bMouseInside, so MouseOver
// and MouseOut each fire once per visit, and entering first repaints the whole bar.
void isExplorerBar::timUpdate_Timer() {
    if (IsMouseOverControl()) {
        if (!m_bMouseInside) {
            UserControl_Paint();
            Q_EMIT MouseOver();
        }
        m_bMouseInside = true;
        return;
    }
    if (m_bMouseInside) {
        m_timUpdate.stop();
        Q_EMIT MouseOut();
    }
    m_bMouseInside = false;
    // With the button at 0 and the timer stopped, this pass starts the timer again; the stop that
    // follows is what leaves it off.
    UserControl_MouseMove(0, 0, 1, 1);
    // Nothing to watch while the pointer is away: its next move over the bar starts the timer.
    m_timUpdate.stop();
}

bool isExplorerBar::IsMouseOverControl() const {
    const QPoint cursor = QCursor::pos();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // The edges count as inside: with origin x 100 and width 200, a pointer at x 300 is still over
    // the control.
    return origin.x() <= cursor.x() && cursor.x() <= origin.x() + width() &&
           origin.y() <= cursor.y() && cursor.y() <= origin.y() + height();
}

void isExplorerBar::redrawHeader(std::int16_t number) {
    // Before the first paint there is no surface to draw into. The state set on the model is kept
    // all the same.
    if (m_surface.image.isNull())
        return;
    // The special and details groups have their own header drawing; every other number goes to
    // DrawGroupHeader.
    if (number == kSpecialGroup)
        m_painter.DrawSpecialGroupHeader();
    else if (number == kDetailsGroup)
        m_painter.DrawDetailsGroupHeader();
    else
        m_painter.DrawGroupHeader(number);
}

void isExplorerBar::drawItem(std::int16_t number, std::int16_t item, std::int16_t state) {
    if (!m_surface.image.isNull())
        m_painter.DrawItem(number, item, state);
}
