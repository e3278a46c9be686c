// Hosted group bodies: a widget of the host shown under its group's header in the look of a group
// body of the current style, its labels, option buttons and check boxes given the body colour.
#include "ExplorerBarTheme.h"
#include "isExplorerBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

using namespace explorerbar;

namespace {

// The pointer shapes a host can give a hosted body.
Qt::CursorShape pointerShape(std::int16_t pointer) {
    switch (pointer) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 15:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

isExplorerBar::ebError isExplorerBar::SetGroupChild(const QVariant& Group, QWidget* pChild,
                                                    std::int16_t pChildPointer) {
    const auto result =
        m_model.SetGroupChild(Group, pChild, pChild ? pChild->objectName() : QString());
    if (result.childTaken && pChild) {
        // Its own pointer, so it never shows the bar's hand.
        pChild->setCursor(pointerShape(pChildPointer));
        if (!pChild->parentWidget())
            pChild->setParent(this);
        pChild->installEventFilter(this);
        // The wheel anywhere over the body scrolls the pane, so its controls are watched too.
        for (QWidget* control : pChild->findChildren<QWidget*>())
            watchBodyControl(control);
        m_bodyLooks.insert(pChild, QImage());
        connect(pChild, &QObject::destroyed, this,
                [this](QObject* gone) { m_bodyLooks.remove(static_cast<QWidget*>(gone)); });
    }
    repaintAfter(result.outcome);
    return result.outcome.error;
}

void isExplorerBar::m_pChild_Paint(std::int16_t index) {
    const GroupInfo* group = index >= 1 ? m_model.group(index) : nullptr;
    QWidget* body = group ? qobject_cast<QWidget*>(group->pChild.data()) : nullptr;
    if (!group || !group->bExpanded || !body)
        return;

    // Directly under the header, as wide as it; the body keeps its own height.
    const QPoint barPoint(group->rcHeader.Left, group->rcHeader.Bottom);
    QWidget* container = body->parentWidget();
    const QPoint place =
        container == this ? barPoint : container->mapFromGlobal(mapToGlobal(barPoint));
    body->setGeometry(place.x(), place.y(), group->rcHeader.width(), body->height());
    body->show();
    if (container != this)
        body->raise(); // a widget of the host window stands over the bar

    ThemeDrawParams& p = m_painter.m_ThemeParams;
    QImage look = fncBackBuffer(body->size(), body->devicePixelRatioF(), fncSysColor(COLOR_WINDOW));
    p.hDC = &look;
    p.lLeft = 0;
    p.lTop = 0;
    p.lWidth = body->width();
    p.lHeight = body->height();
    p.lPart = EBP_NORMALGROUPBACKGROUND;
    p.lState = 1;
    p.sText.clear();

    const QString& style = m_model.m_sThemeStyle;
    QColor fill;
    QColor border;
    if (style == QLatin1String("Metallic")) {
        fill = QColor(240, 241, 245);
        border = QColor(255, 255, 255);
    } else if (style == QLatin1String("HomeStead")) {
        fill = QColor(246, 246, 236);
        border = QColor(255, 255, 255);
    } else if (style == QLatin1String("Classic")) {
        fill = fncSysColor(COLOR_WINDOW);
        border = fncSysColor(COLOR_BTNFACE);
    }
    QColor controlsColour = fill;
    if (fill.isValid()) {
        QPainter painter(&look);
        painter.fillRect(QRect(QPoint(0, 0), QPoint(p.lWidth - 1, p.lHeight)), fill);
        subFrame(painter, QRect(0, 0, p.lWidth, p.lHeight), border);
    } else {
        m_painter.DrawThemePart();
        controlsColour = QColor(look.pixel(QPoint(4, 4) * look.devicePixelRatio()));
    }
    if (!p.bDrawn) {
        QPainter painter(&look);
        subFrame(painter, QRect(0, 0, p.lWidth + 1, p.lHeight + 1), fncSysColor(COLOR_BTNFACE));
    }
    m_bodyLooks.insert(body, look);
    body->update();

    // Labels, option buttons and check boxes placed directly on the body take its colour.
    for (QObject* child : body->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!qobject_cast<QLabel*>(control) && !qobject_cast<QRadioButton*>(control) &&
            !qobject_cast<QCheckBox*>(control))
            continue;
        QPalette palette = control->palette();
        palette.setColor(QPalette::Window, controlsColour);
        control->setPalette(palette);
        control->setBackgroundRole(QPalette::Window);
        control->setAutoFillBackground(true);
    }
    p.hDC = &m_surface.image;
}

void isExplorerBar::hideHostedBody(std::int16_t index) {
    const GroupInfo* group = m_model.group(index);
    if (auto* body = group ? qobject_cast<QWidget*>(group->pChild.data()) : nullptr)
        body->hide();
}

void isExplorerBar::paintHostedBody(QWidget* body, QPaintEvent* event) {
    const QImage look = m_bodyLooks.value(body);
    if (look.isNull())
        return;
    QPainter painter(body);
    subDrawBackBuffer(painter, event->rect(), look);
}

void isExplorerBar::watchBodyControl(QWidget* control) {
    control->installEventFilter(this);
    // A list, spin box or slider would take the focus from a wheel turned over it, and then the
    // wheel meant for the pane would change its value: it takes the focus by click or Tab only.
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

bool isExplorerBar::fncWheelScrollsPane(QObject* watched) const {
    if (watched == m_ScrollBar)
        return true;
    // Over a hosted body the wheel scrolls the pane, unless it turns over the control the user is
    // working in (a focused text box or list keeps its own wheel).
    for (auto* over = qobject_cast<QWidget*>(watched); over; over = over->parentWidget()) {
        if (over->hasFocus())
            return false;
        if (m_bodyLooks.contains(over))
            return true;
        if (over == this)
            break;
    }
    return false;
}

bool isExplorerBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && fncWheelScrollsPane(watched)) {
        // The wheel over the scroll bar moves the pane by the bar's own step too.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ChildAdded && watched != m_ScrollBar)
        if (auto* control = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watchBodyControl(control);
    auto* body = qobject_cast<QWidget*>(watched);
    if (!body || !m_bodyLooks.contains(body))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // Under the body's own drawing, which follows.
        paintHostedBody(body, static_cast<QPaintEvent*>(event));
        break;
    case QEvent::Enter:
    case QEvent::MouseMove: {
        // The pointer is over a body: nothing of the bar itself is under it.
        dispatch(
            {Input::Kind::Move, 0, fncShiftOf(QApplication::keyboardModifiers()), QPoint(3, 3), 0});
        break;
    }
    case QEvent::Resize:
        if (static_cast<QResizeEvent*>(event)->oldSize().height() != body->height())
            UserControl_Paint();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
