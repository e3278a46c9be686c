#pragma once
// Runs the JPEG batch of the main window over its basket with the confirmed task list, as the
// user starts it from the Save Batch menu: the options window gets the output folder and the
// task-list box, and the closing summary is answered.
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmSaveSinglePage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// False when the options window never came up. `atStart` runs as the batch is started.
inline bool fncRunListBatch(frmMain& w, shell::ScriptedDialogService& dialogs, const QString& out,
                            const std::function<void()>& atStart = {}) {
    dialogs.answerFolder(out);
    bool answered = false;
    testsupport::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->optDestinationFolder[1]->click();
        QTest::mouseClick(dialog->cmdBrowseFolder, Qt::LeftButton);
        dialog->chkProcessEditingList->setChecked(true);
        answered = true;
        if (atStart)
            atStart();
        QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
    });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    w.dummy()->mnuBatch[0]->trigger();
    return answered;
}
