// The window design of frmMain: every pane, toolbar, list and the status bar, with their design
// sizes, captions, tooltips and initial visibility. Places inside the panes are the layout's
// business (frmMainLayout.cpp); this file only creates.
#include "FolderTree.h"
#include "ImageBoxView.h"
#include "MainWindowPictures.h"
#include "MainWindowWidgets.h"
#include "Splitter.h"
#include "TaskPanels.h"
#include "frmMain.h"
#include "isExplorerBar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Picture buttons are 24 wide, and every tool button is 23 high (one less).
constexpr int kToolButtonSize = 24;

QWidget* pane(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    // Auto-fill makes the pane paint its own background behind its children.
    widget->setAutoFillBackground(true);
    return widget;
}

// A row of buttons on a transparent strip that lies over its pane's header.
QWidget* toolbar(const char* name, QWidget* parent, int height) {
    // A 1-pixel margin above and below, inside the fixed height, keeps 23-high buttons within a
    // 25-high strip.
    auto* strip = new QWidget(parent);
    strip->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(1);
    strip->setFixedHeight(height);
    return strip;
}

// All buttons of one bar get the same object name; they are told apart only by their array index.
// The button is placed in the strip's layout only when that layout is a box layout.
QPushButton* button(const char* name, QWidget* strip, const QString& tip,
                    const QString& caption = {}) {
    auto* b = new QPushButton(caption, strip);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    // Reached with Tab; a click leaves the focus on the list the preview follows.
    b->setFocusPolicy(Qt::TabFocus);
    b->setFixedHeight(kToolButtonSize - 1);
    // Fixed widths: the picture buttons pad their captions with blanks, which would otherwise
    // widen them.
    const int text = b->fontMetrics().horizontalAdvance(caption.trimmed());
    // Width example: a trimmed caption 60 pixels wide gives 60 + 24 + 8 = 92. No caption gives 24.
    b->setFixedWidth(caption.isEmpty() ? kToolButtonSize : text + kToolButtonSize + 8);
    if (auto* row = qobject_cast<QBoxLayout*>(strip->layout()))
        row->addWidget(b);
    return b;
}

// The trailing stretch takes the space left over by the fixed-width buttons, keeping them packed
// at the start. adjustSize fits the strip to its contents before it is moved into place.
void finishStrip(QWidget* strip) {
    if (auto* row = qobject_cast<QBoxLayout*>(strip->layout()))
        row->addStretch(0);
    strip->adjustSize();
}

// A list view whose model comes later (the metadata lists are the browse aspect's).
QTreeView* listView(const char* name, QWidget* parent) {
    // Defaults shared by every list: flat rows with no expand markers, read-only, multi-row
    // selection, and columns that cannot be reordered.
    auto* view = new QTreeView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    return view;
}

// The model is a member of frmMain and is passed by reference; the view only points at it, so the
// model must outlive the view.
QTreeView* listView(const char* name, QWidget* parent, QStandardItemModel& model,
                    const QStringList& columns) {
    QTreeView* view = listView(name, parent);
    model.setColumnCount(int(columns.size()));
    model.setHorizontalHeaderLabels(columns);
    view->setModel(&model);
    // The header is hidden only for a single column with an empty caption. For example,
    // {"Confirmed Tasks"} keeps its header.
    view->setHeaderHidden(columns.size() < 2 && columns.value(0).isEmpty());
    return view;
}

} // namespace

// Keys are the picture names from fncAllPictures; a name not among them gives a null pointer.
QLabel* frmMain::picture(const QString& name) const {
    return mPictures.value(name);
}

