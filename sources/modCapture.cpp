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
    if (screen && Width > 0 && Height > 0)
        picture = screen->grabWindow(WId(hWnd), Left, Top, Width, Height).toImage();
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
