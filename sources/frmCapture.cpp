/*
 * Runs the capture dialog: the mode is read from the stored settings or chosen by radio button,
 * and then one of two timed paths follows. Whole Screen clears the screen for the mode, waits on
 * timerCapture, grabs, and finishes in capturePicture. Select Region clears the same way, waits on
 * Timer2, grabs into Picture1, restores the desktop and opens fCaptureRectangle, which later calls
 * capturePicture with the cropped picture. A single dialog is kept in a QPointer, and the
 * DesktopController it owns does the clearing and restoring.
 */
#include "frmCapture.h"

#include "DesktopController.h"
#include "ImageBox.h"
#include "fCaptureRectangle.h"
#include "frmMain.h"
#include "modCapture.h"
#include "modINI.h"
#include "modProcessTasks.h"
#include "modSourceBasket.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kCaptureDelayMs = 500; // time the desktop or the main window takes to clear
constexpr int kSettleMs = 150;       // time the screen takes to repaint after the window left

QPointer<frmCapture>& loadedWindow() {
    static QPointer<frmCapture> window;
    return window;
}

} // namespace

frmCapture* frmCapture::fncLoad(frmMain& main) {
    if (!loadedWindow())
        loadedWindow() = new frmCapture(main);
    return loadedWindow();
}

frmCapture* frmCapture::fncLoaded() {
    return loadedWindow();
}

frmCapture::frmCapture(frmMain& main)
    : QDialog(&main), mMain(main), mDesktop(std::make_unique<DesktopController>()) {
    setWindowTitle(QStringLiteral("Capture"));
    setObjectName(QStringLiteral("frmCapture"));
    setModal(true);
    Label4 = new QLabel(QStringLiteral("Choose a screen to capture"), this);
    Frame2 = new QGroupBox(this);
    picFrame = new QWidget(Frame2);
    auto* options = new QVBoxLayout(picFrame);
    const char* captions[] = {"Desktop", "Foreground", "Background"};
    for (int i = 0; i < 3; ++i) {
        optCapture[i] = new QRadioButton(QString::fromLatin1(captions[i]), picFrame);
        optCapture[i]->setObjectName(QStringLiteral("optCapture%1").arg(i));
        options->addWidget(optCapture[i]);
        connect(optCapture[i], &QRadioButton::clicked, this, [this, i] { optCapture_Click(i); });
    }
    (new QVBoxLayout(Frame2))->addWidget(picFrame);
    cmdCapture = new QPushButton(QStringLiteral("Whole Screen"), this);
    CmdCustom = new QPushButton(QStringLiteral("Select Region"), this);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdCapture, CmdCustom, cmdExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);
    timerCapture = new QTimer(this);
    // Both timers get their interval set again before each start, because Foreground shortens it.
    timerCapture->setInterval(kCaptureDelayMs);
    Timer2 = new QTimer(this);
    Timer2->setInterval(kCaptureDelayMs);
    connect(cmdCapture, &QPushButton::clicked, this, &frmCapture::cmdCapture_Click);
    connect(CmdCustom, &QPushButton::clicked, this, &frmCapture::CmdCustom_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmCapture::cmdExit_Click);
    connect(timerCapture, &QTimer::timeout, this, &frmCapture::timerCapture_Timer);
    connect(Timer2, &QTimer::timeout, this, &frmCapture::Timer2_Timer);
    Form_Load();
}

frmCapture::~frmCapture() = default;

void frmCapture::setDesktopController(std::unique_ptr<DesktopController> controller) {
    mDesktop = std::move(controller);
}

void frmCapture::Form_Load() {
    mMode = modINI::gSetup.CaptureSettings.Mode;
    // A stored mode outside 0 to 2 checks no button but stays in mMode; Whole Screen and Select
    // Region then start no timer.
    if (mMode >= 0 && mMode < 3)
        optCapture[mMode]->setChecked(true);
}

void frmCapture::optCapture_Click(int Index) {
    mMode = Index;
}

void frmCapture::cmdExit_Click() {
    hide();
}

void frmCapture::cmdCapture_Click() {
    hide();
    subCapture(mMode);
}

