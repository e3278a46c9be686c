// frmMainTasks: the edit view, the task chooser, the option panels' state and the preview.
#include "frmMainTasks.h"

#include "AnsweringRun.h"
#include "DialogService.h"
#include "ExplorerBarLayout.h"
#include "FirstRowPreview.h"
#include "ImageBoxView.h"
#include "KeyMovedRow.h"
#include "MainWindowWidgets.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "isExplorerBar.h"
#include "modConvert.h"
#include "modINI.h"
#include "modProcessTasks.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

using modProcessTasks::gConfirmedImage;
using modProcessTasks::gTaskID;
using modProcessTasks::gTaskKey;
using modProcessTasks::gTaskParam;

namespace {

// The chooser's items: the group caption the option area takes and the hint of the empty panel.
struct ChooserRow {
    const char* itemKey;
    const char* groupCaption;
    const char* hint; // for the empty panel; nullptr for the others
};
constexpr std::array<ChooserRow, 17> kChooser{{
    {"Resize", "Task Option - Resize", nullptr},
    {"Canvas", "Task Option - Canvas", nullptr},
    {"Crop", "Task Option - Crop", nullptr},
    {"Rotate", "Task Option - Rotate", nullptr},
    {"Flip", "Task Option - Flip", nullptr},
    {"Invert", "Task Option - Invert",
     "No Options Available. Click 'Preview' or 'Confirm' below to continue."},
    {"Contrast", "Task Option - Contrast", nullptr},
    {"Sharpen", "Task Option - Sharpen", nullptr},
    {"Blur", "Task Option - Blur", nullptr},
    {"Brightness", "Task Option - Brightness", nullptr},
    {"Text", "Task Option - Add Text", nullptr},
    {"Watermark", "Task Option - Watermark/merge", nullptr},
    {"Mask", "Task Option - Mask", nullptr},
    {"Shadow", "Task Option - Shadow", nullptr},
    {"Frame", "Task Option - Frame", nullptr},
    {"RedEye", "Red-Eye Correction", nullptr},
    {"Nothing", "Options", "Select a task from above, or click finish button to exit edit mode."},
}};

const ChooserRow* chooserRow(const QString& itemKey) {
    for (const ChooserRow& row : kChooser)
        if (itemKey == QLatin1String(row.itemKey))
            return &row;
    return nullptr;
}

const TaskKind* kindOfItem(const QString& itemKey) {
    for (const TaskKind& kind : kTaskKinds)
        if (itemKey == QLatin1String(kind.itemKey))
            return &kind;
    return nullptr;
}

constexpr int kButtonRowHeight = 34;

// Room a group header of the chooser leaves its caption: from 12 pixels in to 26 before the end.
constexpr int kHeaderCaptionMargins = 12 + 26;

} // namespace

frmMainTasks::frmMainTasks(frmMain& window)
    : QObject(&window), w(window), mPanels(window.taskPanels),
      mBasket(window.lvEditModel, window.lvEditPreviewModel, window.lvEditBatch, window.ibMainBox),
      mMouse(window.ibMainBox) {
    for (QTreeView* list : {w.lvEdit, w.lvEditPreview})
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    mBasket.subSetSelections(w.lvEdit->selectionModel(), w.lvEditPreview->selectionModel());
    mBasket.tellFailure = [this](const QString& failure) { w.subTellPreviewFailure(failure); };
    subConnect();
    w.Commands.editBar = [this](int index) { cmdEditBar_Click(index); };
    w.subRefreshCommands();
    subShowOkAction(false);
    subEnableApply(false);
    w.cmdReset->setEnabled(false);
    w.cmdOriginalImage->setEnabled(false);
    subFitChooserWidth();
}

frmMainTasks::~frmMainTasks() = default;

void frmMainTasks::subFitChooserWidth() {
    QFont bold = w.eb->Font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const ChooserRow& row : kChooser)
        widest =
            std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(row.groupCaption)) + 1);
    // A header spans the bar less its insets and, when the options and the list are taller than
    // the bar, its scroll bar.
    const int scrollBar = w.eb->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int room =
        w.eb->width() - 2 * explorerbar::kHeaderInset - scrollBar - kHeaderCaptionMargins;
    if (widest > room)
        w.eb->resize(w.eb->width() + widest - room, w.eb->height());
}

