/*
 * A QWidget that paints one of two pixmaps at its top-left, chosen by pressed_. A left press sets
 * pressed_; a left release clears it and emits clicked only when the release point lies inside the
 * widget, so dragging off before releasing cancels the click. fncButtonPicture draws both pixmaps
 * of a button from a symbol, the pressed one in darker colours with the symbol shifted one pixel
 * right and down.
 */
#include "PictureButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace slideshow {

PictureButton::PictureButton(const QPixmap& normal, const QPixmap& pressed, QWidget* parent)
    : QWidget(parent), normal_(normal), pressedPicture_(pressed) {
    // The widget takes the normal picture's size; the pressed picture is drawn unscaled at the
    // same origin.
    setFixedSize(normal.size());
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, pressed_ ? pressedPicture_ : normal_);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    // Clearing pressed_ before the inside test restores the normal picture whether or not the
    // release counts as a click.
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

QPixmap fncButtonPicture(ButtonSymbol symbol, QSize size, bool pressed) {
    QPixmap picture(size);
    picture.fill(QColor(40, 40, 48));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 3-pixel border of the fill colour stays around the rounded plate.
    const QRectF plate = QRectF(picture.rect()).adjusted(3, 3, -3, -3);
    QLinearGradient shade(plate.topLeft(), plate.bottomLeft());
    shade.setColorAt(0, pressed ? QColor(70, 90, 130) : QColor(120, 150, 200));
    shade.setColorAt(1, pressed ? QColor(30, 45, 80) : QColor(50, 75, 130));
    painter.setBrush(shade);
    painter.setPen(QPen(QColor(20, 25, 40), 1));
    painter.drawRoundedRect(plate, 8, 8);

    const QPointF c = plate.center() + (pressed ? QPointF(1, 1) : QPointF(0, 0));
    painter.setBrush(QColor(245, 245, 245));
    painter.setPen(Qt::NoPen);
    // Draws a triangle 20 wide and 20 high around c.x()+dx. For example, Play's dx of 2 pointing
    // right puts the tip at c.x()+12 and the upright side at c.x()-8.
    auto triangle = [&](qreal dx, bool right) {
        QPainterPath path;
        const qreal s = 10;
        const qreal x = c.x() + dx;
        path.moveTo(x + (right ? s : -s), c.y());
        path.lineTo(x + (right ? -s : s), c.y() - s);
        path.lineTo(x + (right ? -s : s), c.y() + s);
        path.closeSubpath();
        painter.drawPath(path);
    };
    switch (symbol) {
    case ButtonSymbol::Previous:
        triangle(-6, false);
        triangle(8, false);
        break;
    case ButtonSymbol::Next:
        triangle(-8, true);
        triangle(6, true);
        break;
    case ButtonSymbol::Play:
        triangle(2, true);
        break;
    case ButtonSymbol::Pause:
        painter.drawRect(QRectF(c.x() - 8, c.y() - 10, 6, 20));
        painter.drawRect(QRectF(c.x() + 2, c.y() - 10, 6, 20));
        break;
    case ButtonSymbol::Exit:
        painter.setPen(QPen(QColor(245, 245, 245), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(-9, -9), c + QPointF(9, 9));
        painter.drawLine(c + QPointF(-9, 9), c + QPointF(9, -9));
        break;
    }
    return picture;
}

} // namespace slideshow
