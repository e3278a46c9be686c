#include "modButtonPicture.h"

#include "ButtonPictureImage.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>

namespace modButtonPicture {
namespace {

// The style a picture button paints with: its former style does the work, then the picture is
// combined into the result. It also remembers what removal must put back.
class ButtonPictureStyle : public QProxyStyle {
  public:
    ButtonPictureStyle(QStyle* base, QStyle* previous, QLabel* picture)
        : QProxyStyle(base), mPrevious(previous), mPicture(picture) {}

    void setPicture(QLabel* picture) { mPicture = picture; }
    QStyle* previous() const { return mPrevious; }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const QImage picture = pictureSurface();
        if (element != CE_PushButton || picture.isNull() || option->rect.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // Paint the button off screen first, so the face and the picture reach the screen in
        // one step and never flicker.
        const qreal ratio = painter->device()->devicePixelRatioF();
        QImage face(option->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        {
            QPainter offscreen(&face);
            offscreen.setFont(painter->font());
            offscreen.setPen(painter->pen());
            offscreen.setBrush(painter->brush());
            offscreen.setRenderHints(painter->renderHints());
            offscreen.translate(-option->rect.topLeft());
            QProxyStyle::drawControl(element, option, &offscreen, widget);
        }
        // A picture drawn for this screen's ratio is used as it is; any other is scaled to it.
        const QSize device = (picture.deviceIndependentSize() * ratio).toSize();
        QImage scaled = picture.size() == device ? picture
                                                 : picture.scaled(device, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation);
        // A button that cannot be pressed must not look as if it could.
        if (!(option->state & State_Enabled))
            scaled = ButtonPictureImage::fncDisabledPicture(scaled);
        ButtonPictureImage::subCombinePicture(face, scaled, ratio);
        painter->drawImage(option->rect.topLeft(), face);
    }

  private:
    // The label's drawing surface: its pixmap over its white background, the pixmap's size and
    // device pixel ratio.
    QImage pictureSurface() const {
        if (!mPicture)
            return {};
        const QPixmap pixmap = mPicture->pixmap();
        if (pixmap.isNull())
            return {};
        QImage surface(pixmap.size(), QImage::Format_RGB32);
        surface.setDevicePixelRatio(pixmap.devicePixelRatio());
        surface.fill(Qt::white);
        QPainter painter(&surface);
        painter.drawPixmap(QPoint(0, 0), pixmap);
        return surface;
    }

    QPointer<QStyle> mPrevious; // null: the application's style
    QPointer<QLabel> mPicture;
};

ButtonPictureStyle* installedStyle(const QPushButton* button) {
    for (QObject* child : button->children()) {
        if (auto* style = dynamic_cast<ButtonPictureStyle*>(child))
            return style;
    }
    return nullptr;
}

void preparePicture(const QPushButton* button, QLabel* picture) {
    picture->setFont(button->font());
    picture->setAutoFillBackground(true);
    QPalette palette = picture->palette();
    palette.setColor(QPalette::Window, Qt::white);
    picture->setPalette(palette);
    picture->hide();
    picture->adjustSize();
}

} // namespace

void subSetButtonPicture(QPushButton* button, QLabel* picture) {
    if (!button || !picture)
        return;
    preparePicture(button, picture);
    const QFontMetrics metrics(picture->font());
    button->setText(ButtonPictureImage::fncPaddedCaption(
        button->text(), button->width(),
        [&](const QString& text) { return metrics.horizontalAdvance(text); }));

    if (ButtonPictureStyle* installed = installedStyle(button)) {
        installed->setPicture(picture);
        button->update();
        return;
    }
    QStyle* previous = button->testAttribute(Qt::WA_SetStyle) ? button->style() : nullptr;
    // A fresh instance of the current style, owned by the proxy, so the shared one is untouched.
    QStyle* base = QStyleFactory::create(button->style()->name());
    auto* style = new ButtonPictureStyle(base, previous, picture);
    style->setParent(button);
    button->setStyle(style);
}

void subRemoveButtonPicture(QPushButton* button) {
    if (!button)
        return;
    ButtonPictureStyle* installed = installedStyle(button);
    if (!installed)
        return;
    button->setStyle(installed->previous());
    delete installed;
    button->update();
}

bool fncHasButtonPicture(const QPushButton* button) {
    return button && installedStyle(button) != nullptr;
}

} // namespace modButtonPicture
