/*
 * Keeps three item models row-aligned and swaps the preview between two image snapshots held as
 * globals of modProcessTasks. Every row change goes through all three models and sets the unsaved
 * flag. Open and Remove then call subShowChangedList, which shows either the full replay or the
 * original. The selection models are handed in after construction and may be null; replays run
 * from the hidden record list through fncReplayTaskList.
 */
#include "TaskBasket.h"

#include "AnsweringRun.h"
#include "FirstRowPreview.h"
#include "ImageBox.h"
#include "TaskListRows.h"
#include "modProcessTasks.h"
#include "modSaveOpenImageList.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

using modProcessTasks::gConfirmedImage;
using modProcessTasks::gOriginalImage;

TaskBasket::TaskBasket(QStandardItemModel& lvEdit, QStandardItemModel& lvEditPreview,
                       QStandardItemModel& lvEditBatch, ImageBox& preview)
    : mEdit(lvEdit), mEditPreview(lvEditPreview), mBatch(lvEditBatch), mPreview(preview) {}

// Either pointer may stay null; subClearSelections skips null ones, and they are passed as they
// are to the replay.
void TaskBasket::subSetSelections(QItemSelectionModel* lvEdit, QItemSelectionModel* lvEditPreview) {
    mEditSelection = lvEdit;
    mEditPreviewSelection = lvEditPreview;
}

int TaskBasket::fncCount() const {
    // Counts lvEdit alone and relies on the three lists always holding the same rows.
    return mEdit.rowCount();
}

void TaskBasket::subAppend(const TaskRecord& record) {
    subAppendTaskNameRow(mEdit, record, false);
    subAppendTaskNameRow(mEditPreview, record, false);
    subAppendTaskRecord(mBatch, record);
    mChangedSinceSave = true;
}

void TaskBasket::subClearSelections() {
    for (QItemSelectionModel* selection : {mEditSelection, mEditPreviewSelection})
        if (selection)
            selection->clear();
}

void TaskBasket::subNew() {
    mEdit.removeRows(0, mEdit.rowCount());
    mEditPreview.removeRows(0, mEditPreview.rowCount());
    mBatch.removeRows(0, mBatch.rowCount());
    // An emptied list holds nothing to lose, so the flag is cleared. Without an image the
    // snapshots are left as they were.
    mChangedSinceSave = false;
    if (!mPreview.HasImage())
        return;
    subShowOriginal();
    // With no rows, the original is also the confirmed image.
    gConfirmedImage = gOriginalImage;
}

bool TaskBasket::fncOpen(const QString& path, bool replay) {
    if (!modSaveOpenImageList::fncOpenTaskBasket(path, mEdit, mEditPreview, mBatch, false))
        return false;
    // The flag is cleared only after a successful read; on failure the lists and the flag stay as
    // they were.
    mChangedSinceSave = false;
    subShowChangedList(replay);
    return true;
}

bool TaskBasket::fncSave(QString& path, QString* why) {
    if (!modSaveOpenImageList::fncSaveTaskBasket(path, mBatch, why))
        return false;
    mChangedSinceSave = false;
    return true;
}

bool TaskBasket::fncHasUnsavedRows() const {
    return mChangedSinceSave && mBatch.rowCount() > 0;
}

bool TaskBasket::fncRemove(int row, bool replay) {
    // Bounds are checked against lvEdit; with three rows, row 3 or -1 returns false and changes
    // nothing.
    if (row < 0 || row >= mEdit.rowCount())
        return false;
    mBatch.removeRow(row);
    mEditPreview.removeRow(row);
    mEdit.removeRow(row);
    mChangedSinceSave = true;
    subShowChangedList(replay);
    return true;
}

void TaskBasket::subShowChangedList(bool replay) {
    if (!mPreview.HasImage())
        return;
    if (replay)
        subReplayAllAndConfirm();
    else
        subShowOriginal();
}

void TaskBasket::subReplayAllAndConfirm() {
    // Selections are cleared first because a selected row would limit the replay to the rows up to
    // it. The confirmed image must include every row.
    subClearSelections();
    fncReplay();
    subTakeConfirmed();
}

bool TaskBasket::fncReplay() {
    // The original is loaded first so the replay starts from the unedited image, not from what the
    // preview last showed.
    subShowOriginal();
    return fncReplayTaskList(modProcessTasks::gOriginalFile, mEditSelection, mBatch, mPreview,
                             mEditPreviewSelection, subRunAnswering, tellFailure);
}

void TaskBasket::subTakeConfirmed() {
    // Reads the same image slot 7 that subShowConfirmed and subShowOriginal load.
    gConfirmedImage = mPreview.ImageData(7).image;
}

void TaskBasket::subShowConfirmed() {
    // A null snapshot leaves the preview as it is.
    if (!gConfirmedImage.isNull())
        mPreview.LoadImageData(7, ImageSnapshot{gConfirmedImage});
}

void TaskBasket::subShowOriginal() {
    if (!gOriginalImage.isNull())
        mPreview.LoadImageData(7, ImageSnapshot{gOriginalImage});
}
