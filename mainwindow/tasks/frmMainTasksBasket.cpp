// frmMainTasks: Confirm, the task basket's tool bars, reset, the original image and row clicks.
#include "DialogService.h"
#include "ImageBoxView.h"
#include "frmMain.h"
#include "frmMainTasks.h"
#include "modCommonDialog.h"
#include "modProcessTasks.h"
#include "modSaveOpenImageList.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

using modProcessTasks::gPreviewListMode;
using modProcessTasks::gTaskID;
using modProcessTasks::gTaskKey;
using modProcessTasks::gTaskParam;

namespace {

// The only filter the open and save questions offer; prepareDialog selects it with index 1.
const QString kTaskListFilter = QStringLiteral("Task basket file (*.tbf)|*.tbf");

// Shows a note with the information icon and, unless told otherwise, only an OK button.
void message(const QString& text, shell::MsgButtons buttons = shell::MsgButtons::OK) {
    shell::fncMsgBox(text, buttons, shell::MsgIcon::Information, {});
}

// Prepares the module's file dialog as the task basket's questions use it.
void prepareDialog(const QString& title, QWidget* owner) {
    // The dialog reads its settings from the module's shared fields, so each question sets them
    // all anew; clearing the file name makes an empty cdFileName afterwards mean the user
    // cancelled.
    modCommonDialog::cdDialogTitle = title;
    modCommonDialog::cdFileName.clear();
    modCommonDialog::cdFilter = kTaskListFilter;
    modCommonDialog::cdFilterIndex = 1;
    modCommonDialog::cdFlags = 5;
    modCommonDialog::cdOwner = owner;
}

} // namespace

// With no task chosen the button leaves the editor. Otherwise a preview of the current options is
// made if none is recorded, its record is appended, and the chooser goes back to no task.
void frmMainTasks::cmdOK_Click() {
    if (gTaskID == 0) {
        CmdPreviewEdit_Click();
        return;
    }
    // A record is only ever made from a preview of the panel's current options.
    if (!mPreviewRecorded)
        mOptionsChanged = true;
    // If the preview is refused, for example because a watermark's merge image cannot be read,
    // mPreviewRecorded stays false and nothing is appended.
    if (mOptionsChanged)
        cmdApply_Click();
    if (!mPreviewRecorded)
        return;
    mPreviewPending = false;
    // Red-eye is not appended as a row, and its options are not stored.
    if (gTaskID != qint32(TaskType::RedEye)) {
        TaskRecord record;
        // The task number travels as text, e.g. 5 becomes "5".
        record.functionID = QString::number(gTaskID);
        record.taskKey = gTaskKey;
        record.p = gTaskParam;
        mBasket.subAppend(record);
        subSaveTaskOptions();
    }
    // The chooser is reset before the basket takes the preview as its confirmed image, so the next
    // task starts from the confirmed image.
    gTaskID = 0;
    eb_ItemClick(QStringLiteral("Special Group"), QStringLiteral("Nothing"));
    subShowOkAction(false);
    w.cmdOK->setEnabled(true);
    mBasket.subTakeConfirmed();
    subShowChangedPicture();
}

void frmMainTasks::cmdEditBar_Click(int Index) {
    // Every command but saving the list replays it on the picture shown.
    if (Index != 2 && !fncWholePictureShown())
        return;
    // Read before the switch; after an open, the preview is dropped and the picture relaid only
    // when a photo was shown.
    const bool hasImage = w.ibMainBox.HasImage();
    switch (Index) {
    case 0: // new
        // An empty list has nothing to clear, so no question is asked.
        if (mBasket.fncCount() == 0)
            return;
        // Rows composed since the last save are the user's work: as "Original image" does, the
        // list is only wiped after a question.
        if (mBasket.fncHasUnsavedRows() &&
            shell::fncMsgBox(QStringLiteral("Creating a new task basket will erase all editing "
                                            "functions from the batch list!\r\n Do you want to "
                                            "continue?"),
                             shell::MsgButtons::YesNo, shell::MsgIcon::Information, {},
                             &w) != shell::MsgAnswer::Yes)
            return;
        subNewBasket();
        break;
    case 1: { // open
        // Unsaved rows are offered a save first; Cancel or a failed save keeps the current list.
        if (!fncMayDropTasks(QStringLiteral("opening another task basket")))
            return;
        prepareDialog(QStringLiteral("Open task basket"), &w);
        modCommonDialog::ShowOpen();
        const QString path = modCommonDialog::cdFileName;
        if (path.isEmpty())
            return;
        // fncPreviewShowsTasks tells the basket whether the opened list is replayed on the
        // preview. On failure the method returns before the Original image button is updated.
        if (!mBasket.fncOpen(path, fncPreviewShowsTasks())) {
            message(QStringLiteral("Error opening task basket!\r\nPlease select a valid task "
                                   "basket file."));
            return;
        }
        if (hasImage) {
            subPreviewDropped();
            subShowChangedPicture();
        }
        break;
    }
    case 2: { // save
        if (mBasket.fncCount() == 0)
            return;
        prepareDialog(QStringLiteral("Save task basket"), &w);
        modCommonDialog::ShowSave();
        QString path = modCommonDialog::cdFileName;
        if (path.isEmpty())
            return;
        QString why;
        // The basket fills in why the file was not written, and fncNotWrittenText turns the path
        // and that reason into the message.
        if (!mBasket.fncSave(path, &why))
            message(QStringLiteral("Error saving task basket!\r\n") +
                    modSaveOpenImageList::fncNotWrittenText(path, why));
        break;
    }
    case 3: // remove the selected task
        // The row is taken from the list the user sees: lvEditPreview when gPreviewListMode is 1,
        // otherwise lvEdit.
        if (!fncRemoveSelectedTask(gPreviewListMode == 1 ? w.lvEditPreview : w.lvEdit))
            return;
        break;
    default:
        return;
    }
    // Original image is offered only while rows remain, e.g. removing the last row greys it out.
    w.cmdOriginalImage->setEnabled(mBasket.fncCount() > 0);
}

