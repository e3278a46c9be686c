#pragma once
// The slideshow dialog: background colour, seconds per picture, JPEG quality and the task
// choice of a slideshow program of the whole basket.
//
// Generate hides the dialog, stores the options in SlideShowSettings, copies colour and interval
// into the package's options record and runs the slideshow builder, which asks for the file and
// shows its progress in a status window owned by the dialog's owner. Cancel stores nothing.
#include "modConvert.h"
#include "modScreensaver.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

class frmSlideShow : public QDialog {
    Q_OBJECT
  public:
    // job: the basket, task list and working box the build reads (its observer is the dialog's).
    explicit frmSlideShow(const modScreensaver::PackageJob& job, QWidget* owner = nullptr);

    void cmdPageBackgroundColor_Click();
    void cmdCreate_Click();
    void cmdCancel_Click();

    // The chosen background colour (an OLE colour, as stored).
    modConvert::OleColor fncBackColor() const { return mBackColor; }
    // The outcome of the last Generate.
    const modScreensaver::BuildOutcome& fncOutcome() const { return mOutcome; }

    QPushButton* cmdPageBackgroundColor = nullptr;
    QLineEdit* txtInterval = nullptr;
    QScrollBar* vsInterval = nullptr;
    QSlider* sldQuality = nullptr;
    QLabel* lblQuality = nullptr;
    QCheckBox* chkProcessEditingList = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void subBuildLayout();
    void subSetUp();
    void subShowBackColor();

    modScreensaver::PackageJob mJob;
    modScreensaver::BuildOutcome mOutcome;
    modConvert::OleColor mBackColor = 0;
};
