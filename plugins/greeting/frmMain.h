#pragma once
// The greeting's window: its one picture in a borderless window of exactly the picture's size.
// Each click on the picture fires a firework at the click point with a sound; "f" switches
// between that window and a maximised one; a double-click or any other key ends the program.
#include "Fireworks.h"
#include "PackageReader.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class MemorySound;

namespace greeting {

class frmMain : public QWidget {
    Q_OBJECT

  public:
    frmMain(package::PackageReader& package, fireworks::Random random);
    ~frmMain() override;

    // The load step: the picture and the sound. False (with the message) when the picture
    // cannot be shown.
    bool Form_Load(QString* error);
    void subEnd();

    bool isEnlarged() const { return maximised_; }
    QPoint canvasPosition() const { return Picture1Pos_; }
    const QImage& canvas() const { return Picture1_; }
    bool frameTimerRuns() const { return Timer1.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Picture1_Click();
    void Timer1_Timer();
    QRect canvasRect() const { return QRect(Picture1Pos_, Picture1_.size()); }

    package::PackageReader& package_;
    fireworks::Fireworks fireworks_;
    QImage picMain_;
    QImage Picture1_;
    QPoint Picture1Pos_;
    QPoint mouseDown_;
    QPoint normalPosition_;
    bool maximised_ = false;
    std::unique_ptr<MemorySound> sound_;
    QTimer Timer1;
};

} // namespace greeting
