#pragma once
// "Generate web album": the options of the HTML album of the image basket (AlbumSettings, 26
// fields), the metadata captions its image pages show, and Generate, which stores the options and
// builds the album (AlbumGenerator.h) with the status window showing progress and Cancel.
//
// The dialog is modeless: the main window opens it with an AlbumHost that gives the basket, the
// task list and the working image box, and stays usable. Generate takes the basket as it is at
// that moment. Every opening starts from the settings record and an empty caption list. The
// album's folder is typed or chosen; Generate with a folder that cannot be made or written says
// why and keeps the dialog open.
#include "ImageBox.h"
#include "modConvert.h"

#include <QDialog>
#include <QStandardItemModel>
#include <array>
#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QWidget;
class frmStatus;

// What the album needs of the main window.
struct AlbumHost {
    const QAbstractItemModel* lvPages = nullptr;     // the basket
    const QAbstractItemModel* lvEditBatch = nullptr; // the task list
    ImageBox* ibTemp = nullptr;                      // the working box, shared with the batch save
    std::function<void()> beginJob;                  // the window's other jobs wait meanwhile
    std::function<void()> endJob;
};

class frmAlbum : public QDialog {
    Q_OBJECT
  public:
    frmAlbum(AlbumHost host, QWidget* owner = nullptr);
    ~frmAlbum() override;

    void subLoadAlbumSettings();
    void subSaveAlbumSettings();
    // Builds the album from the basket with the dialog's current values.
    void fncGenerateAlbum();
    // Asks before the album of the chosen folder and title replaces one already there; false
    // when the user keeps it (nothing is then stored or written).
    bool fncMayReplaceAlbum();

    void cmdGenerate_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdRemove_Click();
    void cmdChooseMetadata_Click();
    void cmdFolder_Click();
    void optContainerBackground_Click(int index);
    void optPageStyle_Click(int index);
    void optContainerImage_Click(int index);
    void optPageImage_Click(int index);

    // A colour button's face colour as stored (an OLE colour, possibly a system colour).
    static modConvert::OleColor fncFaceColor(const QPushButton* button);
    static void subSetFaceColor(QPushButton* button, modConvert::OleColor color);
    // The captions of the list in order.
    QStringList fncCaptions() const;

    QLineEdit* TAlbumTitle = nullptr;
    QCheckBox* chkResample = nullptr;
    QCheckBox* CShowFileName = nullptr;
    QCheckBox* CShowImageResolution = nullptr;
    QLineEdit* TThumbnailWidth = nullptr;
    QScrollBar* TThumbnailWidthD = nullptr;
    QLineEdit* TthumbnailHeight = nullptr;
    QScrollBar* TthumbnailHeightD = nullptr;
    QLineEdit* TPicturesPerRow = nullptr;
    QScrollBar* TPicturesPerRowD = nullptr;
    QPushButton* BorderColor = nullptr;
    QLineEdit* TBorderSize = nullptr;
    QScrollBar* TBorderSizeD = nullptr;
    std::array<QRadioButton*, 2> optPageStyle{};
    QWidget* picPageImage = nullptr;
    std::array<QRadioButton*, 5> optPageImage{};
    QWidget* picPageColor = nullptr;
    QPushButton* AlbumBackground = nullptr;
    std::array<QRadioButton*, 3> optContainerBackground{};
    QWidget* picContainerBackgroundImage = nullptr;
    std::array<QRadioButton*, 5> optContainerImage{};
    QWidget* picContainerBackgroundColor = nullptr;
    QPushButton* cmdContainerBackground = nullptr;
    QLineEdit* TableBorderSize = nullptr;
    QScrollBar* TableBorderSizeD = nullptr;
    QPushButton* CellBorderColor = nullptr;
    QComboBox* cboFonts = nullptr;
    QComboBox* cboFontSize = nullptr;
    QPushButton* cmdFontColor = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdRemove = nullptr;
    QLabel* pcmdNew = nullptr;
    QLabel* pcmdOpen = nullptr;
    QLabel* pcmdSave = nullptr;
    QLabel* pcmdRemove = nullptr;
    QListView* lstMetadata = nullptr;
    QStandardItemModel lstMetadataModel;
    QPushButton* cmdMetadataFontColor = nullptr;
    QPushButton* cmdChooseMetadata = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdFolder = nullptr;
    QSlider* sldQuality = nullptr;
    QLabel* lblJPGQuality = nullptr;
    QCheckBox* chkJPGProgressive = nullptr;
    QCheckBox* chkProcessTaskBasket = nullptr;
    QCheckBox* chkOpenWhenOver = nullptr;
    QPushButton* cmdGenerate = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The metadata source: each photo's metadata is read into this box of the dialog's own.
    ImageBox ib;

    // The selected pictures (indices 0..4 and their resource names).
    int mContainerImage = 0;
    int mPageImage = 0;
    QString mCellPictureName;
    QString mPagePictureName;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void subBuildLayout();
    void subConnect();
    void subColorButton_Click(QPushButton* button);

    AlbumHost mHost;
    bool mGenerating = false;
};