bool frmMainTasks::fncRemoveSelectedTask(const QTreeView* list) {
    if (mBasket.fncCount() == 0)
        return false;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return false;
    // Only the first selected row is removed.
    mBasket.fncRemove(selected.first().row(), fncPreviewShowsTasks());
    if (w.ibMainBox.HasImage()) {
        subPreviewDropped();
        subShowChangedPicture();
    }
    return true;
}

void frmMainTasks::cmdOriginalImage_Click() {
    w.cmdOriginalImage->update();
    if (mBasket.fncCount() == 0)
        return;
    // Unlike New, which asks only about unsaved rows, this question is always asked.
    const shell::MsgAnswer answer = shell::fncMsgBox(
        QStringLiteral("Resetting to original image will erase all editing functions from the "
                       "batch list!\r\n Do you want to continue?"),
        shell::MsgButtons::YesNo, shell::MsgIcon::Information, {}, &w);
    if (answer != shell::MsgAnswer::Yes)
        return;
    subNewBasket();
    w.cmdOriginalImage->setEnabled(false);
    // The panel is reloaded so its options no longer refer to the discarded list.
    subShowTaskOptions();
}

void frmMainTasks::subNewBasket() {
    mBasket.subNew();
    // With no photo shown, only the list is emptied.
    if (w.ibMainBox.HasImage()) {
        subShowChangedPicture();
        subPreviewDropped();
    }
}

bool frmMainTasks::fncPreviewShowsTasks() const {
    // The explorer view's "Original" shows the photo as loaded whatever the list holds.
    return w.fncViewState() == frmMain::ViewState::Edit || w.mPreviewOptimized;
}

bool frmMainTasks::fncMayClose() {
    return fncMayDropTasks(QStringLiteral("closing"));
}

// No lets the caller go on without saving. Yes runs the Save command, which asks for a path, and
// the result is true only if no unsaved rows remain: Yes followed by cancelling the file dialog
// returns false, so the caller stays.
bool frmMainTasks::fncMayDropTasks(const QString& whatNext) {
    if (!mBasket.fncHasUnsavedRows())
        return true;
    const shell::MsgAnswer answer = shell::fncMsgBox(
        QStringLiteral("The task basket holds tasks that were not saved.\r\nDo you want to save "
                       "them before ") +
            whatNext + QLatin1Char('?'),
        shell::MsgButtons::YesNoCancel, shell::MsgIcon::Question, {}, &w);
    if (answer == shell::MsgAnswer::No)
        return true;
    if (answer != shell::MsgAnswer::Yes)
        return false;
    cmdEditBar_Click(2);
    return !mBasket.fncHasUnsavedRows();
}

void frmMainTasks::cmdReset_Click() {
    w.cmdReset->update();
    subResetTask(false);
}

void frmMainTasks::subResetTask(bool skipReload) {
    // Nothing to reset while the confirmed image is already on screen.
    if (mShowsConfirmedImage)
        return;
    mBasket.subShowConfirmed();
    subPreviewDropped();
    // chkCropMouse_Click passes false here, so the panel reloads; the reload switches the crop
    // toggle off, and chkCropMouse_Click then turns it back on.
    if (!skipReload)
        subShowTaskOptions();
    subShowChangedPicture();
}

void frmMainTasks::lvEdit_ItemClick() {
    // Replays the list on the whole picture, but unlike lvEditPreview_ItemClick it leaves the
    // preview flags as they are.
    if (mBasket.fncCount() == 0 || !w.ibMainBox.HasImage() || !fncWholePictureShown())
        return;
    mBasket.fncReplay();
    mShowsConfirmedImage = false;
    subShowChangedPicture();
}

void frmMainTasks::lvEditPreview_ItemClick() {
    // With no photo shown there is nothing to replay the list on.
    if (mBasket.fncCount() == 0 || !w.ibMainBox.HasImage())
        return;
    mBasket.fncReplay();
    // Only a view: a preview on screen is gone, the next one starts from the confirmed image
    // again, and Confirm previews first.
    subPreviewDropped();
    mShowsConfirmedImage = false;
    // Marks the options as changed, so Confirm previews again before it appends anything.
    mOptionsChanged = true;
    subShowChangedPicture();
}
