#pragma once
// frmMain: the main window and the program's start-up object.
//
// It owns the panes (browse, preview, metadata, folder, basket), the four splitters that size
// them, the image basket, the hidden task list, the preview image box and the settings record's
// life from start to exit. Its code is split by aspect:
//   frmMain.cpp           start-up, first resize, closing and the end procedure
//   frmMainDesign.cpp     the window design: panes, toolbars, lists, status bar, pictures
//   frmMainSetup.cpp      the setup that turns the design into a working window
//   frmMainLayout.cpp     the layout of the panes, the view states, tabs and preview scrolling
//   frmMainSettings.cpp   the saved view: loading, applying and gathering the settings
//   frmMainCommands.cpp   the batch commands, the help and settings buttons, header menus
//   frmMainKeys.cpp       the keyboard: tab stops and order, Enter on buttons, row menus by key
// Browsing (folder listing, preview) and the basket arrive as aspects of their own; they use the
// public controls and procedures below.
//
// Commands whose windows live in other parts of the program are reached through
// MainWindowCommands: until a window is plugged in there, its buttons and menu items stay
// disabled.
#include "ImageBox.h"
#include "MainWindowCommands.h"
#include "TempFolderCleanup.h"

#include <QMainWindow>
#include <QPointer>
#include <QStandardItemModel>
#include <array>
#include <memory>

class FolderTree;
class HeaderLabel;
class ImageBoxView;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTabBar;
class QTreeView;
class Splitter;
class StatusPanel;
class frmDummy;
class frmMainBrowse;
class frmMainTasks;
class TaskPanelSet;
class frmFrameDummy;
class isExplorerBar;
namespace shell {
class SingleInstance;
}

class frmMain : public QMainWindow {
    Q_OBJECT

  public:
    // Creates the window and runs its load: the second-copy test, the setup, the holder forms.
    // When another copy runs, the user is told, and fncRefused() is true: the caller must not show
    // the window and ends the program.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    bool fncRefused() const { return mRefused; }
    static frmMain* instance();

    // --- layout (frmMainLayout.cpp) ---------------------------------------------------------
    void subResize();
    void subShowMetadataPane(bool ShowExif, bool ShowIptc);
    enum class ViewState { Explorer, ExplorerDetached, Edit };
    ViewState fncViewState() const;
    // Enters or leaves the edit view (the preview over the whole window, task chooser beside it).
    void subSetEditView(bool edit);
    void tbsBrowse_Click();
    void tbsMetadata_Click();
    void vsbView_Change();
    void hsbView_Change();

    // --- settings (frmMainSettings.cpp) -----------------------------------------------------
    void subUpdateForm();
    // Saves the view state into the settings record and writes it; false when it was not saved.
    bool fncGatherAndSaveSettings();
    void subEnd();

    // --- commands (frmMainCommands.cpp) -----------------------------------------------------
    void subGenerateDocument(int Index);
    // Whether the window of batch command Index is part of the program.
    bool fncBatchCommandAvailable(int Index) const;
    void cmdBatch_Click(int Index);
    void cmdBrowseSettings_Click();
    void cmdBrowseAbout_Click();
    void mnuAbout_Click(int Index);
    void mnuBatch_Click(int Index);
    void pbQueue_Click();
    void subStatus(const QString& text);
    // A task-list row a preview could not apply, said in the status bar beside the photo's name:
    // the preview shows the rows before it (the batch names the failure on every photo it
    // stops).
    void subTellPreviewFailure(const QString& failure);
    void Label4_Click();
    // Shows a popup menu at a point of the window (tests read mLastPopup and mLastPopupPos).
    void subPopup(QMenu* menu, const QPoint& windowPos);
    // Erases the preview's mouse selection and ends its mouse tool (preview navigation, the
    // Preview menu and the one-image outputs do this before they change what is shown).
    void subClearSelection();
    void lblBrowse_Click();
    void lblMetadata_Click();
    void lblQueue_Click();
    // The address of the online tutorials: the home page with action=tutorial in its query.
    static QString fncTutorialAddress(const QString& homePage);
    // The help manual's first page, installed beside the program's executable.
    QString fncHelpFile() const;

