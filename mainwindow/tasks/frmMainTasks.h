#pragma once
// The edit aspect of the main window: the edit view (entered and left with CmdPreviewEdit), the
// task chooser's item click, the option panels' flags and buttons, the one-task preview and the
// task basket with its tool bars.
//
// It works on the controls frmMain designed (the explorer bar eb, the option area picDialog with
// the panels of TaskPanelSet, the lists lvEdit and lvEditPreview) and keeps the edit state the
// handlers share. The basket's list work and the snapshots are TaskBasket's; every preview goes
// through the task engine's own code for the record it makes (modProcessTasks::subApplyTask).
//   frmMainTasks.cpp        view switch, chooser, options loaded and stored, preview
//   frmMainTasksBasket.cpp  Confirm, the basket's tool bars, reset, original image, row clicks
//   frmMainTasksMouse.cpp   the preview's mouse: crop by mouse, eyedropper, location picking,
//                           popup menu (the tools' logic is PreviewMouseTools)
#include "PreviewMouseTools.h"
#include "TaskBasket.h"
#include "TaskPanels.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class frmMain;
class QTreeView;

class frmMainTasks : public QObject {
    Q_OBJECT

  public:
    explicit frmMainTasks(frmMain& window);
    ~frmMainTasks() override;

    // --- edit view and chooser (frmMainTasks.cpp) ---------------------------------------------
    void CmdPreviewEdit_Click();
    void eb_ItemClick(const QString& groupKey, const QString& itemKey);
    void subShowTaskOptions();
    void subSaveTaskOptions();
    void subEnableApply(bool enabled);
    // The lower button confirms the chosen task, or with no task chosen leaves the editor; its
    // caption and its tip say which.
    void subShowOkAction(bool taskChosen);
    void cmdApply_Click();
    void chkRedEye_Click(bool checked);

    // --- the preview's mouse (frmMainTasksMouse.cpp)
    // -----------------------------------------------
    void ibMain_MouseDown(int Button, int Shift, int X, int Y);
    void ibMain_MouseMove(int Button, int Shift, int X, int Y);
    void ibMain_MouseUp(int Button, int Shift, int X, int Y);
    void chkCropMouse_Click(bool checked);
    void chkCropBackColor_Click(bool checked);
    // Erases the mouse selection and ends the program's mouse tool.
    void subClearSelection();
    const PreviewMouseTools& mouseTools() const { return mMouse; }

    // --- basket (frmMainTasksBasket.cpp) --------------------------------------------------------
    void cmdOK_Click();
    void cmdEditBar_Click(int Index);
    void cmdOriginalImage_Click();
    // Before the window closes: a list with unsaved rows asks whether to save it (Yes saves
    // through the list's Save, No drops it); false when the user stays (Cancel, or the save was
    // not made).
    bool fncMayClose();
    // The same question before another command drops the list ("opening another task basket").
    bool fncMayDropTasks(const QString& whatNext);
    void cmdReset_Click();
    void subResetTask(bool skipReload);
    void lvEdit_ItemClick();
    void lvEditPreview_ItemClick();

    // Another photo is shown: in the edit view it becomes what every preview starts from, with
    // the whole task list applied, and a preview of the last photo is dropped.
    void subShownPhotoChanged();

    TaskBasket& basket() { return mBasket; }
    // The window is going: the panels stop asking it for the preview's size.
    void subDetach();
    TaskPanelSet& panels() const { return *mPanels; }

    // The edit state the handlers share.
    bool mOptionsChanged = false;
    bool mPreviewPending = false;
    bool mShowsConfirmedImage = true;
    // The preview on screen is of the panel's options and its record is in gTaskParam: Confirm
    // appends it; else Confirm previews first.
    bool mPreviewRecorded = false;
    // A preview is being worked away from the window's thread.
    bool mApplying = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The two ends of a preview's life; they alone set the four flags below together with
    // Preview and Reset, so the flags, the image on screen and what Confirm appends agree.
    // A preview of the panel's options is on screen: Confirm appends its record.
    void subPreviewTaken();
    // No preview is on screen any more (the confirmed image is shown, the list was replaced or
    // replayed): nothing of it can be confirmed, and Preview and Confirm make one anew from the
    // panel's options.
    void subPreviewDropped();
    // The picture on screen changed: the preview is laid out for it again and the status bar's
    // size panel tells its size. Whatever changes the picture ends here.
    void subShowChangedPicture();
    void subShowImageSize();
    void subConnect();
    void subConnectPanel(TaskPanel* panel);
    void subMarkChanged();
    // Takes the point for the current task's location picker; false when none is picking.
    bool fncPickLocation(QPoint at, bool released);
    void subConnectMouse();
    // Every mouse tool ends and its toggles go off without their handlers (a panel is loaded,
    // the view switches).
    void subEndMouseTools();
    void subShowPointer(RectSelection::Pointer pointer);
    // Shows what a mouse event of the tools asks for: pointer, crop labels, the picked colour.
    void subShowOutcome(const PreviewMouseTools::Outcome& outcome);
    // The eyedropper toggles of the panels' back-colour pickers.
    QList<QPushButton*> fncEyedropperToggles() const;
    // A watermark needs a merge image that is a readable file: the user is told otherwise, and
    // no preview (so no record) is made.
    bool fncMergeImageReadable();
    // The chooser as wide as the longest caption of its option group needs, so none is cut.
    void subFitChooserWidth();
    // The option area as high as the shown panel, with Preview and Confirm beneath it.
    void subFitOptionArea();
    PanelContext fncContext() const;
    TaskPanel* fncCurrentPanel() const;
    // Asks what to do with an unconfirmed preview; false when the user cancelled.
    bool fncSettlePendingPreview();
    // Empties the list, showing the original image again.
    void subNewBasket();
    // Removes the row selected in `list` (either task list); false when none is selected.
    bool fncRemoveSelectedTask(const QTreeView* list);
    // Brings the whole picture into the preview where a reduced one stands in for it; false
    // when the preview shows none afterwards.
    bool fncWholePictureShown();
    // Whether the preview shows the photo with the task list applied: the edit view and the
    // "Optimized" preview do; a changed list is replayed there only.
    bool fncPreviewShowsTasks() const;

    frmMain& w;
    TaskPanelSet* mPanels;
    TaskBasket mBasket;
    PreviewMouseTools mMouse;
};
