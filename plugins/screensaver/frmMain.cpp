/*
 * Shows the package's pictures one after another with fireworks drawn over them, driven by four
 * timers. Timer1 draws a fireworks frame onto the canvas and repaints, Timer2 launches rockets,
 * timerSound replays the clip, and tmrShow moves to the next picture. The constructor only sets up
 * the timers, and Form_Load must be called before anything starts. In a preview only tmrShow can
 * run: the picture is drawn stretched, never fitted or drawn on, and input does not end it.
 */
#include "frmMain.h"

#include "DialogService.h"
#include "MemorySound.h"
#include "modConvert.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace screensaver {

namespace {

// At 10 ms per tick the canvas is redrawn at most 100 times a second.
constexpr int kFrameMs = 10;
constexpr int kSoundMs = 3000;

// Only the rocket speed and the five pattern switches go to the engine, in checkbox order
// (Regular, Smiley, Star, Spiral, Random). The tail length is passed with each frame, and the
// launch rate sets Timer2.
fireworks::Fireworks::Settings fireworksSettings(const pluginsettings::PluginSettings& s) {
    fireworks::Fireworks::Settings settings;
    settings.RocketSpeed = s.RocketSpeed;
    settings.Patterns = {s.ShowRegular, s.ShowSmiley, s.ShowStar, s.ShowSpiral, s.ShowRandom};
    return settings;
}

// The steps of a picture change, reported with an error so the user can say where it failed.
enum class NextImageStep { Start = 0, Extract = 1010, Load = 1020, Show = 1030 };

} // namespace

frmMain::frmMain(package::PackageReader& package, const pluginsettings::PluginSettings& settings,
                 bool preview, fireworks::Random random)
    : package_(package), settings_(settings), preview_(preview),
      fireworks_(fireworksSettings(settings), std::move(random)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Both branches of paintEvent fill the whole rectangle first, so Qt need not erase the window
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Timer1.setInterval(kFrameMs);
    Timer2.setInterval(settings.LaunchRate);
    timerSound.setInterval(kSoundMs);
    // Transition is in seconds and the interval in milliseconds: a Transition of 5 gives 5000 ms.
    tmrShow.setInterval(settings.Transition * 1000);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
    connect(&timerSound, &QTimer::timeout, this, &frmMain::timerSound_Timer);
    connect(&tmrShow, &QTimer::timeout, this, &frmMain::tmrShow_Timer);
}

frmMain::~frmMain() = default;

// The error pointer may be null. In a preview the frame, launch and sound timers stay stopped and
// picMain_ keeps image 0 unfitted.
bool frmMain::Form_Load(QString* error) {
    background_ = modConvert::fncResolveOleColor(modConvert::OleColor(settings_.BgColor));
    picMain_ = package_.loadImage(0);
    if (picMain_.isNull()) {
        if (error)
            *error = package_.errorString();
        return false;
    }
    currentImage_ = 0;
    if (!preview_) {
        if (settings_.PlayMusic) {
            // If the resource cannot be opened, sound_ stays null. The sound timer still starts,
            // but its ticks do nothing.
            QFile clip(QStringLiteral(":/SOUND/SOUND"));
            if (clip.open(QIODevice::ReadOnly))
                sound_ = std::make_unique<MemorySound>(clip.readAll());
            timerSound.start();
        }
        // This sets the window to the primary screen's geometry before the picture is fitted to
        // the window's screen.
        if (settings_.UseDesktop)
            subDesktopBackground();
        subTakePicture(picMain_);
        Timer1.start();
        Timer2.start();
    }
    // The slide show runs only with two or more pictures, in a preview as well.
    if (package_.images().size() > 1)
        tmrShow.start();
    return true;
}

void frmMain::subDesktopBackground() {
    // Without a primary screen the geometry is left alone and desktop_ stays null, so paintEvent
    // draws no desktop.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
        desktop_ = screen->grabWindow(0);
    }
}

void frmMain::subEnd() {
    // In a preview a failed picture change leaves tmrShow running. Because currentImage_ is
    // unchanged, the next tick retries the same picture.
    if (preview_)
        return;
    tmrShow.stop();
    Timer1.stop();
    Timer2.stop();
    timerSound.stop();
    close();
}

