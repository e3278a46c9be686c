/*
 * Drives the common-dialog wrappers against ScriptedDialogService, which answers each dialog from
 * queued answers and records what it was asked, so both sides can be checked. The save and open
 * wrappers read and write modCommonDialog's shared cd* variables, so each step sets the ones it
 * needs before calling ShowSave or ShowOpen. The colour dialog carries its last colour and custom
 * colours between calls until subResetColorState, the folder browser drops a trailing slash and
 * treats a blank answer as cancel, and the fonts combo filler is checked to be repeatable.
 */
#include "ScriptedDialogService.h"
#include "modBrowseForFolder.h"
#include "modCommonDialog.h"
#include "modCommonDialogAPI.h"
#include "modFontsCombo.h"
#include "modGlobalErrorHandling.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modCommonDialog;

TEST(CommonDialog, JoinedFiltersGiveTwoEntriesAndTheChosenIndexComesBack) {
    QTemporaryDir dir;
    shell::ScriptedDialogService dialogs;
    cdDialogTitle = "Save image basket";
    // Each filter is a description and a pattern joined by pipes, with a trailing pipe; the dialog
    // receives only the descriptions, one entry per pair.
    cdFilter = QStringLiteral("Image basket favorite file (*.ibf)|*.ibf|") +
               QStringLiteral("Image basket description file (*.ibd)|*.ibd|");
    cdFilterIndex = 1;
    cdFileName.clear();
    // The answer is a bare name with filter 2, so ShowSave appends that filter's extension:
    // holiday becomes holiday.ibd, and cdFilterIndex and cdFileTitle follow.
    dialogs.answerSave(dir.filePath("holiday"), 2);
    ShowSave();
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.at(0).filters, (QStringList{"Image basket favorite file (*.ibf)",
                                                        "Image basket description file (*.ibd)"}));
    EXPECT_EQ(cdFilterIndex, 2);
    EXPECT_EQ(cdFileName, dir.filePath("holiday.ibd"));
    EXPECT_EQ(cdFileTitle, "holiday.ibd");

    // Cancel leaves the variables as the caller set them.
    cdFileName.clear();
    dialogs.cancelOpen();
    ShowOpen();
    EXPECT_TRUE(cdFileName.isEmpty());
    EXPECT_EQ(cdFilterIndex, 2);
    // The open dialog starts on the index the save left behind, so cdFilterIndex is read on each
    // call.
    EXPECT_EQ(dialogs.opens.at(0).filterIndex, 2);

    // An existing file is only replaced after Yes.
    QFile existing(dir.filePath("holiday.ibf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    dialogs.answerSave(dir.filePath("holiday"), 1);
    // Filter 1 turns holiday into holiday.ibf, which now exists, so one confirmation is asked
    // before the name is accepted; the queued Yes answers it.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    ShowSave();
    EXPECT_EQ(cdFileName, dir.filePath("holiday.ibf"));
    EXPECT_EQ(dialogs.messages.size(), 1);
    // fncStripNull cuts the text at the first NUL character and drops the rest.
    EXPECT_EQ(fncStripNull(QStringLiteral("abc") + QChar(0) + "def"), "abc");

    // An index naming no filter opens on the first, which is what comes back.
    cdFilterIndex = 0;
    dialogs.answerOpen(dir.filePath("holiday.ibf"));
    ShowOpen();
    EXPECT_EQ(cdFilterIndex, 1);
    // An empty unanswered list shows every queued answer was taken by a dialog.
    EXPECT_TRUE(dialogs.unanswered.isEmpty());
}

TEST(CommonDialogAPI, ColourAndCustomColoursCarryOverAndCancelKeepsThem) {
    // Colour state persists across ShowColor calls, so it is reset to make the first dialog start
    // from black with a first custom colour of 254,254,254.
    modCommonDialogAPI::subResetColorState();
    shell::ScriptedDialogService dialogs;
    dialogs.answerColor(QColor(0x12, 0x34, 0x56),
                        [](shell::CustomColors& custom) { custom[5] = Qt::red; });
    const auto first = modCommonDialogAPI::ShowColor(nullptr, true);
    EXPECT_FALSE(first.Canceled);
    // The colour is packed with red in the low byte: red 0x12, green 0x34, blue 0x56 give
    // 0x563412.
    EXPECT_EQ(first.Color, 0x563412u);
    dialogs.cancelColor();
    // A cancelled call returns Color 0, yet the next dialog still opens on the last accepted
    // colour and custom colours.
    const auto cancelled = modCommonDialogAPI::ShowColor(nullptr, true);
    EXPECT_TRUE(cancelled.Canceled);
    EXPECT_EQ(cancelled.Color, 0u);
    dialogs.cancelColor();
    modCommonDialogAPI::ShowColor(nullptr, true);

    ASSERT_EQ(dialogs.colors.size(), 3);
    EXPECT_EQ(dialogs.colors.at(0).initial, QColor(Qt::black));
    EXPECT_EQ(dialogs.colors.at(0).customColors.at(0), QColor(254, 254, 254));
    for (int call : {1, 2}) {
        EXPECT_EQ(dialogs.colors.at(call).initial, QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(dialogs.colors.at(call).customColors.at(5), QColor(Qt::red));
    }
}

TEST(BrowseForFolder, StartsAtTheGivenFolderAndBlankMeansCancelled) {
    shell::ScriptedDialogService dialogs;
    dialogs.answerFolder("/home/me/Pictures/");
    dialogs.answerFolder("   ");
    dialogs.answerFolder("");
    // The answer /home/me/Pictures/ comes back without its trailing slash, while an all-space
    // answer and an empty one both give an empty string.
    EXPECT_EQ(modBrowseForFolder::fncBrowseForFolder(nullptr, "/home/me"), "/home/me/Pictures");
    EXPECT_EQ(modBrowseForFolder::fncBrowseForFolder(nullptr, ""), "");
    EXPECT_EQ(modBrowseForFolder::fncBrowseForFolder(nullptr, "/tmp"), "");
    // The start folder reaches the dialog unchanged, an empty one included.
    EXPECT_EQ(dialogs.folderStarts, (QStringList{"/home/me", "", "/tmp"}));
    EXPECT_EQ(modGlobalErrorHandling::gCurrentActivity,
              "Returning selected folder from the Browse dialog");
}

TEST(FontsCombo, FillingTwiceGivesTheSameListNotADoubledOne) {
    QComboBox combo;
    // After the first fill the first entry is selected; later fills keep the same count, so
    // entries do not pile up whichever flag is passed.
    ASSERT_TRUE(modFontsCombo::fncFillFontsCombo(&combo, true));
    const int first = combo.count();
    ASSERT_GT(first, 0);
    EXPECT_EQ(combo.currentIndex(), 0);
    ASSERT_TRUE(modFontsCombo::fncFillFontsCombo(&combo, false));
    EXPECT_EQ(combo.count(), first);
    ASSERT_TRUE(modFontsCombo::fncFillFontsCombo(&combo, true));
    EXPECT_EQ(combo.count(), first);
}
