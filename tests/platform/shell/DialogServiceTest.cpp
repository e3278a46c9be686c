#include "DialogService.h"

#include "FileFilters.h"
#include "ScriptedDialogService.h"
#include "modGlobalErrorHandling.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

FileRequest basketSaveRequest() {
    FileRequest request;
    request.title = QStringLiteral("Save image basket");
    request.filters = fncQtFilters(QStringLiteral(
        "Image basket favorite file (*.ibf)|*.ibf|Image basket description file (*.ibd)|*.ibd|"));
    return request;
}

} // namespace

TEST(DialogService, SaveAsksBeforeReplacingTheFinalName) {
    QTemporaryDir dir;
    touch(dir.filePath("basket.ibf"));
    ScriptedDialogService script;
    // The user types the name without extension: the file it will become exists.
    script.answerSave(dir.filePath("basket"), 1);
    script.answerMessage(MsgAnswer::No);
    script.answerSave(dir.filePath("other"), 2);

    const FileAnswer answer = dialogs().askSaveFile(basketSaveRequest());
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fileName, dir.filePath("other.ibd"));
    EXPECT_EQ(answer.filterIndex, 2);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages.at(0).text.contains(dir.filePath("basket.ibf")));
    EXPECT_EQ(script.messages.at(0).buttons, MsgButtons::YesNo);
    // The second question starts from the refused name.
    ASSERT_EQ(script.saves.size(), 2);
    EXPECT_EQ(script.saves.at(1).fileName, dir.filePath("basket.ibf"));
    EXPECT_TRUE(script.unanswered.isEmpty());
}

TEST(DialogService, SaveReplacesOnYesAndCancelGivesNothing) {
    QTemporaryDir dir;
    touch(dir.filePath("list.ibd"));
    ScriptedDialogService script;
    script.answerSave(dir.filePath("list"), 2);
    script.answerMessage(MsgAnswer::Yes);
    const FileAnswer replaced = dialogs().askSaveFile(basketSaveRequest());
    EXPECT_TRUE(replaced.accepted);
    EXPECT_EQ(replaced.fileName, dir.filePath("list.ibd"));

    script.cancelSave();
    const FileAnswer cancelled = dialogs().askSaveFile(basketSaveRequest());
    EXPECT_FALSE(cancelled.accepted);
    EXPECT_TRUE(cancelled.fileName.isEmpty());
    EXPECT_TRUE(script.unanswered.isEmpty());
}

TEST(DialogService, UnscriptedQuestionsAreCancelledAndRecorded) {
    ScriptedDialogService script;
    modGlobalErrorHandling::gAppName = QStringLiteral("Title Comments");
    EXPECT_EQ(fncMsgBox(QStringLiteral("Sure?"), MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_EQ(fncMsgBox(QStringLiteral("Done"), MsgButtons::OK), MsgAnswer::OK);
    EXPECT_FALSE(dialogs().openFile(FileRequest{}).accepted);
    EXPECT_TRUE(
        dialogs().chooseFolder(nullptr, QStringLiteral("Pick"), QStringLiteral("/tmp")).isEmpty());
    EXPECT_EQ(script.unanswered.size(), 4);
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages.at(0).caption, QStringLiteral("Title Comments"));
    EXPECT_EQ(script.folderStarts, QStringList{QStringLiteral("/tmp")});
}

TEST(DialogService, ScriptRestoresThePreviousServiceWhenDone) {
    DialogService* before = &dialogs();
    {
        ScriptedDialogService outer;
        {
            ScriptedDialogService inner;
            EXPECT_EQ(&dialogs(), &inner);
        }
        EXPECT_EQ(&dialogs(), &outer);
    }
    EXPECT_EQ(&dialogs(), before);
}
