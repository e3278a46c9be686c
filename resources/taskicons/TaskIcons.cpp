/*
 * Lists the task keys and renders a key's SVG from the ":/taskicons/" resources into a transparent
 * square image; the file is found by the lowered key, so "RedEye" reads redeye.svg.
 */
#include "TaskIcons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace taskicons {

QStringList fncTaskIconKeys() {
    return {QStringLiteral("resize"),     QStringLiteral("canvas"),  QStringLiteral("crop"),
            QStringLiteral("rotate"),     QStringLiteral("flip"),    QStringLiteral("invert"),
            QStringLiteral("contrast"),   QStringLiteral("sharpen"), QStringLiteral("blur"),
            QStringLiteral("brightness"), QStringLiteral("text"),    QStringLiteral("watermark"),
            QStringLiteral("mask"),       QStringLiteral("shadow"),  QStringLiteral("frame"),
            QStringLiteral("RedEye")};
}

QImage fncTaskIcon(const QString& key, int size) {
    // File names are the keys in lower case.
    const QString path = QStringLiteral(":/taskicons/") + key.toLower() + QStringLiteral(".svg");
    // An empty key, a size of zero or less, or a key without a resource file gives a null image
    // before any rendering.
    if (key.isEmpty() || size <= 0 || !QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Cleared first, so whatever the SVG leaves unpainted stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter);
    return image;
}

} // namespace taskicons