void frmMain::subBuildDesign() {
    setObjectName(QStringLiteral("frmMain"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The central widget is set before the panes are built, because each pane builder takes
    // centralWidget() as its parent.
    setCentralWidget(client);

    // The pictures of buttons, panels and the task chooser live on a hidden holder, drawn for the
    // sharpest screen the window may be shown on.
    mPictureHolder = new QWidget(this);
    mPictureHolder->hide();
    const qreal ratio = qGuiApp->devicePixelRatio();
    // Each picture becomes a hidden label named by its key and is indexed in mPictures for
    // picture().
    for (const auto& [name, image] : mainwindowpictures::fncAllPictures(ratio)) {
        auto* label = new QLabel(mPictureHolder);
        label->setObjectName(name);
        label->setPixmap(QPixmap::fromImage(image));
        label->hide();
        mPictures.insert(name, label);
    }

    splMain = new Splitter(client);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setOrientation(1);
    splRight = new Splitter(client);
    splRight->setObjectName(QStringLiteral("splRight"));
    splView = new Splitter(client);
    splView->setObjectName(QStringLiteral("splView"));
    splLeft = new Splitter(client);
    splLeft->setObjectName(QStringLiteral("splLeft"));

    // Panes first, then the status bar, then the menus. mnuPreview is filled only by
    // subBuildMenus.
    subBuildBrowsePane();
    subBuildPreviewPane();
    subBuildMetadataPane();
    subBuildFolderPane();
    subBuildBasketPane();
    subBuildStatusBar();
    subBuildMenus();
}

void frmMain::subBuildBrowsePane() {
    picBrowse = pane("picBrowse", centralWidget());
    lblBrowse = new HeaderLabel(QStringLiteral(" Browse File System"), picBrowse);
    lblBrowse->setObjectName(QStringLiteral("lblBrowse"));
    lblBrowse->setFixedHeight(26);
    tbsBrowse = new QTabBar(picBrowse);
    tbsBrowse->setObjectName(QStringLiteral("tbsBrowse"));
    tbsBrowse->addTab(QStringLiteral("File System"));
    // The second tab (index 1) is the one lblBrowse_Click checks for.
    tbsBrowse->addTab(QStringLiteral("  Task Basket  "));
    tbsBrowse->setDrawBase(true);
    tbsBrowse->setExpanding(false);
    picFileSystem = new QWidget(picBrowse);
    picFileSystem->setObjectName(QStringLiteral("picFileSystem"));
    ftvBrowse = new FolderTree(picFileSystem);
    ftvBrowse->setObjectName(QStringLiteral("ftvBrowse"));
    // The task list stays hidden while the File System tab shows.
    lvEdit = listView("lvEdit", picBrowse, lvEditModel, {QStringLiteral("Confirmed Tasks")});
    lvEdit->setSelectionMode(QAbstractItemView::SingleSelection);
    lvEdit->header()->setStretchLastSection(true);
    lvEdit->hide();
    picEditBar = toolbar("picEditBar", picBrowse, 25);
    const std::array<QString, 4> editTips{
        QStringLiteral("Create a new task basket"),
        QStringLiteral("Open an existing task basket (.TBF)"),
        QStringLiteral("Save the current task basket to file (.TBF)"),
        QStringLiteral("Remove the current task from the basket")};
    for (int i = 0; i < 4; ++i)
        cmdEditBar[i] = button("cmdEditBar", picEditBar, editTips[i]);
    finishStrip(picEditBar);
    // The strip sits to the right of the caption, over the pane's header, and is hidden until the
    // task basket is shown.
    picEditBar->move(128, 0);
    picEditBar->hide();
    // Stacking: the contents above the tab strip, the toolbar above the caption.
    picFileSystem->raise();
    lvEdit->raise();
    picEditBar->raise();
}

void frmMain::subBuildPreviewPane() {
    picView = pane("picView", centralWidget());
    Label4 = new HeaderLabel(QStringLiteral(" Preview"), picView);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(0, 0, 81, 25);
    // This strip alone paints its background, so it covers what lies under it in the header.
    picToolbarPreview = toolbar("picToolbarPreview", picView, 25);
    picToolbarPreview->setAutoFillBackground(true);
    cmdPreviewSave = button("cmdPreviewSave", picToolbarPreview,
                            QStringLiteral("Save the current preview image to file"));
    cmdPreviewView =
        button("cmdPreviewView", picToolbarPreview, QStringLiteral("Set the fit mode of the image"),
               QStringLiteral("  Actual Size"));
    cmdPreviewType = button("cmdPreviewType", picToolbarPreview,
                            QStringLiteral("Set the view type to either Original or Optimized"),
                            QStringLiteral("    Optimized"));
    cmdPreviewPrint = button("cmdPreviewPrint", picToolbarPreview,
                             QStringLiteral("Print the current preview image"));
    cmdPreviewPrevious = button("cmdPreviewPrevious", picToolbarPreview,
                                QStringLiteral("View the image of the previous file"));
    cmdPreviewNext = button("cmdPreviewNext", picToolbarPreview,
                            QStringLiteral("View the image of the next file"));
    CmdPreviewEdit = button("CmdPreviewEdit", picToolbarPreview,
                            QStringLiteral("Edit the current image"), QStringLiteral("     Edit"));
    finishStrip(picToolbarPreview);
    picToolbarPreview->move(78, 0);

    // The image area has a mid-grey background and stays hidden until something is previewed.
    PicViewImage = new QWidget(picView);
    PicViewImage->setObjectName(QStringLiteral("PicViewImage"));
    PicViewImage->setAutoFillBackground(true);
    QPalette dark = PicViewImage->palette();
    dark.setColor(QPalette::Window, QColor(0x6d, 0x6d, 0x6d));
    PicViewImage->setPalette(dark);
    PicViewImage->hide();
    // The view is given the address of the ibMainBox member, so the two share one box state.
    ibMain = new ImageBoxView(&ibMainBox, PicViewImage);
    ibMain->setObjectName(QStringLiteral("ibMain"));
    ibMain->hide();
    PicTiff = new QLabel(PicViewImage);
    PicTiff->setObjectName(QStringLiteral("PicTiff"));
    PicTiff->hide();
    vsbView = new QScrollBar(Qt::Vertical, picView);
    vsbView->setObjectName(QStringLiteral("vsbView"));
    hsbView = new QScrollBar(Qt::Horizontal, picView);
    hsbView->setObjectName(QStringLiteral("hsbView"));
    // A 0..0 range means no scrolling until a range is set. One step moves 50, one page moves 300.
    for (QScrollBar* bar : {vsbView, hsbView}) {
        bar->setRange(0, 0);
        bar->setSingleStep(50);
        bar->setPageStep(300);
        bar->hide();
    }
    vsbView->resize(17, 100);
    hsbView->resize(100, 17);

    // The task chooser is created after the toolbar and would cover it, so picToolbarPreview is
    // raised once the chooser's bodies exist.
    eb = new isExplorerBar(picView);
    eb->setObjectName(QStringLiteral("eb"));
    eb->resize(235, 400);
    eb->hide();
    subBuildTaskChooserBodies();
    picToolbarPreview->raise();
}

void frmMain::subBuildTaskChooserBodies() {
    // The option area and the task list are bodies of the task chooser's groups: children of the
    // chooser, so that they are shown and hidden with it.
    picDialog = new QWidget(eb);
    picDialog->setObjectName(QStringLiteral("picDialog"));
    picDialog->resize(215, 230);
    taskPanels = new TaskPanelSet(picDialog);
    // picTaskPanels must have room for every panel that TaskPanelSet makes.
    for (std::size_t i = 0; i < taskPanels->panels.size(); ++i)
        picTaskPanels[i] = taskPanels->panels[i];
    // These are aliases into the panels, which own the combo boxes; frmMain only keeps pointers to
    // reach them directly.
    cboMergeStyle = taskPanels->picWatermark->cboMergeStyle;
    ComboFilter = taskPanels->picText->ComboFilter;
    cboPosition = taskPanels->picText->cboPosition;
    comboFontSize = taskPanels->picText->comboFontSize;
    ComboFontFamily = taskPanels->picText->ComboFontFamily;
    cmdApply = new QPushButton(QStringLiteral("Preview"), picDialog);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setToolTip(QStringLiteral("Preview the task on the image"));
    cmdOK = new QPushButton(QStringLiteral("Finish"), picDialog);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));

    picEditPreview = new QWidget(eb);
    picEditPreview->setObjectName(QStringLiteral("picEditPreview"));
    picEditPreview->resize(215, 200);
    // This is a column: the button row on top, and the task list below it.
    auto* column = new QVBoxLayout(picEditPreview);
    column->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QWidget(picEditPreview);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    const std::array<QString, 4> tips{
        QStringLiteral("Create a new task basket"),
        QStringLiteral("Open an existing task basket from file (.TBF)"),
        QStringLiteral("Save the current task basket to file (.TBF)"),
        QStringLiteral("Remove the selected task item from the task basket")};
    for (int i = 0; i < 4; ++i)
        cmdEditPreview[i] = button("cmdEditPreview", buttons, tips[i]);
    cmdReset = button("cmdReset", buttons, QStringLiteral("Reset the image"));
    cmdOriginalImage = button("cmdOriginalImage", buttons, QStringLiteral("Original image"));
    // A stretch of 1 keeps the six buttons packed at the left.
    row->addStretch(1);
    column->addWidget(buttons);
    lvEditPreview = listView("lvEditPreview", picEditPreview, lvEditPreviewModel,
                             {QStringLiteral("Confirmed Tasks")});
    // The one column spans the list, so its caption is never cut.
    lvEditPreview->header()->setStretchLastSection(true);
    // A stretch of 1 gives the list all the height the button row leaves over.
    column->addWidget(lvEditPreview, 1);
    picDialog->hide();
    picEditPreview->hide();
}

