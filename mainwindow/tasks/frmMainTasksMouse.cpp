// frmMainTasks: the preview's mouse. The tools' logic (selection, crop points, eyedropper pixel)
// is PreviewMouseTools; this file turns the preview's events into its calls and shows what it
// asks for: pointer, labels, the picked colour, toggles going off. Location picking, the popup
// menu and what every release ends with live here too.
#include "ImageBoxView.h"
#include "frmMain.h"
#include "frmMainTasks.h"
#include "modProcessTasks.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using modProcessTasks::gTaskID;

namespace {

constexpr int kRightButton = 2;

// Switches a toggle off without running its handler.
void quietlyOff(QAbstractButton* toggle) {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(false);
}

} // namespace

void frmMainTasks::subConnectMouse() {
    connect(w.ibMain, &ImageBoxView::MouseDown, this, &frmMainTasks::ibMain_MouseDown);
    connect(w.ibMain, &ImageBoxView::MouseMove, this, &frmMainTasks::ibMain_MouseMove);
    connect(w.ibMain, &ImageBoxView::MouseUp, this, &frmMainTasks::ibMain_MouseUp);
    connect(mPanels->picCrop->chkCropMouse, &QPushButton::toggled, this,
            &frmMainTasks::chkCropMouse_Click);
    for (QPushButton* toggle : fncEyedropperToggles())
        connect(toggle, &QPushButton::toggled, this, &frmMainTasks::chkCropBackColor_Click);
    // Every command of the Preview menu starts without a selection on the preview.
    for (QMenu* menu : {w.mnuPreviewParent, w.mnuPreviewSaveParent, w.mnuPreviewFitParent,
                        w.mnuPreviewTypeParent})
        connect(menu, &QMenu::triggered, this, [this] {
            subClearSelection();
            w.ibMainBox.Redraw();
        });
}

QList<QPushButton*> frmMainTasks::fncEyedropperToggles() const {
    QList<QPushButton*> toggles;
    for (TaskPanel* panel : mPanels->panels)
        for (BackColourPicker* picker : panel->findChildren<BackColourPicker*>())
            toggles << picker->chkCropBackColor;
    return toggles;
}

void frmMainTasks::subShowPointer(RectSelection::Pointer pointer) {
    w.ibMain->setCursor(fncCursorShape(pointer));
}

void frmMainTasks::subClearSelection() {
    mMouse.subClearSelection();
}

void frmMainTasks::subEndMouseTools() {
    quietlyOff(mPanels->picCrop->chkCropMouse);
    for (QPushButton* toggle : fncEyedropperToggles())
        quietlyOff(toggle);
    w.ibMainBox.Redraw();
    mMouse.subReset();
}

// ---- the toggles ------------------------------------------------------------------------------

void frmMainTasks::chkCropMouse_Click(bool checked) {
    QPushButton* toggle = mPanels->picCrop->chkCropMouse;
    if (!checked) {
        mMouse.subDisarmCrop();
        mOptionsChanged = false;
        return;
    }
    // Back to the confirmed image first; reloading the panel switches the toggle off, and the
    // tool is armed all the same, so the toggle is put back on to say so.
    subResetTask(false);
    {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(true);
    }
    w.ibMainBox.Redraw();
    mMouse.subArmCrop();
    mOptionsChanged = true;
}

void frmMainTasks::chkCropBackColor_Click(bool checked) {
    // One eyedropper at a time, whichever panel's picker armed it.
    if (checked)
        for (QPushButton* toggle : fncEyedropperToggles())
            if (toggle != sender())
                quietlyOff(toggle);
    mMouse.subSetEyedropper(checked);
}

// ---- the preview's mouse events ---------------------------------------------------------------

bool frmMainTasks::fncPickLocation(QPoint at, bool released) {
    LocationPicker* picker = gTaskID == qint32(TaskType::Text) ? &mPanels->picText->location
                             : gTaskID == qint32(TaskType::Watermark)
                                 ? &mPanels->picWatermark->location
                                 : nullptr;
    if (!picker || !picker->chkSelectLocation->isChecked())
        return false;
    picker->subPick(at);
    if (released) {
        picker->chkSelectLocation->setChecked(false);
        subMarkChanged();
    }
    return true;
}

void frmMainTasks::subShowOutcome(const PreviewMouseTools::Outcome& outcome) {
    if (outcome.pointer)
        subShowPointer(*outcome.pointer);
    if (outcome.startCaption)
        mPanels->picCrop->lblSelectRegionStart->setText(*outcome.startCaption);
    if (outcome.endCaption)
        mPanels->picCrop->lblSelectRegionEnd->setText(*outcome.endCaption);
    if (outcome.colour) {
        mPanels->backColour.setColour(*outcome.colour);
        w.ibMainBox.BackColor = *outcome.colour;
        subMarkChanged();
    }
}

void frmMainTasks::ibMain_MouseDown(int Button, int, int X, int Y) {
    if (Button == kRightButton) {
        subShowPointer(RectSelection::Pointer::Default);
        w.subPopup(w.mnuPreviewParent, w.ibMain->mapTo(&w, QPoint(X, Y)));
        return;
    }
    subShowOutcome(mMouse.fncMouseDown(QPoint(X, Y)));
}

void frmMainTasks::ibMain_MouseMove(int, int, int X, int Y) {
    const QPoint at(X, Y);
    subShowOutcome(mMouse.fncMouseMove(at));
    if (fncPickLocation(at, false))
        subShowPointer(RectSelection::Pointer::IBeam);
}

void frmMainTasks::ibMain_MouseUp(int, int, int X, int Y) {
    const QPoint at(X, Y);
    const PreviewMouseTools::Outcome outcome = mMouse.fncMouseUp(at);
    subShowOutcome(outcome);
    if (outcome.cropDragEnded) {
        subMarkChanged();
        mPanels->picCrop->chkCropMouse->setChecked(false);
    }
    fncPickLocation(at, true);

    // Every release ends the one-click tools.
    subShowPointer(RectSelection::Pointer::Default);
    for (QPushButton* toggle : fncEyedropperToggles())
        toggle->setChecked(false);
    // The red-eye tool ends with the release of its drag: the region is chosen.
    QPushButton* redEye = mPanels->picRedEye->chkRedEye;
    if (redEye->isChecked() && !w.ibMainBox.RectSelectActive()) {
        quietlyOff(redEye);
        if (!w.ibMainBox.RedEyeRegion.isEmpty())
            subMarkChanged();
    }
    mOptionsChanged = true;
}
