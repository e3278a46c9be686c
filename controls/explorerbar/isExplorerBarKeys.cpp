// The control's keyboard: the focus walks the headers and items in the handlers' order, a key
// clicks the one it is on, and the pane scrolls to show it.
#include "ExplorerBarElements.h"
#include "ExplorerBarLayout.h"
#include "isExplorerBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

using namespace explorerbar;

namespace {

bool isBarKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

} // namespace

void isExplorerBar::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!isBarKey(event->key()) || held != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Through the same queue as the mouse: a click's handler may let events run meanwhile.
    dispatch({Input::Kind::Key, event->key(), 0, QPoint(), 0});
}

void isExplorerBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!keyFocus()) {
        const std::vector<KeyFocus> elements = fncFocusableElements();
        if (!elements.empty())
            m_keyFocus = elements.front();
    }
    update();
}

void isExplorerBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

std::optional<isExplorerBar::KeyFocus> isExplorerBar::keyFocus() const {
    if (!m_keyFocus || !fncElementRect(*m_keyFocus))
        return std::nullopt;
    return m_keyFocus;
}

std::vector<isExplorerBar::KeyFocus> isExplorerBar::fncFocusableElements() {
    std::vector<KeyFocus> elements;
    forEachElement(m_model, [&elements](std::int16_t group, std::int16_t item) {
        elements.push_back({group, item});
    });
    return elements;
}

std::optional<ebRect> isExplorerBar::fncElementRect(const KeyFocus& element) const {
    const GroupInfo* group = m_model.group(element.group);
    if (!group || element.item < 0 || element.item > group->iItemCount())
        return std::nullopt;
    if (element.item == 0)
        return group->rcHeader;
    if (!group->bExpanded)
        return std::nullopt;
    return group->item(element.item).rcItem;
}

void isExplorerBar::UserControl_KeyDown(int key) {
    const std::vector<KeyFocus> elements = fncFocusableElements();
    if (elements.empty())
        return;
    const auto at =
        m_keyFocus ? std::find(elements.begin(), elements.end(), *m_keyFocus) : elements.end();
    const int last = int(elements.size()) - 1;
    const int current = at == elements.end() ? -1 : int(at - elements.begin());
    int next = current;
    switch (key) {
    case Qt::Key_Up:
        next = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case Qt::Key_Down:
        next = std::min(last, current + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default: {
        if (current < 0)
            return;
        const KeyFocus chosen = elements[std::size_t(current)];
        if (chosen.item == 0)
            clickHeader(chosen.group);
        else
            clickItem(chosen.group, chosen.item);
        update();
        return;
    }
    }
    m_keyFocus = elements[std::size_t(next)];
    if (const std::optional<ebRect> rect = fncElementRect(*m_keyFocus))
        subScrollIntoView(*rect);
    update();
}

void isExplorerBar::subScrollIntoView(const ebRect& rect) {
    if (m_ScrollBar->isHidden())
        return;
    // The rectangles are already scrolled: the visible part of the pane is 0 .. height. A
    // header's height of what lies beyond stays in view with it (the pane's margin, at its ends).
    const std::int32_t context = std::min<std::int32_t>(kHeaderHeight, height() / 4);
    if (rect.Top < context)
        m_ScrollBar->setValue(m_ScrollBar->value() + rect.Top - context);
    else if (rect.Bottom > height() - context)
        m_ScrollBar->setValue(m_ScrollBar->value() +
                              std::min(rect.Bottom - height() + context, rect.Top - context));
}

void isExplorerBar::subDrawKeyFocus(QPainter& painter) {
    if (!hasFocus())
        return;
    const std::optional<KeyFocus> focus = keyFocus();
    const std::optional<ebRect> rect = focus ? fncElementRect(*focus) : std::nullopt;
    if (!rect)
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The keyboard brought the focus here or moves it: the style shows it as such.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.rect = QRect(QPoint(rect->Left, rect->Top), QPoint(rect->Right - 1, rect->Bottom))
                      .adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