void frmMain::subBuildMetadataPane() {
    PicMetadata = pane("PicMetadata", centralWidget());
    lblMetadata = new HeaderLabel(QStringLiteral(" Metadata"), PicMetadata);
    lblMetadata->setObjectName(QStringLiteral("lblMetadata"));
    lblMetadata->setFixedHeight(26);
    tbsMetadata = new QTabBar(PicMetadata);
    tbsMetadata->setObjectName(QStringLiteral("tbsMetadata"));
    tbsMetadata->addTab(QStringLiteral("EXIF Tags"));
    tbsMetadata->addTab(QStringLiteral("IPTC File Info"));
    tbsMetadata->setExpanding(false);
    // These lists get no model here.
    lvExif = listView("lvExif", PicMetadata);
    lvIPTC = listView("lvIPTC", PicMetadata);
    // The values are the long texts: they take the pane's width left of the attributes.
    lvExif->header()->setStretchLastSection(true);
    lvIPTC->header()->setStretchLastSection(true);
    // IPTC starts hidden, matching the first tab, "EXIF Tags".
    lvIPTC->hide();
    picEXIFBar = toolbar("picEXIFBar", PicMetadata, 25);
    const std::array<QString, 6> exifTips{
        QStringLiteral("Edit the selected EXIF tag"),
        QStringLiteral("Create a new editable EXIF tag"),
        QStringLiteral("Remove the selected EXIF tag from the image"),
        QStringLiteral("Empty all EXIF tags from the image (the orientation is kept)"),
        QStringLiteral("Open an existing EXIF file (.XIFF)"),
        QStringLiteral("Save the current EXIF tags from the image to file (.XIFF)")};
    for (int i = 0; i < 6; ++i)
        cmdEXIFBar[i] = button("cmdEXIFBar", picEXIFBar, exifTips[i]);
    finishStrip(picEXIFBar);
    picEXIFBar->move(104, 0);
    picIPTCBar = toolbar("picIPTCBar", PicMetadata, 25);
    const std::array<QString, 5> iptcTips{
        QStringLiteral("Edit the selected IPTC tag"),
        QStringLiteral("Open an existing IPTC file (.FFO)"),
        QStringLiteral("Save the current IPTC tags from the image to file (.FFO)"),
        QStringLiteral("Delete the selected IPTC tag from the image"),
        QStringLiteral("Empty all IPTC tags from the image (all tags will be discarded)")};
    for (int i = 0; i < 5; ++i)
        cmdIPTCBar[i] = button("cmdIPTCBar", picIPTCBar, iptcTips[i]);
    finishStrip(picIPTCBar);
    // Both metadata bars sit at the same place; only one is visible, matching the list shown.
    picIPTCBar->move(104, 0);
    picIPTCBar->hide();
    lvExif->raise();
    lvIPTC->raise();
    picEXIFBar->raise();
    picIPTCBar->raise();
}

