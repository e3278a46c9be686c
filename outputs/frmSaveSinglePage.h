#pragma once
// The options dialog shown before the batch JPEG save of the whole basket.
//
// It edits BatchSaveSettings of the live settings record and writes no image itself. The caller
// shows it modally and runs the batch afterwards only when BatchSaveSettings.Proceed is set: the
// dialog clears Proceed as it opens and sets it only from a Save whose checks all passed, so a
// dialog closed in any other way starts nothing. The destination folder is typed or chosen with
// Browse; a Save whose folder cannot be made or written says why and keeps the dialog open.
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;

class frmSaveSinglePage : public QDialog {
    Q_OBJECT
  public:
    explicit frmSaveSinglePage(QWidget* owner = nullptr);

    // Fills the lists and loads the record into the controls; run once as the dialog is made.
    void subSetUp();

    void cmdStarConversion_Click();
    void cmdCancel_Click();
    void cmdImportEXIF_Click();
    void cmdImportIPTC_Click();
    void cmdBrowseFolder_Click();

    std::array<QRadioButton*, 2> optJPEGDepth{};
    QSlider* sldJPGQuality = nullptr;
    QLineEdit* tJPGQuality = nullptr;
    QScrollBar* tJPGQualityD = nullptr;
    QCheckBox* chkJPGProgressive = nullptr;

    QCheckBox* chkImportEXIF = nullptr;
    QLineEdit* txtImportEXIF = nullptr;
    QPushButton* cmdImportEXIF = nullptr;
    QCheckBox* chkImportIPTC = nullptr;
    QLineEdit* txtImportIPTC = nullptr;
    QPushButton* cmdImportIPTC = nullptr;

    std::array<QRadioButton*, 2> optDestinationFolder{};
    QLineEdit* txtDestinationFolder = nullptr;
    QPushButton* cmdBrowseFolder = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    QCheckBox* chkProcessEditingList = nullptr;

    std::array<QRadioButton*, 3> OptName{};
    QComboBox* cboRenamePrefix = nullptr;
    QComboBox* cboSeparator1 = nullptr;
    QComboBox* cboSeparator2 = nullptr;
    QComboBox* cboRenameSuffix = nullptr;
    QLineEdit* txtRenameGeneric = nullptr;
    QComboBox* cboRenameGeneric = nullptr;

    QPushButton* cmdStarConversion = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void subBuildLayout();
    void subConnect();
    void OptName_Click(int index);
    void optDestinationFolder_Click(int index);
    void subApplyNamingRule(int index);
    void subApplyDestinationRule(int index);
    void subSetQuality(int value);
    void subBrowseTemplate(const QString& title, const QString& filter, QLineEdit* target);
};
