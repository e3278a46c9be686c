#pragma once
// The settings dialog: tooltips, file-size style, full-row select and thumbnail size of the
// folder and basket lists, and the folders and base names of captures and acquisitions, plus a
// list of keyboard shortcuts.
//
// It fills its controls from modINI::gSetup when created and writes them back only on OK, then
// calls updateForm (the main window applies the settings to its controls). The record is saved to
// its file at the program's exit, not here. Cancel or closing the window changes nothing.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;

class frmSettings : public QDialog {
    Q_OBJECT
  public:
    explicit frmSettings(std::function<void()> updateForm = {}, QWidget* owner = nullptr);

    void tbsSettings_Click();
    void cmdCaptureBrowse_Click();
    void cmdTwainBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QTabBar* tbsSettings = nullptr;
    QWidget* picGeneral = nullptr;
    QWidget* picCapture = nullptr;
    QWidget* picTwain = nullptr;
    QWidget* picShortcuts = nullptr;
    QCheckBox* chkAllowTip = nullptr;
    QRadioButton* optFileSize[2] = {nullptr, nullptr};
    QCheckBox* chkFolderFullRowSelect = nullptr;
    QLineEdit* txtFolderThumbnailWidth = nullptr;
    QLineEdit* txtFolderThumbnailHeight = nullptr;
    QLineEdit* txtCaptureFolder = nullptr;
    QPushButton* cmdCaptureBrowse = nullptr;
    QLineEdit* txtCaptureGeneric = nullptr;
    QLineEdit* txtTwainFolder = nullptr;
    QPushButton* cmdTwainBrowse = nullptr;
    QLineEdit* txtTwainGeneric = nullptr;
    QTreeWidget* lvShortcuts = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void buildGeneral();
    void buildFolderPanel(QWidget* panel, const QString& folderCaption, QLineEdit*& folder,
                          QPushButton*& browse, QLineEdit*& generic);
    void buildShortcuts();
    void subSetup();
    // Throws when a stored value names no control (a file-size style other than 0 or 1).
    void subFillControls();
    void subFillShortcuts();
    void subThumbSizeDefault(QLineEdit* box);
    void subThumbSizeClamp(QLineEdit* box);

    std::function<void()> mUpdateForm;
};