void frmMain::subBuildFolderPane() {
    PicFolder = pane("PicFolder", centralWidget());
    lblFolder = new HeaderLabel(QStringLiteral(" Folder view"), PicFolder);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setFixedHeight(27);
    lblFolder->setCursor(Qt::ArrowCursor);
    PicToolbarFolder = toolbar("PicToolbarFolder", PicFolder, 25);
    cmdDetailFolder =
        button("cmdDetailFolder", PicToolbarFolder, QStringLiteral("Details view of files"));
    cmdThumbnailFolder =
        button("cmdThumbnailFolder", PicToolbarFolder, QStringLiteral("Thumbnail view of files"));
    cmdAddToQueue =
        button("cmdAddToQueue", PicToolbarFolder,
               QStringLiteral("Add the selected files from the folder view to the image basket."));
    cmdBrowseSettings = button("cmdBrowseSettings", PicToolbarFolder,
                               QStringLiteral("Adjust setting"), QStringLiteral("Settings"));
    cmdBrowseAbout = button("cmdBrowseAbout", PicToolbarFolder,
                            QStringLiteral("Help and other resources"), QStringLiteral("Help"));
    finishStrip(PicToolbarFolder);
    PicToolbarFolder->move(120, 0);
    // The folder list has eight columns, from file name to date accessed.
    lvFolder =
        listView("lvFolder", PicFolder, lvFolderModel,
                 {QStringLiteral("File Name"), QStringLiteral("Resolution"), QStringLiteral("Size"),
                  QStringLiteral("Pages"), QStringLiteral("Type"), QStringLiteral("Date Created"),
                  QStringLiteral("Date Modified"), QStringLiteral("Date Accessed")});
    PicToolbarFolder->raise();
}

