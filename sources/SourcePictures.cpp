#include "SourcePictures.h"

#include <QApplication>
#include <QStyle>

namespace sourcepictures {

QLabel* fncPicture(const QString& name, QWidget* parent) {
    static const QHash<QString, QStyle::StandardPixmap> kPictures{
        {QStringLiteral("picBar0"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("picBar1"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("picBar2"), QStyle::SP_TitleBarShadeButton},
        {QStringLiteral("picBar3"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("picFit"), QStyle::SP_FileDialogContentsView},
    };
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(QApplication::style()
                           ->standardIcon(kPictures.value(name, QStyle::SP_FileIcon))
                           .pixmap(16, 16));
    picture->hide();
    return picture;
}

} // namespace sourcepictures
