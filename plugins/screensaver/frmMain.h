#pragma once
// The screensaver's window: the package's pictures one after the other in the middle of a
// full-screen window, fireworks drawn over the picture and fading into it, an optional sound and
// an optional copy of the desktop around the picture. In a preview the same window, embedded in
// the host's window, shows only the picture stretched to the preview and ends on nothing.
#include "Fireworks.h"
#include "PackageReader.h"
#include "PluginSettings.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

class MemorySound;

namespace screensaver {

class frmMain : public QWidget {
    Q_OBJECT

  public:
    frmMain(package::PackageReader& package, const pluginsettings::PluginSettings& settings,
            bool preview, fireworks::Random random);
    ~frmMain() override;

    // The load step: reads the first picture and starts the timers. False (with the message)
    // when the first picture cannot be shown.
    bool Form_Load(QString* error);
    // Ends the show, except in a preview.
    void subEnd();
    // Shows the next picture of the package, after the last the first again.
    void fncNextImage();
    void Form_Resize();
    // Draws the current picture stretched over the whole preview.
    void subPaintPreview(QSize previewSize);

    int currentImage() const { return currentImage_; }
    const QImage& canvas() const { return Picture1_; }
    QPoint canvasPosition() const { return Picture1Pos_; }
    bool imageTimerRuns() const { return tmrShow.isActive(); }
    bool soundTimerRuns() const { return timerSound.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Timer1_Timer();
    void Timer2_Timer();
    void timerSound_Timer();
    void tmrShow_Timer();
    void subDesktopBackground();
    // Takes a picture as the one shown: fitted into the screen, with the canvas at its size.
    void subTakePicture(const QImage& picture);

    package::PackageReader& package_;
    pluginsettings::PluginSettings settings_;
    bool preview_;
    fireworks::Fireworks fireworks_;
    QImage picMain_;
    QImage Picture1_;
    QPoint Picture1Pos_;
    QSize previewSize_;
    QPixmap desktop_;
    QColor background_;
    std::unique_ptr<MemorySound> sound_;
    int currentImage_ = 0;
    bool reportingError_ = false;
    QTimer Timer1, Timer2, timerSound, tmrShow;
};

} // namespace screensaver
