/*
 * Shows a full-screen, frameless, always-on-top window that holds the captured screen in an
 * ImageBox, while a RectSelection drives the drag, resize and move of a rectangle. ImageBoxView's
 * mouse signals feed the selection, and the pointer shapes it returns become the cursor. A single
 * window is kept in a QPointer; ShowPicture reuses or creates it, loads the picture and takes the
 * keyboard. Accept crops the picture to the rectangle and hands it to frmCapture; cancel restores
 * the desktop and main window and deletes this window.
 */
#include "fCaptureRectangle.h"

#include "DesktopController.h"
#include "ImageBoxView.h"
#include "SourcePictures.h"
#include "frmCapture.h"
#include "frmMain.h"
#include "modButtonPicture.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace {

constexpr int kToolbarRevealHeight = 10; // the pointer this near the top brings the toolbar back

// Holds the single loaded window. The QPointer turns null by itself once the window is destroyed,
// and subCancel also clears it.
QPointer<fCaptureRectangle>& loadedWindow() {
    static QPointer<fCaptureRectangle> window;
    return window;
}

} // namespace

fCaptureRectangle* fCaptureRectangle::fncLoaded() {
    return loadedWindow();
}

fCaptureRectangle* fCaptureRectangle::ShowPicture(frmMain& main, const QImage& cPic) {
    if (!loadedWindow())
        loadedWindow() = new fCaptureRectangle(main);
    fCaptureRectangle* w = loadedWindow();
    QCoreApplication::processEvents();
    w->selection.subClearSelection();
    w->ibBox.setBitmapHandle(cPic);
    // One picture pixel on one screen pixel: on a scaled display the whole screen is shown.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: at a device pixel ratio of 2 the zoom is 50, so each picture pixel takes half a
    // logical unit, which is one physical pixel.
    w->ibBox.setZoom(100.0 / (screen ? screen->devicePixelRatio() : 1.0));
    w->show();
    w->raise();
    w->activateWindow();
    // The keyboard is taken once the window is on the screen (a window not yet mapped cannot
    // take it), so that Esc reaches it wherever the focus was.
    w->windowHandle()->installEventFilter(w);
    w->grabKeyboard();
    w->cmdBar_Click(0);
    return w;
}

fCaptureRectangle::fCaptureRectangle(frmMain& main)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mMain(main) {
    setObjectName(QStringLiteral("fCaptureRectangle"));
    // Closing deletes the window. The QPointer in loadedWindow then reads null, so ShowPicture
    // builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    ImageBox1 = new ImageBoxView(&ibBox, this);
    ImageBox1->setObjectName(QStringLiteral("ImageBox1"));
    picPosition = new QWidget(this);
    Toolbar1 = new QWidget(picPosition);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(Toolbar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    const char* tips[] = {"Select a new region", "Capture the selected region", "Hide the toolbar",
                          "Cancel"};
    for (int i = 0; i < 4; ++i) {
        cmdBar[i] = new QPushButton(Toolbar1);
        cmdBar[i]->setObjectName(QStringLiteral("cmdBar%1").arg(i));
        cmdBar[i]->setToolTip(QString::fromLatin1(tips[i]));
        cmdBar[i]->setFixedSize(28, 26);
        bar->addWidget(cmdBar[i]);
        connect(cmdBar[i], &QPushButton::clicked, this, [this, i] { cmdBar_Click(i); });
    }
    // The first two integers of each mouse signal are ignored; the last two reach the selection as
    // its coordinates.
    connect(ImageBox1, &ImageBoxView::MouseDown, this,
            [this](int, int, int x, int y) { ImageBox1_MouseDown(x, y); });
    connect(ImageBox1, &ImageBoxView::MouseMove, this,
            [this](int, int, int x, int y) { ImageBox1_MouseMove(x, y); });
    connect(ImageBox1, &ImageBoxView::MouseUp, this, [this] { ImageBox1_MouseUp(); });
    connect(ImageBox1, &ImageBoxView::DblClick, this, [this] { ImageBox1_DblClick(); });
    Form_Load();
}

fCaptureRectangle::~fCaptureRectangle() {
    for (QPushButton* b : cmdBar)
        modButtonPicture::subRemoveButtonPicture(b);
}

void fCaptureRectangle::Form_Load() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(area);
    for (int i = 0; i < 4; ++i)
        modButtonPicture::subSetButtonPicture(
            cmdBar[i], sourcepictures::fncPicture(QStringLiteral("picBar%1").arg(i), this));
    ibBox.MouseToolValue = 15;
    ibBox.DrawMode = 1;
    ibBox.setAutoZoom(false);
    ibBox.setZoom(100);
    ImageBox1->setGeometry(0, 0, area.width(), area.height());
    picPosition->move(5, 5);
    Toolbar1->adjustSize();
    picPosition->resize(Toolbar1->size());
    cmdBar_Click(0);
    picPosition->raise();
    Toolbar1->show();
}