    // The commands other parts of the program plug in; call subRefreshCommands after changing.
    MainWindowCommands Commands;
    void subRefreshCommands();
    // A long job (batch save, adding to the basket, printing) runs: commands that would change the
    // basket or the task list, or start a second job, are disabled until it ends. Nested calls
    // count. Closing the window meanwhile cancels the job and closes the window once it has ended.
    void subBeginLongJob();
    void subEndLongJob();
    bool fncLongJobRunning() const { return mLongJobs > 0; }

    // The caption of a preview toolbar button with a caption. While the preview pane is too
    // narrow for its whole toolbar, the zoom and type buttons show only their pictures (their
    // tooltips say what they do); the caption comes back when the pane widens.
    void subSetButtonCaption(QPushButton* button, const QString& caption);
    static QString fncButtonCaption(const QPushButton* button);

    // Text of a status bar panel by key ("filename", "pages", "resolution", "queue", "metadata",
    // "folder", "status").
    StatusPanel* sbPanel(const QString& key) const;

    // --- controls of the window design ------------------------------------------------------
    Splitter* splMain = nullptr;
    Splitter* splRight = nullptr;
    Splitter* splView = nullptr;
    Splitter* splLeft = nullptr;

    QWidget* picBrowse = nullptr;
    HeaderLabel* lblBrowse = nullptr;
    QTabBar* tbsBrowse = nullptr;
    QWidget* picFileSystem = nullptr;
    FolderTree* ftvBrowse = nullptr;
    QTreeView* lvEdit = nullptr;
    QWidget* picEditBar = nullptr;
    std::array<QPushButton*, 4> cmdEditBar{};

    QWidget* picView = nullptr;
    HeaderLabel* Label4 = nullptr;
    QWidget* picToolbarPreview = nullptr;
    QPushButton* cmdPreviewSave = nullptr;
    QPushButton* cmdPreviewView = nullptr;
    QPushButton* cmdPreviewType = nullptr;
    QPushButton* cmdPreviewPrint = nullptr;
    QPushButton* cmdPreviewPrevious = nullptr;
    QPushButton* cmdPreviewNext = nullptr;
    QPushButton* CmdPreviewEdit = nullptr;
    QWidget* PicViewImage = nullptr;
    ImageBoxView* ibMain = nullptr;
    QLabel* PicTiff = nullptr;
    QScrollBar* vsbView = nullptr;
    QScrollBar* hsbView = nullptr;
    isExplorerBar* eb = nullptr;
    QWidget* picDialog = nullptr;
    QWidget* picEditPreview = nullptr;
    QTreeView* lvEditPreview = nullptr;
    std::array<QPushButton*, 4> cmdEditPreview{};
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdOriginalImage = nullptr;
    // The sixteen task option panels inside picDialog, in the layout's order, and Preview and
    // Confirm beneath them.
    std::array<QWidget*, 16> picTaskPanels{};
    TaskPanelSet* taskPanels = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdOK = nullptr;
    QComboBox* cboMergeStyle = nullptr;
    QComboBox* ComboFilter = nullptr;
    QComboBox* cboPosition = nullptr;
    QComboBox* comboFontSize = nullptr;
    QComboBox* ComboFontFamily = nullptr;

    QWidget* PicMetadata = nullptr;
    HeaderLabel* lblMetadata = nullptr;
    QTabBar* tbsMetadata = nullptr;
    QTreeView* lvExif = nullptr;
    QTreeView* lvIPTC = nullptr;
    QWidget* picEXIFBar = nullptr;
    QWidget* picIPTCBar = nullptr;
    std::array<QPushButton*, 6> cmdEXIFBar{};
    std::array<QPushButton*, 5> cmdIPTCBar{};

    QWidget* PicFolder = nullptr;
    HeaderLabel* lblFolder = nullptr;
    QWidget* PicToolbarFolder = nullptr;
    QPushButton* cmdDetailFolder = nullptr;
    QPushButton* cmdThumbnailFolder = nullptr;
    QPushButton* cmdAddToQueue = nullptr;
    QPushButton* cmdBrowseSettings = nullptr;
    QPushButton* cmdBrowseAbout = nullptr;
    QTreeView* lvFolder = nullptr;

    QWidget* PicQueue = nullptr;
    HeaderLabel* lblQueue = nullptr;
    QWidget* PicToolBarQueue = nullptr;
    std::array<QPushButton*, 7> cmdBatch{};
    QProgressBar* pbQueue = nullptr;
    QWidget* picLiveBar = nullptr;
    QPushButton* cmdPagesNew = nullptr;
    QPushButton* cmdPagesOpen = nullptr;
    QPushButton* cmdPagesSave = nullptr;
    QPushButton* cmdPagesDelete = nullptr;
    QTreeView* lvPages = nullptr;