void frmMain::subBuildBasketPane() {
    PicQueue = pane("PicQueue", centralWidget());
    lblQueue = new HeaderLabel(QStringLiteral(" Basket"), PicQueue);
    lblQueue->setObjectName(QStringLiteral("lblQueue"));
    lblQueue->setFixedHeight(26);
    PicToolBarQueue = toolbar("PicToolBarQueue", PicQueue, 27);
    const std::array<QString, 7> batchTips{
        QStringLiteral("Generate JPEG image documents in batch out of the image basket"),
        QStringLiteral("Generate a web album out of the image basket"),
        QStringLiteral("Generate screensaver out of the image basket"),
        QStringLiteral("Generate Slide show out of the image basket"),
        QStringLiteral("Acquire images from a scanner or camera"),
        QStringLiteral("Source raw images from capture utility"),
        QStringLiteral("Print all images in the basket in batch mode.")};
    for (int i = 0; i < 7; ++i)
        cmdBatch[i] = button("cmdBatch", PicToolBarQueue, batchTips[i]);
    finishStrip(PicToolBarQueue);
    PicToolBarQueue->move(80, 0);
    pbQueue = new QProgressBar(PicQueue);
    pbQueue->setObjectName(QStringLiteral("pbQueue"));
    // The bar sits where the caption is and is hidden until needed; ClickFilter makes a click on
    // it set the cancel flag.
    pbQueue->setGeometry(0, 0, 73, 25);
    pbQueue->setTextVisible(false);
    pbQueue->setToolTip(QStringLiteral("Click to stop"));
    pbQueue->hide();
    picLiveBar = new QWidget(PicQueue);
    picLiveBar->setObjectName(QStringLiteral("picLiveBar"));
    auto* column = new QVBoxLayout(picLiveBar);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    picLiveBar->setLayout(column);
    cmdPagesNew = button("cmdPagesNew", picLiveBar, QStringLiteral("Create a new image basket"));
    cmdPagesOpen = button("cmdPagesOpen", picLiveBar,
                          QStringLiteral("Open an existing image basket from file (.IBF)"));
    cmdPagesSave = button("cmdPagesSave", picLiveBar,
                          QStringLiteral("Save the current image basket to file (.IBF)"));
    cmdPagesDelete = button("cmdPagesDelete", picLiveBar,
                            QStringLiteral("Remove the selected file items from the image basket"));
    column->addStretch(1);
    // This is a narrow column of basket buttons down the left side, below the 25-pixel header.
    picLiveBar->setGeometry(0, 25, 28, 145);
    lvPages =
        listView("lvPages", PicQueue, lvPagesModel,
                 {QStringLiteral("File Name"), QStringLiteral("Resolution"), QStringLiteral("Size"),
                  QStringLiteral("Type"), QStringLiteral("Path"), QStringLiteral("Description")});
    PicToolBarQueue->raise();
    pbQueue->raise();
}

