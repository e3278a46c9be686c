#pragma once
// fCaptureRectangle: the full-screen window in which the user chooses the part of a screen
// capture to keep. The capture is shown unscaled; the user drags a rectangle, adjusts it with
// eight handles or moves it, and accepts (the picture is cropped to the rectangle and handed to
// the capture window) or cancels (the main window comes back, nothing is captured). A toolbar of
// four picture buttons lies over the top: start selecting, accept, hide the toolbar, cancel.
// Esc cancels too: the window holds the keyboard while it is on the screen.
//
// Accept needs a rectangle. The frame and handles are drawn on the display only, so the cropped
// picture holds exactly the captured pixels inside the rectangle.
#include "ImageBox.h"
#include "RectSelection.h"

#include <QWidget>
#include <array>

class ImageBoxView;
class QPushButton;
class frmMain;

class fCaptureRectangle : public QWidget {
    Q_OBJECT

  public:
    // Loads the window when needed, shows the picture in it and starts selecting.
    static fCaptureRectangle* ShowPicture(frmMain& main, const QImage& cPic);
    // The loaded window, or nullptr.
    static fCaptureRectangle* fncLoaded();
    ~fCaptureRectangle() override;

    void cmdBar_Click(int Index);

    ImageBox ibBox;
    ImageBoxView* ImageBox1 = nullptr;
    QWidget* Toolbar1 = nullptr;
    QWidget* picPosition = nullptr;
    std::array<QPushButton*, 4> cmdBar{};
    RectSelection selection{ibBox};

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit fCaptureRectangle(frmMain& main);
    void Form_Load();
    void ImageBox1_MouseDown(int x, int y);
    void ImageBox1_MouseMove(int x, int y);
    void ImageBox1_MouseUp();
    void ImageBox1_DblClick();
    void subSetPointer(RectSelection::Pointer pointer);
    void subAccept();
    void subCancel();

    frmMain& mMain;
    bool mKeyboardTaken = false; // the window system gave it the keyboard
};