    QStatusBar* sbMain = nullptr;

    // Models of the lists; lvEditBatch is the hidden task list (one TaskRecord a row).
    QStandardItemModel lvFolderModel;
    QStandardItemModel lvPagesModel;
    QStandardItemModel lvEditModel;
    QStandardItemModel lvEditPreviewModel;
    QStandardItemModel lvEditBatch;
    // The EXIF and IPTC lists are the browse aspect's (frmMainBrowse::lvExifList, lvIPTCList).

    // The preview's image box and the hidden working box of batch work.
    ImageBox ibMainBox;
    ImageBox ibTemp;

    // Menus of the main window: "Preview" (with its zoom and type submenus) and "About".
    QMenu* mnuPreviewParent = nullptr;
    std::array<QAction*, 7> mnuPreview{};
    QMenu* mnuPreviewSaveParent = nullptr;
    QMenu* mnuPreviewFitParent = nullptr;
    QMenu* mnuPreviewTypeParent = nullptr;
    std::array<QAction*, 2> mnuPreviewFit{};
    std::array<QAction*, 2> mnuPreviewType{};
    QMenu* mnuAboutParent = nullptr;
    std::array<QAction*, 5> mnuAbout{};

    frmDummy* dummy() const { return mDummy.get(); }
    // Browsing, preview and basket (browse/frmMainBrowse.h).
    frmMainBrowse* browse() const { return mBrowse; }
    // The edit view, its option panels and the task basket (tasks/frmMainTasks.h).
    frmMainTasks* tasks() const { return mTasks; }
    frmFrameDummy* frameDummy() const { return mFrameDummy.get(); }

    // State other aspects read.
    bool mPreviewOptimized = true;
    bool mSkipPreview = false;
    bool mFirstResize = false;
    bool mPreviewFromConfirmed = true;
    bool mUnconfirmedPreview = false;
    qint32 gFolderThumbWidth = 0;
    qint32 gFolderThumbHeight = 0;
    qint32 gBasketThumbWidth = 0;
    qint32 gBasketThumbHeight = 0;
    QString gLastBasketPath;

    // The last popup shown by a header or button, and where (tests read it; popups do not block
    // while tests run).
    QPointer<QMenu> mLastPopup;
    QPoint mLastPopupPos;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    // Design (frmMainDesign.cpp)
    void subBuildDesign();
    void subBuildBrowsePane();
    void subBuildPreviewPane();
    void subBuildTaskChooserBodies();
    void subBuildMetadataPane();
    void subBuildFolderPane();
    void subBuildBasketPane();
    void subBuildStatusBar();
    void subBuildMenus();
    QLabel* picture(const QString& name) const;
    // Setup (frmMainSetup.cpp)
    void subSetup();
    void subSetupExplorerBar();
    void subSetButtonPictures();
    void subRemoveButtonPictures();
    void subFillFixedLists();
    void subResetMouseTool();
    // Settings (frmMainSettings.cpp)
    void subLoadSettings();
    void subApplyLoadedSettings();
    // Commands
    void subSaveAsSinglePage();
    void subWireCommands();
    // Keyboard (frmMainKeys.cpp)
    void subSetupKeyboard();
    // Layout helpers
    void subLayoutPreviewArea(ViewState state);

    void subFitPreviewToolbar();
    bool mCompactPreviewToolbar = false;
    frmMainBrowse* mBrowse = nullptr; // a child of the window
    frmMainTasks* mTasks = nullptr;   // a child of the window
    bool mRefused = false;
    bool mEnded = false;
    int mLongJobs = 0;
    bool mCloseWhenIdle = false; // closed during a long job: closes when the job has ended
    std::unique_ptr<shell::SingleInstance> mInstance;
    std::unique_ptr<frmDummy> mDummy;
    std::unique_ptr<frmFrameDummy> mFrameDummy;
    TempFolderCleanup mTempCleanup;
    QHash<QString, StatusPanel*> mPanels;
    QHash<QString, QLabel*> mPictures;
    QWidget* mPictureHolder = nullptr;
    QList<QPushButton*> mPictureButtons;
};
