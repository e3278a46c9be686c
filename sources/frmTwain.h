#pragma once
// frmTwain: the modal window "Acquire" through which the user scans pages from any device SANE
// drives. Each page goes into the image basket, or to disk as a file of its own in one of six
// formats or as a page of one multi-page TIFF or PDF file (AcquireTarget has the naming rules).
// The last page is shown with its size. The options are kept in TwainSettings: loaded when the
// window opens, stored after every "Acquire" and on "Exit".
//
// Without a device the window says so. A page that cannot be written stops the acquisition with
// a message; the pages written before it stay.
#include "AcquireTarget.h"
#include "ImageBox.h"
#include "ScannerDevices.h"

#include <QDialog>
#include <array>

class ImageBoxView;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class frmMain;

class frmTwain : public QDialog {
    Q_OBJECT

  public:
    explicit frmTwain(frmMain& main);
    ~frmTwain() override;

    // The basket step of an acquired page: the file becomes a basket row and the current image.
    void subAddItemToBasket(const QString& tempfile);

    // Lists the devices off the GUI thread, then acquires from them (subAcquireFrom).
    void cmdAcquire_Click();
    // True from "Acquire" until the acquisition it started has ended.
    bool fncBusy() const { return mListing; }
    void ImageBox1_ImageAcquired();
    void optAcquire_Click(int Index);
    void optFile_Click(int Index);
    void cmdBrowse_Click();
    void cmdExit_Click();
    void cmdfit_Click();
    void mnuFit_Click(int Index);

    QGroupBox* FrameTwain = nullptr;
    QWidget* picAcquire = nullptr;
    std::array<QRadioButton*, 2> optAcquire{};
    QWidget* picSave = nullptr;
    std::array<QRadioButton*, 2> optFile{};
    QComboBox* cboSinglepage = nullptr;
    QComboBox* cboMultipage = nullptr;
    QLabel* lblFileName = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QPushButton* cmdAcquire = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdfit = nullptr;
    QLabel* picFit = nullptr;
    QMenu* mnuFitParent = nullptr;
    std::array<QAction*, 2> mnuFit{};
    QLabel* lblSize = nullptr;
    ImageBox ibBox;
    ImageBoxView* ImageBox1 = nullptr;
    AcquireTarget target;

  private:
    void Form_Load();
    void subSetUp();
    void saveSetUp();
    AcquireChoices fncChoices() const;
    void subAcquireFrom(const QList<scanner::DeviceInfo>& devices);

    frmMain& mMain;
    int mAcquireMode = 0;
    int mFileMode = 0;
    bool mListing = false; // from "Acquire" until the acquisition has ended
    QString mShownSize;    // the size figure the search for devices covers
    bool mStopped = false; // a page could not be written: the rest of the acquisition is dropped
};
