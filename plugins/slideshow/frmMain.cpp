/*
 * A full-screen frameless window that draws the current picture over a filled background and keeps
 * a 260 x 60 button panel centred at the bottom. subShowImage loads a picture by index from the
 * package and refits it; Previous, Next and the timer all go through it, wrapping at both ends of
 * the picture list. Play swaps its button for Pause in the same spot and starts tmrShow, while
 * Pause, Previous, Next and Exit stop it.
 */
#include "frmMain.h"

#include "DialogService.h"
#include "Fireworks.h"
#include "PictureButton.h"
#include "modConvert.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace slideshow {

namespace {

constexpr QSize kPanelSize(260, 60);
constexpr int kButtonHeight = 60;
// These bound the seconds between pictures; subApplyOptions clamps the package's value, so 0
// becomes 1 and 15 becomes 9.
constexpr int kShortestInterval = 1;
constexpr int kLongestInterval = 9;

PictureButton* makeButton(const char* name, ButtonSymbol symbol, int x, int width, QWidget* panel) {
    const QSize size(width, kButtonHeight);
    auto* button = new PictureButton(fncButtonPicture(symbol, size, false),
                                     fncButtonPicture(symbol, size, true), panel);
    button->setObjectName(QString::fromLatin1(name));
    button->move(x, 0);
    return button;
}

} // namespace

frmMain::frmMain(package::PackageReader& package) : package_(package) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // paintEvent fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    picControls_ = new QWidget(this);
    picControls_->setObjectName(QStringLiteral("picControls"));
    picControls_->setFixedSize(kPanelSize);
    picControls_->setAutoFillBackground(true);
    picControls_->setBackgroundRole(QPalette::Base);
    cmdPrevious_ = makeButton("cmdPrevious", ButtonSymbol::Previous, 0, 70, picControls_);
    cmdPlay_ = makeButton("cmdPlay", ButtonSymbol::Play, 70, 53, picControls_);
    cmdNext_ = makeButton("cmdNext", ButtonSymbol::Next, 123, 70, picControls_);
    cmdExit_ = makeButton("cmdExit", ButtonSymbol::Exit, 193, 66, picControls_);
    // Pause starts beyond the panel's 260-pixel width; cmdPlay_Click moves it onto Play's place
    // before showing it.
    cmdPause_ = makeButton("cmdPause", ButtonSymbol::Pause, 280, 53, picControls_);
    cmdPause_->hide();
    connect(cmdPrevious_, &PictureButton::clicked, this, &frmMain::cmdPrevious_Click);
    connect(cmdPlay_, &PictureButton::clicked, this, &frmMain::cmdPlay_Click);
    connect(cmdNext_, &PictureButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdExit_, &PictureButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdPause_, &PictureButton::clicked, this, &frmMain::cmdPause_Click);
    connect(&tmrShow, &QTimer::timeout, this, &frmMain::tmrShow_Timer);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // This runs after setGeometry so the panel is centred on the screen size.
    subPlacePanel();
}

void frmMain::subApplyOptions(const package::SlideShowOptions& options) {
    background_ = modConvert::fncResolveOleColor(modConvert::OleColor(options.BackColor));
    const int seconds = std::clamp<int>(options.Interval, kShortestInterval, kLongestInterval);
    tmrShow.setInterval(seconds * 1000);
    update();
}

bool frmMain::subShowImage(int number) {
    const QImage picture = package_.loadImage(number);
    if (picture.isNull()) {
        // The timer is stopped before the message box so no further tick tries another picture
        // while the box is open; current_ keeps its old value.
        tmrShow.stop();
        shell::fncMsgBox(package_.errorString(), shell::MsgButtons::OK, shell::MsgIcon::None, {},
                         this);
        close();
        return false;
    }
    current_ = number;
    original_ = picture;
    subFitPicture();
    return true;
}

void frmMain::subFitPicture() {
    picture_ = fireworks::fncFittedPictureOnScreen(original_, size(), devicePixelRatioF());
    pictureAt_ = fireworks::fncCenteredPosition(size(), pictureSize());
    update();
}

void frmMain::subPlacePanel() {
    picControls_->move((width() - kPanelSize.width()) / 2, height() - kPanelSize.height());
    picControls_->raise();
}

void frmMain::cmdPrevious_Click() {
    tmrShow.stop();
    // Going back from picture 0 wraps to the last one.
    const int last = int(package_.images().size()) - 1;
    subShowImage(current_ - 1 < 0 ? last : current_ - 1);
}

void frmMain::cmdNext_Click() {
    tmrShow.stop();
    tmrShow_Timer();
}

void frmMain::cmdPlay_Click() {
    cmdPlay_->hide();
    cmdPause_->move(cmdPlay_->pos());
    cmdPause_->show();
    tmrShow.start();
}

void frmMain::cmdPause_Click() {
    tmrShow.stop();
    cmdPause_->hide();
    cmdPlay_->show();
}

void frmMain::cmdExit_Click() {
    tmrShow.stop();
    close();
}

void frmMain::tmrShow_Timer() {
    // After the last picture the show starts over at 0; for example, with 5 pictures, picture 4 is
    // followed by 0.
    const int next = current_ + 1 >= package_.images().size() ? 0 : current_ + 1;
    subShowImage(next);
}

void frmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.drawImage(pictureAt_, picture_);
}

void frmMain::resizeEvent(QResizeEvent*) {
    // While minimized, the layout made for the last normal size is kept.
    if (isMinimized())
        return;
    subPlacePanel();
    // Before the first picture is loaded there is nothing to fit.
    if (!original_.isNull())
        subFitPicture();
}

void frmMain::mouseDoubleClickEvent(QMouseEvent*) {
    close();
}

} // namespace slideshow
