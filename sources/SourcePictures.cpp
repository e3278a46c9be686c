/*
 * Builds the hidden labels that carry the source windows' button pictures. "picBar0" gets a
 * picture painted here, the other known names map to the style's standard icons, and any other
 * name gets the style's file icon.
 */
#include "SourcePictures.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace sourcepictures {

namespace {

// "Select a new region": a dashed selection frame with a cross at its corner, drawn here since
// no standard picture says it.
QPixmap regionPicture() {
    // A 16 by 16 transparent pixmap, the same size the standard icons are drawn at in fncPicture.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1, Qt::DashLine));
    p.drawRect(1, 1, 10, 9);
    p.setPen(QPen(QColor(0x20, 0x60, 0xc0), 1));
    p.drawLine(12, 8, 12, 15);
    p.drawLine(9, 12, 15, 12);
    return picture;
}

} // namespace

QLabel* fncPicture(const QString& name, QWidget* parent) {
    // This table is built once, on the first call. "picBar0" is not in it because it is drawn
    // rather than looked up.
    static const QHash<QString, QStyle::StandardPixmap> kPictures{
        {QStringLiteral("picBar1"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("picBar2"), QStyle::SP_TitleBarShadeButton},
        {QStringLiteral("picBar3"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("picFit"), QStyle::SP_FileDialogContentsView},
    };
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(name == QLatin1String("picBar0")
                           ? regionPicture()
                           : QApplication::style()
                                 ->standardIcon(kPictures.value(name, QStyle::SP_FileIcon))
                                 .pixmap(16, 16));
    picture->hide();
    return picture;
}

} // namespace sourcepictures