void frmMainTasks::subDetach() {
    for (TaskPanel* panel : mPanels->panels) {
        panel->context = nullptr;
        disconnect(panel, nullptr, this, nullptr);
    }
    disconnect(w.ibMain, nullptr, this, nullptr);
    for (QMenu* menu : {w.mnuPreviewParent, w.mnuPreviewSaveParent, w.mnuPreviewFitParent,
                        w.mnuPreviewTypeParent})
        disconnect(menu, nullptr, this, nullptr);
    disconnect(mPanels->picCrop->chkCropMouse, nullptr, this, nullptr);
    for (QPushButton* toggle : fncEyedropperToggles())
        disconnect(toggle, nullptr, this, nullptr);
    w.picDialog->removeEventFilter(this);
    w.lvEdit->removeEventFilter(this);
    w.lvEditPreview->removeEventFilter(this);
    for (TaskPanel* panel : mPanels->panels)
        panel->removeEventFilter(this);
}

void frmMainTasks::subConnect() {
    connect(w.eb, &isExplorerBar::ItemClick, this, &frmMainTasks::eb_ItemClick);
    connect(w.cmdApply, &QPushButton::clicked, this, &frmMainTasks::cmdApply_Click);
    connect(w.cmdOK, &QPushButton::clicked, this, &frmMainTasks::cmdOK_Click);
    connect(w.cmdReset, &QPushButton::clicked, this, &frmMainTasks::cmdReset_Click);
    connect(w.cmdOriginalImage, &QPushButton::clicked, this, &frmMainTasks::cmdOriginalImage_Click);
    connect(w.lvEdit, &QTreeView::clicked, this, &frmMainTasks::lvEdit_ItemClick);
    connect(w.lvEditPreview, &QTreeView::clicked, this, &frmMainTasks::lvEditPreview_ItemClick);
    // A key that takes a task list to another row shows the picture after that row's task, as a
    // click on it does.
    new KeyMovedRow(w.lvEdit, this, [this](const QModelIndex&) { lvEdit_ItemClick(); });
    new KeyMovedRow(w.lvEditPreview, this,
                    [this](const QModelIndex&) { lvEditPreview_ItemClick(); });
    connect(mPanels->picRedEye->chkRedEye, &QPushButton::toggled, this,
            &frmMainTasks::chkRedEye_Click);
    subConnectMouse();
    for (TaskPanel* panel : mPanels->panels)
        subConnectPanel(panel);
    w.picDialog->installEventFilter(this);
    w.lvEdit->installEventFilter(this);
    w.lvEditPreview->installEventFilter(this);
}

void frmMainTasks::subConnectPanel(TaskPanel* panel) {
    panel->context = [this] { return fncContext(); };
    panel->installEventFilter(this);
    connect(panel, &TaskPanel::markChanged, this, &frmMainTasks::subMarkChanged);
    connect(panel, &TaskPanel::enableApply, this, [this] { subEnableApply(true); });
    connect(panel, &TaskPanel::changedOnly, this, [this] { mOptionsChanged = true; });
    mPanels->picCrop->options = &modINI::gSetup.TaskOptionSettings;
    mPanels->picWatermark->options = &modINI::gSetup.TaskOptionSettings;
    for (ColourButton* button : panel->findChildren<ColourButton*>())
        button->owner = [this] { return static_cast<QWidget*>(&w); };
}

bool frmMainTasks::eventFilter(QObject* watched, QEvent* event) {
    // The Delete key removes the selected row of either task list, as its toolbar button does.
    if ((watched == w.lvEdit || watched == w.lvEditPreview) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (fncRemoveSelectedTask(static_cast<QTreeView*>(watched)))
            w.cmdOriginalImage->setEnabled(mBasket.fncCount() > 0);
        return true;
    }
    // The option area follows the width it is given and the shown panel's contents (an option
    // that shows another frame of the panel).
    if ((watched == w.picDialog && event->type() == QEvent::Resize) ||
        (event->type() == QEvent::LayoutRequest && watched->isWidgetType() &&
         !static_cast<QWidget*>(watched)->isHidden()))
        subFitOptionArea();
    return QObject::eventFilter(watched, event);
}

void frmMainTasks::subMarkChanged() {
    mOptionsChanged = true;
    subEnableApply(true);
}

