#pragma once
// The task basket: the confirmed tasks held three times, as the hidden record list lvEditBatch
// and the two visible lists lvEdit (explorer view) and lvEditPreview (edit view), always with the
// same rows in the same order, and the two snapshots of the preview image the edit view works
// from (gOriginalImage, as loaded; gConfirmedImage, after the last confirmed task).
//
// No widgets: the edit view asks its questions and then calls these. The confirmed image is
// always the original with every row applied: after Open and Remove the selections are cleared
// and the whole list is replayed. A row click only shows the image after that row.
#include "TaskRecord.h"

#include <QString>
#include <functional>

class ImageBox;
class QItemSelectionModel;
class QStandardItemModel;

class TaskBasket {
  public:
    TaskBasket(QStandardItemModel& lvEdit, QStandardItemModel& lvEditPreview,
               QStandardItemModel& lvEditBatch, ImageBox& preview);

    // The visible lists' selections, which limit a replay (set once the views exist).
    void subSetSelections(QItemSelectionModel* lvEdit, QItemSelectionModel* lvEditPreview);

    int fncCount() const;
    // Appends one task to the three lists.
    void subAppend(const TaskRecord& record);
    // Empties the three lists; with an image on the preview it shows the original again, which
    // becomes the confirmed image.
    void subNew();
    // Replaces the lists with a task-list file; false (lists unchanged) when it cannot be read.
    // With an image and `replay` the whole list is replayed and becomes the confirmed image;
    // without `replay` (a preview showing the photo as loaded) the original is shown.
    bool fncOpen(const QString& path, bool replay = true);
    // Writes the list; the path gets ".tbf" when it lacks it. False when empty or not written
    // (with the reason in `why`, when given).
    bool fncSave(QString& path, QString* why = nullptr);
    // Removes row `row` from the three lists; with an image and `replay` the rest is replayed
    // and confirmed, without `replay` the original is shown.
    bool fncRemove(int row, bool replay = true);
    // True when rows were confirmed or removed since the list was last opened, saved or emptied:
    // work the user would lose.
    bool fncHasUnsavedRows() const;
    // The original with the rows up to the selected one of the list that governs (all rows when
    // none is selected); false when a task failed (told to tellFailure when set, else reported
    // by the engine).
    bool fncReplay();
    std::function<void(const QString&)> tellFailure;

    // With the selections cleared, the original with every row applied becomes the confirmed
    // image (and is shown).
    void subReplayAllAndConfirm();

    // The snapshots.
    void subTakeConfirmed();
    void subShowConfirmed();
    void subShowOriginal();

  private:
    void subClearSelections();
    // After the rows changed: the list replayed and confirmed, or the original.
    void subShowChangedList(bool replay);

    QStandardItemModel& mEdit;
    QStandardItemModel& mEditPreview;
    QStandardItemModel& mBatch;
    ImageBox& mPreview;
    QItemSelectionModel* mEditSelection = nullptr;
    QItemSelectionModel* mEditPreviewSelection = nullptr;
    bool mChangedSinceSave = false;
};
