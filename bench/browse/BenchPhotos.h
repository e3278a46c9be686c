#pragma once
// A camera-sized picture (3000 x 2000) with colours and shapes that differ by seed, for the
// browsing benchmarks to save as photos.
#include <QColor>
#include <QImage>
#include <QPainter>

namespace benchphotos {

inline QImage photoLike(int seed) {
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 29 % 360, 120, 200));
    QPainter painter(&image);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 37 + i * 53) % 360, 200, 220));
        painter.drawEllipse(QPoint((i * 997 + seed * 131) % 3000, (i * 613 + seed * 71) % 2000),
                            60 + i * 9, 40 + i * 6);
    }
    return image;
}

} // namespace benchphotos
