// A composed task list is the user's work: the edit view's "new", opening another list and
// closing the program ask before they drop rows that were never saved, and nothing is asked about
// a list that is safe in its file. The task lists name rows as the chooser does, and the Delete
// key removes a row; with no photo shown, a click on a row does nothing.
#include "EditViewFixture.h"
#include "TaskListRows.h"
#include "modSaveOpenImageList.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTabBar>

TEST_F(EditViewTest, UnsavedTasksAreOnlyDroppedAfterAQuestion) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    for (const char* task : {"Flip", "Invert", "Rotate"}) {
        chooseTask(QLatin1String(task));
        click(w.cmdOK);
    }
    EXPECT_EQ(names(w.lvEditPreviewModel), (QStringList{"Flip", "Invert", "Rotate"}));
    EXPECT_EQ(names(w.lvEditModel), (QStringList{"Flip", "Invert", "Rotate"}));

    // Delete removes the selected row, as the toolbar's remove button does.
    w.lvEditPreview->setFocus();
    w.lvEditPreview->setCurrentIndex(w.lvEditPreviewModel.index(2, 0));
    QTest::keyClick(w.lvEditPreview, Qt::Key_Delete);
    EXPECT_EQ(names(w.lvEditPreviewModel), (QStringList{"Flip", "Invert"}));
    EXPECT_EQ(w.lvEditBatch.rowCount(), 2);

    // New: No keeps the list, Yes empties it.
    dialogs.answerMessage(shell::MsgAnswer::No);
    click(w.cmdEditPreview[0]);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].buttons, shell::MsgButtons::YesNo);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 2);
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w.cmdEditPreview[0]);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0);

    // A saved list goes without a question.
    chooseTask(QStringLiteral("Flip"));
    click(w.cmdOK);
    dialogs.answerSave(dir.filePath(QStringLiteral("flip.tbf")));
    click(w.cmdEditPreview[2]);
    const qsizetype asked = dialogs.messages.size();
    click(w.cmdEditPreview[0]);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0);
    EXPECT_EQ(dialogs.messages.size(), asked);

    // Closing with unsaved rows: Cancel stays, Yes with the save dialog cancelled stays too,
    // Yes with a file saves the list and closes.
    chooseTask(QStringLiteral("Invert"));
    click(w.cmdOK);
    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.messages.last().buttons, shell::MsgButtons::YesNoCancel);
    // The window kept open goes on listing the folders chosen.
    frmMainBrowse* browse = w.browse();
    browse->ftvBrowse_FolderSelected(dir.path());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !browse->fncListingDue() && browse->fncCurrentFolder() == dir.path(); }));
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.cancelSave();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.lvEditBatch.rowCount(), 1);
    const QString kept = dir.filePath(QStringLiteral("kept.tbf"));
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerSave(kept);
    EXPECT_TRUE(w.close());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\"11\",\"invert\""));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// No answers the closing question by dropping the list: the program ends.
TEST_F(EditViewTest, ClosingWithNoDropsTheUnsavedTasks) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Flip"));
    click(w.cmdOK);
    dialogs.answerMessage(shell::MsgAnswer::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Opening another list asks the closing question first: Cancel keeps the list and opens nothing,
// No drops it for the file's.
TEST_F(EditViewTest, OpeningAnotherListAsksBeforeItDropsUnsavedTasks) {
    writePhoto(QStringLiteral("a.jpg"), 120, 80);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Flip"));
    click(w.cmdOK);
    dialogs.answerSave(dir.filePath(QStringLiteral("flip.tbf")));
    click(w.cmdEditPreview[2]);
    chooseTask(QStringLiteral("Invert"));
    click(w.cmdOK);
    ASSERT_EQ(names(w.lvEditPreviewModel), (QStringList{"Flip", "Invert"}));

    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    click(w.cmdEditPreview[1]);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].buttons, shell::MsgButtons::YesNoCancel);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("not saved")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.opens.isEmpty());
    EXPECT_EQ(names(w.lvEditPreviewModel), (QStringList{"Flip", "Invert"}));

    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.answerOpen(dir.filePath(QStringLiteral("flip.tbf")));
    click(w.cmdEditPreview[1]);
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(names(w.lvEditPreviewModel), QStringList{"Flip"});
    // The list is its file's again: opening asks nothing.
    dialogs.answerOpen(dir.filePath(QStringLiteral("flip.tbf")));
    click(w.cmdEditPreview[1]);
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Before any photo is shown, a list opened in the browse view's Task Basket tab lists its rows,
// and clicks on them show nothing and report nothing.
TEST_F(EditViewTest, ARowClickWithNoPhotoShownDoesNothing) {
    QString file = dir.filePath(QStringLiteral("half.tbf"));
    QStandardItemModel list;
    subAppendTaskRecord(list, testsupport::fncTask(TaskType::Resize, {"False", "50"}));
    ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(file, list));
    window = std::make_unique<frmMain>();
    window->resize(1024, 768);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    frmMain& w = *window;
    ASSERT_FALSE(w.ibMainBox.HasImage());
    w.tbsBrowse->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvEdit->isVisible(); }));
    dialogs.answerOpen(file);
    click(w.cmdEditBar[1]);
    ASSERT_EQ(w.lvEditModel.rowCount(), 1);
    const QPoint row = w.lvEdit->visualRect(w.lvEditModel.index(0, 0)).center();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(w.lvEdit->viewport(), Qt::LeftButton, {}, row);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.ibMainBox.HasImage());
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("\n").toStdString();
}
