// The settings dialog over the live settings record, driven with real key and mouse events.
#include "ScriptedDialogService.h"
#include "frmSettings.h"
#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// SetUp resets gSetup to defaults and installs an error sink that appends each report's routine
// name to reports, keeping the sink it replaced so TearDown can put it back. Tests assert on
// reports to show whether the dialog raised an error. The Browse test queues folder answers on
// dialogs and reads back where each folder dialog started.
class SettingsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        // The lambda captures this, so the previous sink must be restored in TearDown before the
        // fixture, and with it reports, is destroyed.
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& report) {
                reports << report.routine;
            });
    }
    void TearDown() override { modGlobalErrorHandling::subSetErrorSink(previousSink); }

    // Puts the keyboard focus into a box of a shown dialog, the way a click does.
    static void focus(QWidget* box) {
        box->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        // Pumps events so the focus handling of the boxes, such as clamping the box that was left,
        // has run before the caller reads text or caret.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    shell::ScriptedDialogService dialogs;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

// Values are written into the record before the dialog is built, so the checks show the
// constructor reading them into the controls. The General panel starts visible and Shortcuts
// hidden.
TEST_F(SettingsFixture, OpensWithTheRecordAndTheGeneralPanel) {
    SetupRecord& setup = modINI::gSetup;
    setup.GeneralSettings.ShowTips = 0;
    setup.FolderViewSettings.FileSizeStyle = 1;
    setup.FolderViewSettings.FullRowSelect = true;
    setup.FolderViewSettings.ThumbWidth = 64;
    setup.FolderViewSettings.ThumbHeight = 48;
    setup.CaptureSettings.Folder = "/pictures/captured";
    setup.TwainSettings.GenericName = "Scan";
    frmSettings dialog;
    dialog.show();
    EXPECT_FALSE(dialog.chkAllowTip->isChecked());
    EXPECT_TRUE(dialog.optFileSize[1]->isChecked());
    EXPECT_TRUE(dialog.chkFolderFullRowSelect->isChecked());
    EXPECT_EQ(dialog.txtFolderThumbnailWidth->text(), "64");
    EXPECT_EQ(dialog.txtFolderThumbnailHeight->text(), "48");
    EXPECT_EQ(dialog.txtCaptureFolder->text(), "/pictures/captured");
    EXPECT_EQ(dialog.txtTwainGeneric->text(), "Scan");
    // The shortcut list always has three rows; the second column of row 1 holds the key text.
    EXPECT_EQ(dialog.lvShortcuts->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.lvShortcuts->topLevelItem(1)->text(1), "Ctrl + A");
    EXPECT_TRUE(dialog.picGeneral->isVisible());
    EXPECT_FALSE(dialog.picShortcuts->isVisible());

    // A real mouse click on the centre of tab 2 goes through the tab bar's own handling, not a
    // direct setCurrentIndex call.
    QTest::mouseClick(dialog.tbsSettings, Qt::LeftButton, {},
                      dialog.tbsSettings->tabRect(2).center());
    EXPECT_TRUE(dialog.picTwain->isVisible());
    EXPECT_FALSE(dialog.picGeneral->isVisible());
    // The panels share one rectangle, so switching tabs shows one panel in the place of the other.
    EXPECT_EQ(dialog.picTwain->geometry(), dialog.picGeneral->geometry());
    // No error report at all, so neither building the dialog nor switching tabs raised one.
    EXPECT_TRUE(reports.isEmpty());
}

// The boxes are kept within 20 to 300, the bounds the cases below show. Typing "a-. x" into width
// leaves its 40 unchanged, because no character is a digit. Clearing it with Backspace puts back
// 20 at once, selected with the caret at 0, so the next key replaces it: typing 5 gives "5".
// Moving focus away then raises 5 to 20.
TEST_F(SettingsFixture, ThumbnailBoxesTakeDigitsOnlyNeverStayEmptyAndClampWhenLeft) {
    frmSettings dialog;
    dialog.show();
    QLineEdit* width = dialog.txtFolderThumbnailWidth;
    QLineEdit* height = dialog.txtFolderThumbnailHeight;

    focus(width);
    // Gaining focus puts the caret after the last character.
    EXPECT_EQ(width->cursorPosition(), width->text().size());
    QTest::keyClicks(width, "a-. x");
    EXPECT_EQ(width->text(), "40");
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(width->text(), "20");
    EXPECT_EQ(width->selectedText(), "20");
    EXPECT_EQ(width->cursorPosition(), 0);
    QTest::keyClick(width, Qt::Key_5);
    EXPECT_EQ(width->text(), "5");
    focus(height);
    EXPECT_EQ(width->text(), "20");

    // Values as they are left: too large, too small, in range, pasted letters.
    const std::pair<QString, QString> cases[] = {{"500", "300"}, {"150", "150"}, {"0", "20"},
                                                 {"300", "300"}, {"abc", "300"}, {"99999", "300"}};
    // Each value is set into height while height has focus; moving focus to width leaves height,
    // and the check reads what height shows afterwards, e.g. 500 becomes 300 and 0 becomes 20.
    for (const auto& [typed, left] : cases) {
        focus(height);
        height->setText(typed);
        focus(width);
        EXPECT_EQ(height->text(), left) << typed.toStdString();
    }

    // 500 and Enter: OK takes the clamped value.
    focus(width);
    width->selectAll();
    QTest::keyClicks(width, "500");
    // Return accepts the dialog. The 500 in the box is clamped to 300, and that value goes to both
    // the folder view and the basket view widths.
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(modINI::gSetup.FolderViewSettings.ThumbWidth, 300);
    EXPECT_EQ(modINI::gSetup.BasketViewSettings.ThumbWidth, 300);
}

// The record is encoded before and after, so comparing bytes covers every field at once. The loop
// runs both ways of leaving without OK: the Cancel button first, then closing the frame.
TEST_F(SettingsFixture, OkWritesTheRecordAndCancelLeavesItAsItWas) {
    const QByteArray before = modINI::fncEncodeSetup(modINI::gSetup);
    for (const bool byFrame : {false, true}) {
        frmSettings dialog;
        dialog.show();
        dialog.optFileSize[1]->setChecked(true);
        dialog.chkAllowTip->setChecked(false);
        dialog.txtFolderThumbnailWidth->setText("120");
        dialog.txtTwainFolder->setText("/elsewhere");
        if (byFrame)
            dialog.close();
        else
            QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
        EXPECT_EQ(modINI::fncEncodeSetup(modINI::gSetup), before);
    }

    int updates = 0;
    {
        // The callback counts calls; OK must call it exactly once.
        frmSettings dialog([&] { ++updates; });
        dialog.show();
        dialog.optFileSize[1]->setChecked(true);
        dialog.chkAllowTip->setChecked(false);
        dialog.chkFolderFullRowSelect->setChecked(true);
        dialog.txtFolderThumbnailWidth->setText("120");
        dialog.txtFolderThumbnailHeight->clear(); // shows 20 at once
        dialog.txtCaptureFolder->setText("/pictures/screens");
        dialog.txtCaptureGeneric->setText("Screen");
        dialog.txtTwainFolder->setText("/pictures/scans");
        dialog.txtTwainGeneric->setText("Scan");
        // The dialog goes out of scope right after OK, so the checks below read what OK stored in
        // gSetup and not a copy the dialog still holds.
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    }
    const SetupRecord& setup = modINI::gSetup;
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(setup.GeneralSettings.ShowTips, 0);
    EXPECT_EQ(setup.FolderViewSettings.FileSizeStyle, 1);
    // One checkbox and one pair of thumbnail boxes set both the folder view and the basket view,
    // so each value is checked in both sub-records.
    EXPECT_TRUE(setup.FolderViewSettings.FullRowSelect);
    EXPECT_TRUE(setup.BasketViewSettings.FullRowSelect);
    EXPECT_EQ(setup.FolderViewSettings.ThumbWidth, 120);
    EXPECT_EQ(setup.FolderViewSettings.ThumbHeight, 20);
    EXPECT_EQ(setup.BasketViewSettings.ThumbWidth, 120);
    EXPECT_EQ(setup.BasketViewSettings.ThumbHeight, 20);
    EXPECT_EQ(setup.CaptureSettings.Folder, "/pictures/screens");
    EXPECT_EQ(setup.CaptureSettings.GenericName, "Screen");
    EXPECT_EQ(setup.TwainSettings.Folder, "/pictures/scans");
    EXPECT_EQ(setup.TwainSettings.GenericName, "Scan");

    // A new dialog built from the updated record shows the stored style.
    frmSettings again;
    EXPECT_TRUE(again.optFileSize[1]->isChecked());
    EXPECT_FALSE(QFile::exists(modAppPaths::fncSettingsFilePath())); // saved at exit, not here
}

// A stored FileSizeStyle of 7 has no option button. The dialog's constructor reports it once under
// "frmSettings.subSetup", deletes the settings file, resets the style to 0 and checks option 0,
// and still builds the rest of the dialog, such as the three shortcut rows.
TEST_F(SettingsFixture, AStoredStyleWithoutOptionIsRepairedOnceAndReported) {
    modINI::subLoadSetup();
    modINI::gSetup.FolderViewSettings.FileSizeStyle = 7;
    modINI::subSaveSetup();
    // The file must exist before the dialog is built, or the later check that it is gone would
    // prove nothing.
    ASSERT_TRUE(QFile::exists(modINI::gSetupFile));

    frmSettings dialog;
    EXPECT_EQ(reports, QStringList{"frmSettings.subSetup"});
    EXPECT_FALSE(QFile::exists(modINI::gSetupFile));
    EXPECT_EQ(modINI::gSetup.FolderViewSettings.FileSizeStyle, 0);
    EXPECT_TRUE(dialog.optFileSize[0]->isChecked());
    EXPECT_EQ(dialog.lvShortcuts->topLevelItemCount(), 3);
}

TEST_F(SettingsFixture, BrowseReplacesTheFolderOnlyWhenOneWasChosen) {
    frmSettings dialog;
    dialog.txtCaptureFolder->setText("/start/here");
    // Two answers are queued and used in order: the first Browse gets "/chosen/folder", the second
    // gets an empty string, which leaves "/scans" in place. folderStarts records the box text each
    // folder dialog was opened from.
    dialogs.answerFolder("/chosen/folder");
    dialogs.answerFolder("");
    dialog.cmdCaptureBrowse->click();
    EXPECT_EQ(dialog.txtCaptureFolder->text(), "/chosen/folder");
    dialog.txtTwainFolder->setText("/scans");
    dialog.cmdTwainBrowse->click();
    EXPECT_EQ(dialog.txtTwainFolder->text(), "/scans");
    EXPECT_EQ(dialogs.folderStarts, (QStringList{"/start/here", "/scans"}));
}