PanelContext frmMainTasks::fncContext() const {
    PanelContext context;
    context.image = QSize(w.ibMainBox.ImageWidth(), w.ibMainBox.ImageHeight());
    // Every preview starts from the confirmed image, whatever an earlier preview shows.
    context.input = gConfirmedImage.isNull() ? context.image : gConfirmedImage.size();
    context.view = QSize(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight());
    context.resizeBase = mPanels->picResize->mResizeBase;
    context.owner = &w;
    context.previewFitted = w.ibMainBox.AutoZoom();
    context.mouseCrop = mMouse.fncCropRegion();
    return context;
}

TaskPanel* frmMainTasks::fncCurrentPanel() const {
    return mPanels->fncPanel(TaskType(gTaskID));
}

void frmMainTasks::subFitOptionArea() {
    TaskPanel* shown = nullptr;
    for (TaskPanel* panel : mPanels->panels)
        if (!panel->isHidden())
            shown = panel;
    const int width = w.picDialog->width();
    const int height = shown
                           ? std::max(shown->sizeHint().height(),
                                      shown->hasHeightForWidth() ? shown->heightForWidth(width) : 0)
                           : 60;
    if (shown)
        shown->setGeometry(0, 0, width, height);
    const int buttonWidth = (width - 24) / 2;
    w.cmdApply->setGeometry(8, height + 4, buttonWidth, kButtonRowHeight - 8);
    w.cmdOK->setGeometry(16 + buttonWidth, height + 4, buttonWidth, kButtonRowHeight - 8);
    w.cmdApply->raise();
    w.cmdOK->raise();
    if (w.picDialog->height() != height + kButtonRowHeight)
        w.picDialog->resize(width, height + kButtonRowHeight);
}

// ---- the edit view ------------------------------------------------------------------------

bool frmMainTasks::fncSettlePendingPreview() {
    if (!mPreviewPending)
        return true;
    const shell::MsgAnswer answer = shell::fncMsgBox(
        QStringLiteral("The image has been modified!\r\nDo you want to confirm the changes made "
                       "to the image?"),
        shell::MsgButtons::YesNoCancel, shell::MsgIcon::Information, {}, &w);
    switch (answer) {
    case shell::MsgAnswer::Yes:
        cmdOK_Click();
        return true;
    case shell::MsgAnswer::No:
        cmdReset_Click();
        return true;
    default:
        return false;
    }
}

void frmMainTasks::CmdPreviewEdit_Click() {
    if (!w.ibMainBox.HasImage())
        return;
    w.ibMainBox.Redraw();
    if (w.fncViewState() == frmMain::ViewState::Edit) {
        // Leaving asks about an unconfirmed preview as choosing another task does.
        if (!fncSettlePendingPreview())
            return;
        subEndMouseTools();
        if (mPanels->picRedEye->chkRedEye->isChecked())
            mPanels->picRedEye->chkRedEye->setChecked(false);
        w.subSetEditView(false);
        cmdReset_Click();
        gConfirmedImage = QImage();
        gTaskID = 0;
        subPreviewDropped();
        w.cmdPreviewType->setEnabled(true);
        if (!w.mPreviewOptimized)
            mBasket.subShowOriginal();
    } else {
        // Edits work on the whole picture.
        if (!fncWholePictureShown())
            return;
        w.subSetEditView(true);
        mPanels->picResize->mResizeBase =
            QSize(w.ibMainBox.ImageWidth(), w.ibMainBox.ImageHeight());
        w.cmdPreviewType->setEnabled(false);
        gTaskID = 0;
        mPreviewPending = false;
        eb_ItemClick(QStringLiteral("Special Group"), QStringLiteral("Nothing"));
        // The confirmed image is the original with every task applied; the preview shows it
        // already unless it shows the original or stops at a chosen row.
        if (!w.mPreviewOptimized || w.lvEdit->selectionModel()->hasSelection()) {
            w.lvEdit->selectionModel()->clear();
            w.lvEditPreview->selectionModel()->clear();
            mBasket.fncReplay();
        }
        mBasket.subTakeConfirmed();
        mShowsConfirmedImage = true;
    }
    subShowChangedPicture();
}

