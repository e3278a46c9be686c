#pragma once
// frmCapture: the small modal window "Capture" from which the user takes a picture of the
// screen: the whole screen straight into the basket, or a region chosen in the region window.
//
// The capture mode decides what is on the screen at the grab: 0 Desktop (every window out of the
// way), 1 Foreground (the screen as it is), 2 Background (the main window out of the way). The
// window itself is always gone from the screen before the grab. A capture that worked ends as
// the main window's current image and a new basket row, saved as a TIFF file in the capture
// folder; a grab that failed is reported and adds nothing. The main window ends every capture
// shown and maximised.
//
// "Whole Screen" and "Exit" only hide the window, so the next opening in the run keeps the mode
// chosen; "Select Region" unloads it, and the next opening starts from the stored mode again.
#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

class DesktopController;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class frmMain;

class frmCapture : public QDialog {
    Q_OBJECT

  public:
    // The window as loaded in this run, loading it (Form_Load) when it is not.
    static frmCapture* fncLoad(frmMain& main);
    // The loaded window, or nullptr.
    static frmCapture* fncLoaded();
    ~frmCapture() override;

    void CmdCustom_Click();
    // Grabs the whole screen into Picture1 by source 0 or 1; other indexes only clear it.
    void capturePic(int Index);
    void subCapture(int Index);
    // Completes a capture by source 0, 1 or 2 (2: `region`, the region window's cropped picture).
    void capturePicture(int Index, const QImage& region = {});

    // How the desktop is cleared in mode 0; tests put a stand-in here.
    void setDesktopController(std::unique_ptr<DesktopController> controller);

    QLabel* Label4 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QWidget* picFrame = nullptr;
    std::array<QRadioButton*, 3> optCapture{};
    QPushButton* cmdCapture = nullptr;
    QPushButton* CmdCustom = nullptr;
    QPushButton* cmdExit = nullptr;
    QTimer* timerCapture = nullptr;
    QTimer* Timer2 = nullptr;
    QImage Picture1;
    int mMode = 0;

  private:
    explicit frmCapture(frmMain& main);
    void Form_Load();
    void cmdCapture_Click();
    void cmdExit_Click();
    void optCapture_Click(int Index);
    void timerCapture_Timer();
    void Timer2_Timer();
    void subAddItemToBasket();
    void subShowPictureForSelection();
    void subRestoreMainWindow();
    void subUnload();

    frmMain& mMain;
    std::unique_ptr<DesktopController> mDesktop;
    int mPendingSource = 0; // what timerCapture grabs: 0, or 1 after the Foreground settle
};