void frmCapture::subCapture(int Index) {
    // The main window comes back once the grab is taken (capturePicture), never before it: shown
    // earlier it would be in the picture.
    switch (Index) {
    case 0:
        // The return value is ignored, since subRestoreAll undoes either way of clearing.
        mDesktop->fncMinimiseAll();
        // Desktop and Background grab the whole screen through source 0; only Foreground uses
        // source 1.
        mPendingSource = 0;
        timerCapture->setInterval(kCaptureDelayMs);
        timerCapture->start();
        break;
    case 1:
        // The screen as it is, once this window has left it.
        QCoreApplication::processEvents();
        mPendingSource = 1;
        timerCapture->setInterval(kSettleMs);
        timerCapture->start();
        break;
    case 2:
        mDesktop->subHideProgram();
        mPendingSource = 0;
        timerCapture->setInterval(kCaptureDelayMs);
        timerCapture->start();
        break;
    default:
        break;
    }
}

void frmCapture::timerCapture_Timer() {
    timerCapture->stop();
    capturePicture(mPendingSource);
}

void frmCapture::capturePic(int Index) {
    const QSize screen = modCapture::fncScreenSize();
    // Cleared first, so a grab that fails, or an index other than 0 or 1, leaves Picture1 null,
    // which subShowPictureForSelection checks.
    Picture1 = QImage();
    if (Index == 0)
        Picture1 = modCapture::CaptureScreen();
    else if (Index == 1)
        Picture1 = modCapture::CaptureWindow(0, 0, 0, screen.width(), screen.height());
}

void frmCapture::capturePicture(int Index, const QImage& region) {
    const QSize screen = modCapture::fncScreenSize();
    mMain.ibMainBox.CaptureFlag210 = false;
    QImage picture;
    if (Index == 0)
        picture = modCapture::CaptureScreen();
    else if (Index == 1)
        picture = modCapture::CaptureWindow(0, 0, 0, screen.width(), screen.height());
    else if (Index == 2)
        picture = region;
    else
        return;
    // A grab that failed has told the user; the previous image is never taken for a capture.
    if (!picture.isNull() && mMain.ibMainBox.setBitmapHandle(picture)) {
        modProcessTasks::gOriginalImage = mMain.ibMainBox.ImageData(7).image;
        // The capture has no file of its own, so the original file name is emptied.
        modProcessTasks::gOriginalFile.clear();
        subAddItemToBasket();
    }
    subRestoreMainWindow();
}

void frmCapture::subAddItemToBasket() {
    const QString routine = QStringLiteral("frmCapture.subAddItemToBasket");
    const auto& settings = modINI::gSetup.CaptureSettings;
    const QString path = modSourceBasket::fncSaveCaptureFile(
        mMain.ibMainBox.Picture(), settings.Folder, settings.GenericName, routine);
    // An empty path means the save failed, and no basket row is added.
    if (!path.isEmpty())
        modSourceBasket::fncAddFileToBasket(mMain, path, routine);
}

void frmCapture::subRestoreMainWindow() {
    // subRestoreAll does nothing when nothing was cleared, as in Foreground mode.
    mDesktop->subRestoreAll();
    mMain.showMaximized();
    mMain.subResize();
}

void frmCapture::CmdCustom_Click() {
    hide();
    // The dialog is hidden and its events processed before any clearing, so it is gone from the
    // screen in every mode, Foreground included.
    QCoreApplication::processEvents();
    switch (mMode) {
    case 0:
        mDesktop->fncMinimiseAll();
        Timer2->setInterval(kCaptureDelayMs);
        Timer2->start();
        break;
    case 1:
        Timer2->setInterval(kSettleMs);
        Timer2->start();
        break;
    case 2:
        mDesktop->subHideProgram();
        Timer2->setInterval(kCaptureDelayMs);
        Timer2->start();
        break;
    default:
        break;
    }
}

void frmCapture::Timer2_Timer() {
    Timer2->stop();
    // Desktop and Background grab through source 0 and Foreground through source 1; any other mode
    // never starts Timer2.
    capturePic(mMode == 1 ? 1 : 0);
    subShowPictureForSelection();
}

void frmCapture::subShowPictureForSelection() {
    // The screen is taken: the desktop comes back now, before the region window opens. A window
    // that opens while the window manager shows the desktop ends that state for itself alone, and
    // every other window would stay minimised whatever the user then chose.
    mDesktop->subRestoreAll();
    if (Picture1.isNull())
        subRestoreMainWindow(); // the failed grab was reported; there is nothing to select from
    else
        fCaptureRectangle::ShowPicture(mMain, Picture1);
    // Unloads after either branch, so the next fncLoad, whether from the region window's accept or
    // a new Capture command, builds a fresh dialog that reads the stored mode.
    subUnload();
}

void frmCapture::subUnload() {
    // Set to null at once, so fncLoad does not return this dialog while its deferred delete is
    // pending.
    loadedWindow() = nullptr;
    deleteLater();
}