void frmMainTasks::eb_ItemClick(const QString& groupKey, const QString& itemKey) {
    if (!fncSettlePendingPreview())
        return;
    const bool nothing = itemKey == QLatin1String("Nothing");
    subShowOkAction(!nothing);
    subEnableApply(!nothing);
    for (TaskPanel* panel : mPanels->panels)
        panel->hide();
    gTaskParam.fill(QString());
    gTaskKey = itemKey.toLower();
    mPreviewRecorded = false;
    if (groupKey.toLower() != QLatin1String("special group"))
        return;
    if (const ChooserRow* row = chooserRow(itemKey)) {
        const TaskKind* kind = kindOfItem(itemKey);
        if (kind && !nothing)
            gTaskID = qint32(kind->type);
        w.eb->SetGroupCaption(QStringLiteral("Dialog"), QString::fromLatin1(row->groupCaption));
        if (row->hint)
            mPanels->picNothing->lblNothing->setText(QString::fromLatin1(row->hint));
        if (TaskPanel* panel = kind ? mPanels->fncPanel(kind->type) : nullptr)
            panel->show();
    }
    subShowTaskOptions();
    subFitOptionArea();
}

void frmMainTasks::subShowOkAction(bool taskChosen) {
    w.cmdOK->setText(taskChosen ? QStringLiteral("Confirm") : QStringLiteral("Finish"));
    w.cmdOK->setToolTip(taskChosen ? QStringLiteral("Add the task to the task basket")
                                   : QStringLiteral("Leave the editor and return to the explorer"));
}

void frmMainTasks::subEnableApply(bool enabled) {
    TaskPanel* panel = fncCurrentPanel();
    const bool available = !panel || panel->fncPreviewAvailable();
    w.cmdApply->setEnabled(enabled && available);
    w.cmdOK->setEnabled(enabled && available);
}

void frmMainTasks::subShowTaskOptions() {
    subPreviewDropped();
    mOptionsChanged = false;
    mPanels->picText->location.chkSelectLocation->setChecked(false);
    mPanels->picWatermark->location.chkSelectLocation->setChecked(false);
    subEndMouseTools();
    mPanels->picRotate->FrameBackColor->hide();
    mPanels->picCanvas->FrameBackColor->hide();
    w.cmdReset->setEnabled(false);
    subEnableApply(true);
    w.cmdOriginalImage->setEnabled(mBasket.fncCount() > 0);

    const TaskType kind = TaskType(gTaskID);
    switch (kind) {
    case TaskType::Nothing:
        subEnableApply(false);
        w.cmdOK->setEnabled(true);
        return;
    case TaskType::Invert:
        mOptionsChanged = true;
        return;
    case TaskType::RedEye:
        subEnableApply(false);
        return;
    default:
        break;
    }
    TaskPanel* panel = fncCurrentPanel();
    if (!panel)
        return;
    const LoadMark mark = panel->fncLoad(modINI::gSetup.TaskOptionSettings, fncContext());
    mPanels->picRotate->FrameBackColor->setVisible(kind == TaskType::Rotate);
    mPanels->picCanvas->FrameBackColor->setVisible(kind == TaskType::Canvas);
    if (mark == LoadMark::Changed)
        mOptionsChanged = true;
    else if (mark == LoadMark::Unchanged)
        mOptionsChanged = false;
    if (!panel->fncStartsEnabled())
        subEnableApply(false);
}

void frmMainTasks::subSaveTaskOptions() {
    const TaskType kind = TaskType(gTaskID);
    if (kind < TaskType::Flip || kind > TaskType::Shadow || kind == TaskType::Invert)
        return;
    if (TaskPanel* panel = fncCurrentPanel())
        panel->subSave(modINI::gSetup.TaskOptionSettings);
}

// ---- the one-task preview -----------------------------------------------------------------