void fCaptureRectangle::subSetPointer(RectSelection::Pointer pointer) {
    ImageBox1->setCursor(fncCursorShape(pointer));
}

void fCaptureRectangle::ImageBox1_MouseDown(int x, int y) {
    selection.subMouseDown(x, y);
    // A press that starts a move shows the four-way arrow at once, before any movement.
    if (selection.state() == RectSelection::State::Moving)
        subSetPointer(RectSelection::Pointer::SizeAll);
}

void fCaptureRectangle::ImageBox1_MouseMove(int x, int y) {
    subSetPointer(selection.fncMouseMove(x, y));
    // The picture covers the whole window, so the top edge of the picture brings a hidden
    // toolbar back as the window's own top edge would.
    const auto s = selection.state();
    // Example: a y of 4 while only hovering shows the toolbar, but the same y during a drag,
    // resize or move leaves the toolbar as it is.
    if (y < kToolbarRevealHeight && s != RectSelection::State::Drawing &&
        s != RectSelection::State::Resizing && s != RectSelection::State::Moving)
        Toolbar1->setVisible(true);
}

void fCaptureRectangle::ImageBox1_MouseUp() {
    selection.subMouseUp();
}

void fCaptureRectangle::ImageBox1_DblClick() {
    // A double click inside the rectangle accepts it; anywhere else it toggles the toolbar.
    if (selection.hovered() == RectSelection::kInside) {
        subAccept();
        return;
    }
    Toolbar1->setVisible(!Toolbar1->isVisible());
    subSetPointer(RectSelection::Pointer::Default);
}

void fCaptureRectangle::mouseMoveEvent(QMouseEvent* event) {
    if (event->position().y() < kToolbarRevealHeight)
        Toolbar1->setVisible(true);
    QWidget::mouseMoveEvent(event);
}

void fCaptureRectangle::mouseDoubleClickEvent(QMouseEvent*) {
    subCancel();
}

void fCaptureRectangle::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        subCancel();
    else
        QWidget::keyPressEvent(event);
}

void fCaptureRectangle::hideEvent(QHideEvent* event) {
    // Every hide gives the keyboard back and resets mKeyboardTaken, so the next ShowPicture can
    // take the keyboard again through the filter.
    releaseKeyboard();
    mKeyboardTaken = false;
    QWidget::hideEvent(event);
}

bool fCaptureRectangle::eventFilter(QObject* watched, QEvent* event) {
    // Asks only when the native window is exposed, Qt already names this widget the grabber, and
    // no earlier request in this showing succeeded. A refused request is tried again on the next
    // expose.
    if (watched == windowHandle() && event->type() == QEvent::Expose && isVisible() &&
        windowHandle()->isExposed() && keyboardGrabber() == this && !mKeyboardTaken)
        mKeyboardTaken = windowHandle()->setKeyboardGrabEnabled(true);
    return QWidget::eventFilter(watched, event);
}

void fCaptureRectangle::cmdBar_Click(int Index) {
    switch (Index) {
    case 0:
        selection.subStartSelecting();
        break;
    case 1:
        subAccept();
        break;
    case 2:
        Toolbar1->setVisible(!Toolbar1->isVisible());
        break;
    case 3:
        subCancel();
        break;
    default:
        break;
    }
}

void fCaptureRectangle::subAccept() {
    // Nothing is captured until a rectangle is chosen.
    if (!selection.fncHasRectangle())
        return;
    subSetPointer(RectSelection::Pointer::Default);
    // The rectangle is chosen in displayed pixels; the picture is cut in its own.
    const double scale = 100.0 / ibBox.Zoom();
    const QRect shown = selection.fncCropRect();
    // The selection is cleared before the crop, so a crop that fails leaves the window open with
    // no rectangle.
    selection.subClearSelection();
    const auto picturePixels = [scale](int displayed) {
        return int(std::lround(displayed * scale));
    };
    if (!ibBox.CropRect(picturePixels(shown.left()), picturePixels(shown.top()),
                        picturePixels(shown.right() + 1), picturePixels(shown.bottom() + 1)))
        return;
    ibBox.AfterCrop();
    hide();
    // fncLoad builds a fresh capture window, since Select Region unloaded the earlier one. Source
    // 2 passes the cropped picture straight to it to store and add to the basket.
    frmCapture::fncLoad(mMain)->capturePicture(2, ibBox.Picture());
    mMain.show();
}

void fCaptureRectangle::subCancel() {
    hide();
    subSetPointer(RectSelection::Pointer::Default);
    // A temporary controller is enough, because the clearing record is shared by every controller.
    DesktopController().subRestoreAll(); // the desktop the capture cleared comes back as it was
    mMain.showMaximized();
    // Cleared at once, so a ShowPicture before the deferred delete builds a new window instead of
    // reusing this one.
    loadedWindow() = nullptr;
    deleteLater();
}
