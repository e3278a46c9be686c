#include "Text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace imageops {

namespace {

QFont fontOf(const TextStyle& style) {
    QFont font(style.fontName);
    const double points = style.pointSize > 0 ? style.pointSize : kDefaultTextPointSize;
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStyleStrategy(style.antiAlias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

} // namespace

QSize textSize(const QString& text, const TextStyle& style) {
    const QFontMetricsF metrics(fontOf(style));
    return {int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height()))};
}

ImageResult drawTextInPlace(QImage& image, QPoint at, const QString& text, const TextStyle& style) {
    if (!std::isfinite(style.angle))
        return ImageResult::failure(OpError::InvalidArgument,
                                    QStringLiteral("The text angle is not a number."));
    if (ImageResult owned = makeOwnWorkingImage(image); !owned.ok())
        return owned;
    const QFont font = fontOf(style);
    const QSize box = textSize(text, style);
    const int left = style.layout == TextLayout::Centre  ? -(box.width() / 2)
                     : style.layout == TextLayout::Right ? -box.width()
                                                         : 0;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, style.antiAlias);
    painter.setRenderHint(QPainter::TextAntialiasing, style.antiAlias);
    painter.translate(at);
    painter.rotate(-style.angle); // QPainter turns clockwise on screen
    if (!style.transparent)
        painter.fillRect(QRect(QPoint(left, 0), box), QColor::fromRgba(style.backColor));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(style.color));
    painter.drawText(QPointF(left, QFontMetricsF(font).ascent()), text);
    painter.end();
    return ImageResult::success(image);
}

ImageResult drawText(const QImage& image, QPoint at, const QString& text, const TextStyle& style) {
    return onSharedCopy(image, [&](QImage& own) { return drawTextInPlace(own, at, text, style); });
}

} // namespace imageops
