#include "frmMain.h"

#include "MemorySound.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace greeting {

namespace {

constexpr int kFrameMs = 10;
constexpr int kRocketSpeed = 50;
constexpr int kFadeAlpha = 30;

fireworks::Fireworks::Settings greetingFireworks() {
    fireworks::Fireworks::Settings settings;
    settings.RocketSpeed = kRocketSpeed;
    settings.GreetingChoice = true;
    return settings;
}

} // namespace

frmMain::frmMain(package::PackageReader& package, fireworks::Random random)
    : package_(package), fireworks_(greetingFireworks(), std::move(random)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Timer1.setInterval(kFrameMs);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
}

frmMain::~frmMain() = default;

bool frmMain::Form_Load(QString* error) {
    picMain_ = package_.loadImage(0);
    if (picMain_.isNull()) {
        if (error)
            *error = package_.errorString();
        return false;
    }
    Picture1_ = picMain_.convertToFormat(QImage::Format_RGB32);
    Picture1Pos_ = QPoint(0, 0);
    maximised_ = false;
    QFile clip(QStringLiteral(":/SOUND/SOUND"));
    if (clip.open(QIODevice::ReadOnly))
        sound_ = std::make_unique<MemorySound>(clip.readAll());
    resize(picMain_.size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    return true;
}

void frmMain::subEnd() {
    Timer1.stop();
    close();
}

void frmMain::Picture1_Click() {
    Timer1.start();
    fireworks_.subAddRocketAt(mouseDown_, Picture1_.height());
    if (sound_)
        sound_->play();
}

void frmMain::Timer1_Timer() {
    fireworks_.subFrame(Picture1_, picMain_, kFadeAlpha);
    update();
}

void frmMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    fireworks::subPaintFireworks(painter, Picture1Pos_, Picture1_, fireworks_.windowPoints());
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (canvasRect().contains(at))
        mouseDown_ = at - Picture1Pos_;
}

void frmMain::mouseReleaseEvent(QMouseEvent* event) {
    if (canvasRect().contains(event->position().toPoint()))
        Picture1_Click();
}

// The maximised size arrives from the window system after the state change.
void frmMain::resizeEvent(QResizeEvent*) {
    if (maximised_)
        Picture1Pos_ = fireworks::fncCenteredPosition(size(), Picture1_.size());
}

void frmMain::mouseDoubleClickEvent(QMouseEvent*) {
    subEnd();
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->text().isEmpty())
        return; // a modifier alone types nothing
    // The usage line tells the user to press 'F': with Shift or Caps Lock it toggles too.
    if (event->text().compare(QLatin1String("f"), Qt::CaseInsensitive) != 0) {
        subEnd();
        return;
    }
    // The geometry is set as well as the state, so the window also fills the screen where no
    // window manager maximises it.
    if (!maximised_) {
        maximised_ = true;
        normalPosition_ = pos();
        if (QScreen* screen = this->screen())
            setGeometry(screen->availableGeometry());
        setWindowState(Qt::WindowMaximized);
        Picture1Pos_ = fireworks::fncCenteredPosition(size(), Picture1_.size());
    } else {
        maximised_ = false;
        setWindowState(Qt::WindowNoState);
        Picture1Pos_ = QPoint(0, 0);
        setGeometry(QRect(normalPosition_, picMain_.size()));
    }
    update();
}

} // namespace greeting
