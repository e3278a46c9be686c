#pragma once
// The slideshow's window: the package's pictures one at a time, each at its natural size and
// centred on the chosen background, over the whole screen. A panel of picture buttons at the
// bottom steps back and forth, plays and pauses the automatic show, and ends the program.
// The show starts paused; keys do nothing; a double-click ends it.
#include "PackageReader.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace slideshow {

class PictureButton;

class frmMain : public QWidget {
    Q_OBJECT

  public:
    explicit frmMain(package::PackageReader& package);

    // The options of the package: background colour and the seconds between two pictures, held
    // to 1 to 9 whatever the package says.
    void subApplyOptions(const package::SlideShowOptions& options);
    // Shows picture `number`; on failure tells the user and ends. False when it failed.
    bool subShowImage(int number);

    int currentImage() const { return current_; }
    QPoint pictureOffset() const { return pictureAt_; }
    QSize pictureSize() const { return picture_.deviceIndependentSize().toSize(); }
    bool showRuns() const { return tmrShow.isActive(); }
    int showInterval() const { return tmrShow.interval(); }
    QWidget* panel() const { return picControls_; }

    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdPlay_Click();
    void cmdPause_Click();
    void cmdExit_Click();
    void tmrShow_Timer();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void subPlacePanel();
    // Fits the current picture into the window, centred.
    void subFitPicture();

    package::PackageReader& package_;
    QImage original_; // as decoded
    QImage picture_;  // as shown
    QPoint pictureAt_;
    int current_ = 0;
    QColor background_ = Qt::black;
    QWidget* picControls_;
    PictureButton* cmdPrevious_;
    PictureButton* cmdPlay_;
    PictureButton* cmdNext_;
    PictureButton* cmdExit_;
    PictureButton* cmdPause_;
    QTimer tmrShow;
};

} // namespace slideshow