void frmMain::subTakePicture(const QImage& picture) {
    const QScreen* shown = screen();
    // Without a screen an empty size is passed to the fitting.
    picMain_ = fireworks::fncFittedPicture(picture, shown ? shown->size() : QSize());
    // The canvas is replaced, and cleared to black, only when the fitted size changes. With an
    // equal size, the trails already on it stay.
    if (Picture1_.size() != picMain_.size()) {
        Picture1_ = QImage(picMain_.size(), QImage::Format_RGB32);
        Picture1_.fill(Qt::black);
    }
}

void frmMain::Form_Resize() {
    // This must run again whenever the window or the canvas changes size, which is why
    // fncNextImage calls it after subTakePicture.
    Picture1Pos_ = fireworks::fncCenteredPosition(size(), Picture1_.size());
}

void frmMain::subPaintPreview(QSize previewSize) {
    // paintEvent uses an empty previewSize_ as the whole widget.
    previewSize_ = previewSize;
    update();
}

// Only two step codes can reach the message: 1010 when the bytes cannot be extracted, 1020 when
// they cannot be decoded. Wrapping works like this: with 3 pictures and currentImage_ 2, next
// becomes 3, which is past the end, so it wraps to 0.
void frmMain::fncNextImage() {
    NextImageStep step = NextImageStep::Start;
    QString problem;
    int next = currentImage_ + 1;
    if (next >= package_.images().size())
        next = 0;
    step = NextImageStep::Extract;
    const std::optional<QByteArray> bytes = package_.imageBytes(next);
    if (bytes) {
        step = NextImageStep::Load;
        QString why;
        const QImage picture = package::decodeImage(*bytes, &why);
        if (!picture.isNull()) {
            step = NextImageStep::Show;
            currentImage_ = next;
            if (preview_) {
                picMain_ = picture;
                subPaintPreview(previewSize_);
            } else {
                subTakePicture(picture);
                Form_Resize();
            }
            return;
        }
        // Pictures are numbered from 1 for the user: index 1 reads "Image 2".
        problem = QStringLiteral("Image %1 of the package cannot be shown.").arg(next + 1);
    } else {
        problem = package_.errorString();
    }
    // A modal box runs its own event loop: no further picture change until it is answered.
    reportingError_ = true;
    // The text is the step code, a newline, then the problem, for example "1020" above "Image 2 of
    // the package cannot be shown.".
    shell::fncMsgBox(QString::number(int(step)) + QLatin1Char('\n') + problem,
                     shell::MsgButtons::OK, shell::MsgIcon::None, {}, this);
    reportingError_ = false;
    subEnd();
}

void frmMain::Timer1_Timer() {
    // Each frame draws the fireworks onto the canvas over picMain_ and then asks for a repaint.
    fireworks_.subFrame(Picture1_, picMain_, settings_.TailLength);
    update();
}

void frmMain::Timer2_Timer() {
    // Rockets are placed within the window's current size.
    fireworks_.subAddRocket(width(), height());
}

void frmMain::timerSound_Timer() {
    if (sound_)
        sound_->play();
}

void frmMain::tmrShow_Timer() {
    if (!reportingError_)
        fncNextImage();
}

void frmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (preview_) {
        painter.fillRect(rect(), Qt::black);
        // The picture is scaled into the rectangle at the top-left corner.
        painter.drawImage(QRect(QPoint(0, 0), previewSize_.isEmpty() ? size() : previewSize_),
                          picMain_);
        return;
    }
    // Layers from bottom to top: the background colour, the desktop copy at the origin, then the
    // canvas with the fireworks at its centred position.
    painter.fillRect(rect(), background_);
    if (!desktop_.isNull())
        painter.drawPixmap(0, 0, desktop_);
    fireworks::subPaintFireworks(painter, Picture1Pos_, Picture1_, fireworks_.windowPoints());
}

void frmMain::mousePressEvent(QMouseEvent*) {
    subEnd();
}

// Keys that type a character end the show; a modifier pressed alone does not.
void frmMain::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty())
        subEnd();
}

void frmMain::resizeEvent(QResizeEvent*) {
    Form_Resize();
}

} // namespace screensaver
