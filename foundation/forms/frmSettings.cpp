/*
 * Builds a four-tab settings dialog, fills it from modINI::gSetup and writes the controls back to
 * that record on OK. The constructor creates the tab bar and four panels stacked in one grid cell,
 * builds each panel, wires the buttons and then calls subSetup. subSetup fills the controls and
 * selects the first tab; a stored file-size style it cannot show is reported and replaced by the
 * default before a second fill. tbsSettings_Click shows only the current tab's panel. cmdOK_Click
 * puts the thumbnail boxes in range, copies each control into gSetup, sharing thumbnail size and
 * row select with the basket list, and calls the update callback before closing.
 */
#include "frmSettings.h"

#include "modBrowseForFolder.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modTextBoxWidgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The limits and default text of both thumbnail boxes; the default equals kThumbMin.
constexpr int kThumbMin = 20;
constexpr int kThumbMax = 300;
const QString kThumbDefault = QStringLiteral("20");
// The run-time error of a stored index that names no option.
constexpr long kNoSuchControl = 340;

} // namespace

frmSettings::frmSettings(std::function<void()> updateForm, QWidget* owner)
    : QDialog(owner), mUpdateForm(std::move(updateForm)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));

    // Tabs are added before currentChanged is connected, so adding the first tab, which makes it
    // current, calls no handler.
    tbsSettings = new QTabBar(this);
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    for (const char* caption : {"General", "Capture", "Twain", "Shortcuts"})
        tbsSettings->addTab(QLatin1String(caption));
    tbsSettings->setDrawBase(false);
    tbsSettings->setExpanding(false);

    // The four panels share one place; the tab shows one of them.
    auto* panels = new QWidget(this);
    // All four panels go into cell 0,0 of one grid, so they overlap and the area takes the size of
    // the largest; tbsSettings_Click hides every one but the current tab's.
    auto* stack = new QGridLayout(panels);
    stack->setContentsMargins(12, 12, 12, 12);
    picGeneral = new QWidget(panels);
    picCapture = new QWidget(panels);
    picTwain = new QWidget(panels);
    picShortcuts = new QWidget(panels);
    const std::pair<QWidget*, const char*> names[] = {{picGeneral, "picGeneral"},
                                                      {picCapture, "picCapture"},
                                                      {picTwain, "picTwain"},
                                                      {picShortcuts, "picShortcuts"}};
    for (const auto& [panel, name] : names) {
        panel->setObjectName(QLatin1String(name));
        stack->addWidget(panel, 0, 0);
    }
    // The panels are built before the connect calls below, which need cmdCaptureBrowse and
    // cmdTwainBrowse to exist.
    buildGeneral();
    // buildFolderPanel serves both panels and stores the new widgets into the members through its
    // reference parameters, so their object names are set here afterwards.
    buildFolderPanel(picCapture, QStringLiteral("Default Capture Folder"), txtCaptureFolder,
                     cmdCaptureBrowse, txtCaptureGeneric);
    buildFolderPanel(picTwain, QStringLiteral("Default Twain Folder"), txtTwainFolder,
                     cmdTwainBrowse, txtTwainGeneric);
    txtCaptureFolder->setObjectName(QStringLiteral("txtCaptureFolder"));
    txtCaptureGeneric->setObjectName(QStringLiteral("txtCaptureGeneric"));
    txtTwainFolder->setObjectName(QStringLiteral("txtTwainFolder"));
    txtTwainGeneric->setObjectName(QStringLiteral("txtTwainGeneric"));
    buildShortcuts();

    // The frame draws a border around the panel area; with the tab bar's base line off and zero
    // layout spacing, the tabs sit directly on it.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(panels);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tbsSettings);
    layout->addWidget(frame, 1);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    // tbsSettings_Click takes no argument; Qt drops the index the signal carries.
    connect(tbsSettings, &QTabBar::currentChanged, this, &frmSettings::tbsSettings_Click);
    connect(cmdCaptureBrowse, &QPushButton::clicked, this, &frmSettings::cmdCaptureBrowse_Click);
    connect(cmdTwainBrowse, &QPushButton::clicked, this, &frmSettings::cmdTwainBrowse_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);

    // subSetup runs only after every control exists and every signal is connected, because it
    // fills them all and calls tbsSettings_Click.
    subSetup();
    resize(440, 340);
}