void frmMainTasks::cmdApply_Click() {
    if (!mOptionsChanged || mApplying)
        return;
    const TaskType kind = TaskType(gTaskID);
    std::optional<TaskRecord> record;
    if (kind == TaskType::Watermark && !fncMergeImageReadable()) {
        mPreviewRecorded = false;
        return;
    }
    if (kind >= TaskType::Flip && kind <= TaskType::Shadow) {
        TaskPanel* panel = fncCurrentPanel();
        if (panel && panel->fncPreviewAvailable()) {
            // The boxes show what is previewed, also when Preview was pressed without leaving
            // the box typed in.
            panel->subSettleBoxes();
            record = panel->fncRecord(fncContext());
        }
        if (!record)
            return; // the options give no task yet
    } else if (kind != TaskType::RedEye) {
        return;
    }
    if (!mShowsConfirmedImage)
        mBasket.subShowConfirmed();
    ImageBox& box = w.ibMainBox;
    bool made = true;
    if (record) {
        record->functionID = QString::number(gTaskID);
        record->taskKey = QString::fromLatin1(fncFindTaskKind(gTaskID)->taskKey);
        gTaskParam = record->p;
        // The task is worked as the batch works a row, apart from the preview's box, and only
        // the picture comes back: nothing of this preview stays behind for the next one.
        QImage result;
        const QImage input = box.Picture();
        const QByteArray profile = box.colourProfile();
        // A first row the batch folds into its decode of the photo's file is previewed by that
        // road, so the preview shows what the batch will write.
        const QString file = mBasket.fncCount() == 0 ? modProcessTasks::gOriginalFile : QString();
        mApplying = true;
        subRunAnswering([&] {
            const std::optional<QImage> folded =
                fncBatchFirstRowPicture(file, *record, input.size());
            if (folded)
                result = *folded;
            else
                made = modProcessTasks::fncApplyTaskTo(*record, input, result, nullptr, profile);
        });
        mApplying = false;
        // Another photo came in meanwhile (a click's decode ended): this preview is of the old.
        if (box.Picture().cacheKey() != input.cacheKey())
            return;
        if (made)
            box.LoadImageData(7, ImageSnapshot{result});
        if (kind == TaskType::Crop && record->p[0] == QLatin1String("False"))
            mMouse.subClearSelection();
    } else {
        box.ViewFlag85 = true;
        box.FixRedEye();
        box.Redraw();
        box.ViewFlag85 = false;
    }
    if (made)
        subPreviewTaken();
    else
        subPreviewDropped(); // the engine told why; the confirmed image stays
    subShowChangedPicture();
}

void frmMainTasks::subShowChangedPicture() {
    w.subResize();
    subShowImageSize();
}

void frmMainTasks::subShowImageSize() {
    const ImageBox& box = w.ibMainBox;
    if (!box.HasImage())
        return;
    // The panel reads "width x height x depth", then the file's size after five blanks.
    StatusPanel* panel = w.sbPanel(QStringLiteral("resolution"));
    const QString text = panel->text();
    const qsizetype rest = text.indexOf(QStringLiteral("     "));
    panel->setText(
        modConvert::fncSizeText(box.ImageWidth(), box.ImageHeight(), box.BitsPerPixel()) +
        (rest < 0 ? QString() : text.mid(rest)));
}

void frmMainTasks::subPreviewTaken() {
    mShowsConfirmedImage = false;
    mOptionsChanged = false;
    mPreviewPending = true;
    mPreviewRecorded = true;
    w.cmdReset->setEnabled(true);
    w.cmdApply->setEnabled(false);
}

void frmMainTasks::subPreviewDropped() {
    mShowsConfirmedImage = true;
    mPreviewPending = false;
    mPreviewRecorded = false;
    w.cmdReset->setEnabled(false);
    // The panel's options are still there to be previewed (the red-eye tool needs a new region).
    const TaskType kind = TaskType(gTaskID);
    if (kind != TaskType::Nothing && kind != TaskType::RedEye) {
        mOptionsChanged = true;
        subEnableApply(true);
    }
}

bool frmMainTasks::fncWholePictureShown() {
    frmMainBrowse* browse = w.browse();
    return !browse || browse->fncBringFullPicture();
}

void frmMainTasks::subShownPhotoChanged() {
    if (w.fncViewState() != frmMain::ViewState::Edit || !w.ibMainBox.HasImage())
        return;
    subEndMouseTools();
    mPanels->picResize->mResizeBase = modProcessTasks::gOriginalImage.size();
    mBasket.subReplayAllAndConfirm();
    subPreviewDropped();
    subShowChangedPicture();
}

bool frmMainTasks::fncMergeImageReadable() {
    const QString path = mPanels->picWatermark->mMergeImagePath;
    if (path.isEmpty()) {
        shell::fncMsgBox(QStringLiteral("Please select an image/logo for watermarking the image."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, &w);
        return false;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        shell::fncMsgBox(QStringLiteral("The last watermark image/logo file has either moved, "
                                        "renamed or deleted.\r\nPlease select an image/logo from "
                                        "disk."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, &w);
        return false;
    }
    return true;
}

void frmMainTasks::chkRedEye_Click(bool checked) {
    mMouse.subClearSelection();
    if (!checked)
        return;
    subResetTask(false);
    w.ibMainBox.Redraw();
    w.ibMainBox.BeginRedEyeSelect();
    subEnableApply(true);
}
