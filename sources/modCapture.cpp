#include "modCapture.h"

#include "DialogService.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace modCapture {

namespace {

void subInternalError() {
    shell::fncMsgBox(QStringLiteral("There was an internal error! Please try again!"),
                     shell::MsgButtons::OK, shell::MsgIcon::Information,
                     QStringLiteral("INTERNAL ERROR!"));
}

} // namespace

QSize fncScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

QImage CaptureWindow(quintptr hWnd, int Left, int Top, int Width, int Height) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage picture;
    if (screen && Width > 0 && Height > 0) {
        // The arguments are the screen's own pixels; the grab takes device-independent ones and
        // gives the screen's pixels back, so a scaled display is grabbed whole, at its real size.
        const qreal ratio = screen->devicePixelRatio();
        const auto independent = [ratio](int pixels) { return qRound(pixels / ratio); };
        picture = screen
                      ->grabWindow(WId(hWnd), independent(Left), independent(Top),
                                   independent(Width), independent(Height))
                      .toImage();
        picture.setDevicePixelRatio(1);
        if (!picture.isNull() && picture.size() != QSize(Width, Height))
            picture = picture.copy(0, 0, Width, Height); // rounding: exactly the pixels asked for
    }
    if (picture.isNull()) {
        subInternalError();
        return {};
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage CaptureScreen() {
    const QSize size = fncScreenSize();
    return CaptureWindow(0, 0, 0, size.width(), size.height());
}

} // namespace modCapture