// Builds the General panel: the tips box, the two file-size buttons, and a group with the
// row-select box and thumbnail size; optFileSize[i] is the button for FileSizeStyle i.
void frmSettings::buildGeneral() {
    chkAllowTip = new QCheckBox(QStringLiteral("Show Tips for controls"), picGeneral);
    chkAllowTip->setObjectName(QStringLiteral("chkAllowTip"));
    optFileSize[0] = new QRadioButton(QStringLiteral("Show short file size"), picGeneral);
    optFileSize[1] = new QRadioButton(QStringLiteral("Show long file size"), picGeneral);
    optFileSize[0]->setObjectName(QStringLiteral("optFileSize0"));
    optFileSize[1]->setObjectName(QStringLiteral("optFileSize1"));

    auto* folderFiles = new QGroupBox(QStringLiteral("Folder Files"), picGeneral);
    chkFolderFullRowSelect = new QCheckBox(QStringLiteral("Enable Full Row Select"), folderFiles);
    chkFolderFullRowSelect->setObjectName(QStringLiteral("chkFolderFullRowSelect"));
    txtFolderThumbnailWidth = new QLineEdit(folderFiles);
    txtFolderThumbnailWidth->setObjectName(QStringLiteral("txtFolderThumbnailWidth"));
    txtFolderThumbnailHeight = new QLineEdit(folderFiles);
    txtFolderThumbnailHeight->setObjectName(QStringLiteral("txtFolderThumbnailHeight"));
    // Both thumbnail boxes get the same width, default text and 20 to 300 limits.
    for (QLineEdit* box : {txtFolderThumbnailWidth, txtFolderThumbnailHeight}) {
        box->setMaximumWidth(70);
        modGenericFunctions::subMakeNumericField(box, kThumbDefault, kThumbMin, kThumbMax);
    }
    auto* sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("Thumbnail Width"), txtFolderThumbnailWidth);
    sizes->addRow(QStringLiteral("Thumbnail Height"), txtFolderThumbnailHeight);
    auto* folderLayout = new QVBoxLayout(folderFiles);
    folderLayout->addWidget(chkFolderFullRowSelect);
    folderLayout->addLayout(sizes);

    auto* layout = new QVBoxLayout(picGeneral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chkAllowTip);
    layout->addSpacing(6);
    layout->addWidget(optFileSize[0]);
    layout->addWidget(optFileSize[1]);
    layout->addSpacing(6);
    layout->addWidget(folderFiles);
    layout->addStretch(1);
}

// folder, browse and generic are out-parameters: the widgets made here are written into the
// caller's member pointers.
void frmSettings::buildFolderPanel(QWidget* panel, const QString& folderCaption, QLineEdit*& folder,
                                   QPushButton*& browse, QLineEdit*& generic) {
    folder = new QLineEdit(panel);
    browse = new QPushButton(QStringLiteral("Browse"), panel);
    generic = new QLineEdit(panel);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(browse);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(folderCaption, panel));
    layout->addLayout(folderRow);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Generic Name"), panel));
    layout->addWidget(generic);
    layout->addStretch(1);
}

// The shortcut list is display only: no selection, no focus, no expander column; the action column
// takes the spare width while the shortcut column stays 120 pixels.
void frmSettings::buildShortcuts() {
    lvShortcuts = new QTreeWidget(picShortcuts);
    lvShortcuts->setObjectName(QStringLiteral("lvShortcuts"));
    lvShortcuts->setHeaderLabels({QStringLiteral("Action"), QStringLiteral("Shortcut")});
    lvShortcuts->setRootIsDecorated(false);
    lvShortcuts->setSelectionMode(QAbstractItemView::NoSelection);
    lvShortcuts->setFocusPolicy(Qt::NoFocus);
    lvShortcuts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvShortcuts->header()->setStretchLastSection(false);
    lvShortcuts->header()->resizeSection(1, 120);
    auto* layout = new QVBoxLayout(picShortcuts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvShortcuts);
}

void frmSettings::subSetup() {
    try {
        subFillControls();
    } catch (const std::exception& error) {
        // A stored value the dialog cannot show: the settings file is dropped so the next start
        // takes the defaults, the value is put back to its default, and the filling runs once more.
        // A second failure only leaves that control unset.
        modINI::subDeleteSetup();
        modGlobalErrorHandling::subReportError(QString::fromUtf8(error.what()), kNoSuchControl, 0,
                                               QStringLiteral("frmSettings.subSetup"));
        // Only FileSizeStyle is reset, the one value subFillControls range-checks; every other
        // field keeps what gSetup holds.
        const SetupRecord defaults = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        modINI::gSetup.FolderViewSettings.FileSizeStyle = defaults.FolderViewSettings.FileSizeStyle;
        try {
            // The retry is needed because the first fill stopped at the throw, leaving full row
            // select, the shortcut list and the visible panel unset.
            subFillControls();
        } catch (const std::exception&) {
        }
    }
}