void frmMain::subBuildStatusBar() {
    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    // The status bar has a resize grip and a fixed height of 22.
    sbMain->setSizeGripEnabled(true);
    sbMain->setFixedHeight(22);
    struct Design {
        const char* key;
        const char* text;
        const char* tip;
        int width;
    };
    // Keys are what sbPanel looks up. Widths are design widths; "folder" alone also takes the
    // bar's spare width.
    static constexpr std::array<Design, 7> kPanels{{
        {"filename", "No file selected", "Filename of the previewed image", 96},
        {"pages", "", "Total number of pages", 96},
        {"resolution", "", "Width, Height, Depth, Type of the previewed image", 150},
        {"queue", "", "Total number of files in the image basket", 140},
        {"metadata", "", "Metadata type present in the preview image", 140},
        {"folder", "", "Path of the current working folder", 158},
        {"status", "", "zoom factor of the current image", 96},
    }};
    for (const Design& d : kPanels) {
        // Names and paths can be longer than any status bar: they are shortened in the middle.
        const bool path = QLatin1String(d.key) == QLatin1String("filename") ||
                          QLatin1String(d.key) == QLatin1String("folder");
        auto* panel = new StatusPanel(QString::fromLatin1(d.key), QString::fromLatin1(d.text),
                                      QString::fromLatin1(d.tip), d.width, sbMain,
                                      path ? Qt::ElideMiddle : Qt::ElideNone);
        mPanels.insert(panel->key(), panel);
        // A stretch of 1 gives the folder panel the width the other panels leave.
        if (QLatin1String(d.key) == QLatin1String("folder"))
            sbMain->addWidget(panel, 1);
        else
            sbMain->addWidget(panel);
    }
    setStatusBar(sbMain);
    // The status bar is created hidden.
    sbMain->hide();
}

void frmMain::subBuildMenus() {
    mnuPreviewParent = new QMenu(QStringLiteral("Preview"), this);
    mnuPreviewParent->setObjectName(QStringLiteral("mnuPreviewParent"));
    static constexpr std::array<const char*, 7> kPreview{
        "Edit/Enhance image", "-", "Previous image", "Next image", "Print image", "-", ""};
    // Only entries 0 to 5 are made here: 0 Edit, 1 separator, 2 Previous, 3 Next, 4 Print, 5
    // separator. Entry 6 of kPreview is never read; mnuPreview[6] becomes the Save submenu's
    // action below.
    for (std::size_t i = 0; i < 6; ++i) {
        mnuPreview[i] = QLatin1String(kPreview[i]) == QLatin1String("-")
                            ? mnuPreviewParent->addSeparator()
                            : mnuPreviewParent->addAction(QString::fromLatin1(kPreview[i]));
    }
    mnuPreviewSaveParent = mnuPreviewParent->addMenu(QStringLiteral("Save Preview As"));
    mnuPreviewSaveParent->setObjectName(QStringLiteral("mnuPreviewSaveParent"));
    mnuPreview[6] = mnuPreviewSaveParent->menuAction();
    mnuPreviewFitParent = mnuPreviewParent->addMenu(QStringLiteral("Preview zoom"));
    mnuPreviewFitParent->setObjectName(QStringLiteral("mnuPreviewFitParent"));
    mnuPreviewTypeParent = mnuPreviewParent->addMenu(QStringLiteral("Preview selection"));
    mnuPreviewTypeParent->setObjectName(QStringLiteral("mnuPreviewTypeParent"));
    // Both groups are exclusive by default, so checking one fit or type entry unchecks the other.
    auto* fitGroup = new QActionGroup(this);
    auto* typeGroup = new QActionGroup(this);
    const std::array<QString, 2> fit{QStringLiteral("Best Fit"), QStringLiteral("Actual Size")};
    const std::array<QString, 2> type{QStringLiteral("Original"), QStringLiteral("Optimized")};
    for (int i = 0; i < 2; ++i) {
        mnuPreviewFit[i] = mnuPreviewFitParent->addAction(fit[i]);
        mnuPreviewFit[i]->setCheckable(true);
        fitGroup->addAction(mnuPreviewFit[i]);
        mnuPreviewType[i] = mnuPreviewTypeParent->addAction(type[i]);
        mnuPreviewType[i]->setCheckable(true);
        typeGroup->addAction(mnuPreviewType[i]);
    }

    mnuAboutParent = new QMenu(QStringLiteral("About"), this);
    mnuAboutParent->setObjectName(QStringLiteral("mnuAboutParent"));
    static constexpr std::array<const char*, 5> kAbout{"Online tutorials", "Visit Home Page", "-",
                                                       "Help Manual", "About"};
    // Each action passes its own position to mnuAbout_Click, so the switch cases there follow this
    // list. The separator at 2 gets no connection.
    for (std::size_t i = 0; i < kAbout.size(); ++i) {
        if (QLatin1String(kAbout[i]) == QLatin1String("-")) {
            mnuAbout[i] = mnuAboutParent->addSeparator();
            continue;
        }
        mnuAbout[i] = mnuAboutParent->addAction(QString::fromLatin1(kAbout[i]));
        const int index = int(i);
        connect(mnuAbout[i], &QAction::triggered, this, [this, index] { mnuAbout_Click(index); });
    }
}
