#include "SaveAdvancedPictures.h"

#include <QPainter>
#include <QPixmap>

namespace saveadvancedpictures {

namespace {

constexpr int kSize = 16;

template <class Draw> QIcon drawn(Draw draw) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(picture);
}

} // namespace

QIcon fncEyedropper() {
    return drawn([](QPainter& p) {
        // The rubber bulb at the top right, the glass tube down to the tip at the bottom left.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawEllipse(QRectF(10, 1, 5, 5));
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
        p.setBrush(QColor(0xd8, 0xe8, 0xf4));
        p.drawPolygon(QPolygonF{{9.5, 4.0}, {12.0, 6.5}, {4.5, 14.0}, {2.0, 11.5}});
        p.setPen(QPen(QColor(0x20, 0x60, 0xc0), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(1.5, 14.5), QPointF(3.0, 13.0));
    });
}

QIcon fncMagnifier() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6));
        p.setBrush(QColor(0xe0, 0xf0, 0xff));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.0, 14.0));
    });
}

} // namespace saveadvancedpictures