void frmSettings::subFillControls() {
    const SetupRecord& setup = modINI::gSetup;
    chkAllowTip->setChecked(setup.GeneralSettings.ShowTips != 0);
    txtTwainGeneric->setText(setup.TwainSettings.GenericName);
    txtTwainFolder->setText(setup.TwainSettings.Folder);
    txtCaptureGeneric->setText(setup.CaptureSettings.GenericName);
    txtCaptureFolder->setText(setup.CaptureSettings.Folder);
    txtFolderThumbnailWidth->setText(QString::number(setup.FolderViewSettings.ThumbWidth));
    txtFolderThumbnailHeight->setText(QString::number(setup.FolderViewSettings.ThumbHeight));
    const int style = setup.FolderViewSettings.FileSizeStyle;
    // Example: a stored style of 2 throws here with "Control array element '2' doesn't exist";
    // optFileSize has only the indices 0 and 1.
    if (style < 0 || style > 1)
        throw std::out_of_range("Control array element '" + std::to_string(style) +
                                "' doesn't exist");
    optFileSize[style]->setChecked(true);
    chkFolderFullRowSelect->setChecked(setup.FolderViewSettings.FullRowSelect);
    subFillShortcuts();
    // The first addTab already made index 0 current, so setCurrentIndex(0) emits no
    // currentChanged; tbsSettings_Click is therefore called directly to hide the other three
    // panels.
    tbsSettings->setCurrentIndex(0);
    tbsSettings_Click();
}

void frmSettings::subFillShortcuts() {
    // The list is cleared first so a second fill, as in subSetup's retry, does not add the three
    // rows again.
    lvShortcuts->clear();
    const std::pair<const char*, const char*> rows[] = {
        {"Add Selected Files to basket", "Enter [Return]"},
        {"Select all files", "Ctrl + A"},
        {"Delete selected files from basket", "Delete"},
    };
    // Each item is created with the tree as its parent, which takes ownership, so the pointer is
    // not kept.
    for (const auto& [action, shortcut] : rows)
        new QTreeWidgetItem(lvShortcuts, {QLatin1String(action), QLatin1String(shortcut)});
}

void frmSettings::tbsSettings_Click() {
    QWidget* const panels[] = {picGeneral, picCapture, picTwain, picShortcuts};
    for (QWidget* panel : panels)
        panel->hide();
    const int index = tbsSettings->currentIndex();
    // A current index of -1, as on a tab bar without tabs, leaves every panel hidden.
    if (index >= 0 && index < 4)
        panels[index]->show();
}

void frmSettings::subThumbSizeDefault(QLineEdit* box) {
    modGenericFunctions::subDefaultIfEmpty(box, kThumbDefault);
}

void frmSettings::subThumbSizeClamp(QLineEdit* box) {
    modGenericFunctions::subClampValue(box, kThumbMin, kThumbMax);
}

void frmSettings::cmdCaptureBrowse_Click() {
    const QString folder = modBrowseForFolder::fncBrowseForFolder(this, txtCaptureFolder->text());
    // An empty answer keeps the text already in the box.
    if (!folder.isEmpty())
        txtCaptureFolder->setText(folder);
}

void frmSettings::cmdTwainBrowse_Click() {
    const QString folder = modBrowseForFolder::fncBrowseForFolder(this, txtTwainFolder->text());
    if (!folder.isEmpty())
        txtTwainFolder->setText(folder);
}

void frmSettings::cmdOK_Click() {
    SetupRecord& setup = modINI::gSetup;
    setup.GeneralSettings.ShowTips = chkAllowTip->isChecked() ? 1 : 0;
    setup.CaptureSettings.Folder = txtCaptureFolder->text();
    setup.CaptureSettings.GenericName = txtCaptureGeneric->text();
    setup.TwainSettings.Folder = txtTwainFolder->text();
    setup.TwainSettings.GenericName = txtTwainGeneric->text();
    // Each box is defaulted and clamped before its text is read below; toInt returns 0 for text it
    // cannot parse.
    for (QLineEdit* box : {txtFolderThumbnailWidth, txtFolderThumbnailHeight}) {
        subThumbSizeDefault(box);
        subThumbSizeClamp(box);
    }
    // Width and height are read once and written to both the folder and the basket view, so after
    // OK both lists share one thumbnail size, as they share row select.
    const auto width = setup::Integer(txtFolderThumbnailWidth->text().toInt());
    const auto height = setup::Integer(txtFolderThumbnailHeight->text().toInt());
    setup.FolderViewSettings.ThumbWidth = width;
    setup.FolderViewSettings.ThumbHeight = height;
    // If neither button is checked, the style stored is 1.
    setup.FolderViewSettings.FileSizeStyle = optFileSize[0]->isChecked() ? 0 : 1;
    setup.FolderViewSettings.FullRowSelect = chkFolderFullRowSelect->isChecked();
    setup.BasketViewSettings.ThumbWidth = width;
    setup.BasketViewSettings.ThumbHeight = height;
    setup.BasketViewSettings.FullRowSelect = chkFolderFullRowSelect->isChecked();
    // The callback runs while the dialog is still open, before accept; an empty function is
    // skipped.
    if (mUpdateForm)
        mUpdateForm();
    accept();
}

void frmSettings::cmdCancel_Click() {
    reject();
}
