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
#include "TaskBasket.h"
#include "TaskPanels.h"

#include <QObject>
#include <QPoint>
#include <QString>

class frmMain;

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
    void cmdApply_Click();
    void chkRedEye_Click(bool checked);

    // --- basket (frmMainTasksBasket.cpp) --------------------------------------------------------
    void cmdOK_Click();
    void cmdEditBar_Click(int Index);
    void cmdOriginalImage_Click();
    void cmdReset_Click();
    void subResetTask(bool skipReload);
    void lvEdit_ItemClick();
    void lvEditPreview_ItemClick();

    TaskBasket& basket() { return mBasket; }
    // The window is going: the panels stop asking it for the preview's size.
    void subDetach();
    TaskPanelSet& panels() const { return *mPanels; }

    // The edit state the handlers share.
    bool mOptionsChanged = false;
    bool mPreviewPending = false;
    bool mShowsConfirmedImage = true;
    // A preview of the current task has been recorded since it was chosen: Confirm needs one.
    bool mPreviewRecorded = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void subConnect();
    void subConnectPanel(TaskPanel* panel);
    void subMarkChanged();
    void subPickLocation(QPoint at, bool released);
    // A watermark needs a merge image that is a readable file: the user is told otherwise, and
    // no preview (so no record) is made.
    bool fncMergeImageReadable();
    // The option area as high as the shown panel, with Preview and Confirm beneath it.
    void subFitOptionArea();
    PanelContext fncContext() const;
    TaskPanel* fncCurrentPanel() const;
    // Asks what to do with an unconfirmed preview; false when the user cancelled.
    bool fncSettlePendingPreview();

    frmMain& w;
    TaskPanelSet* mPanels;
    TaskBasket mBasket;
};
