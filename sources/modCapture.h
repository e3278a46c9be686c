#pragma once
// Turning what is on the display into a picture.
//
// CaptureWindow copies a rectangle of a window (0: the whole display) as it is on the screen;
// CaptureScreen is the whole primary screen. A grab that fails tells the user ("There was an
// internal error! Please try again!") and gives a null image, so no caller ever takes an older
// picture for the new capture.
#include <QImage>
#include <QtGlobal>

namespace modCapture {

QImage CaptureScreen();
QImage CaptureWindow(quintptr hWnd, int Left, int Top, int Width, int Height);
// The primary screen's size in pixels.
QSize fncScreenSize();

} // namespace modCapture
