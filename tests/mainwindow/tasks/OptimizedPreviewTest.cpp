// The "Optimized" preview shows the photo with the task list applied once, whatever the order of
// the user's clicks and the decodes behind them, and "Save Preview As" writes what it shows;
// "Original" shows the photo as loaded whatever happens to the list.
#include "../EventLoopGaps.h"
#include "EditViewFixture.h"
#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "TaskListRows.h"
#include "modSaveOpenImageList.h"
#include "modUserMessage.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {

class OptimizedPreviewTest : public EditViewTest {
  protected:
    // Two photos larger than the preview pane, so a click shows a reduced decode first, and a
    // task list file holding one row.
    void SetUp() override {
        EditViewTest::SetUp();
        first = writePhoto(QStringLiteral("a.jpg"), 2400, 1800, 3);
        second = writePhoto(QStringLiteral("b.jpg"), 2400, 1800, 4);
        QStandardItemModel rows;
        subAppendTaskRecord(rows, testsupport::fncTask(TaskType::Invert, {}));
        invertList = dir.filePath(QStringLiteral("invert.tbf"));
        ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(invertList, rows));
    }

    void openTaskList(const QString& list) {
        dialogs.answerOpen(list);
        click(window->cmdEditBar[1]);
    }
    // A heavy list under the sanitizers on a busy two-core machine takes several seconds: the
    // waits bound a hang, not the speed.
    void settle() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->browse()->fncPreviewSettled(); }, 60 * 1000));
    }
    void clickFolderRow(int row) {
        QTreeView* folder = window->lvFolder;
        const QModelIndex index = window->lvFolderModel.index(row, 0);
        folder->scrollTo(index);
        QTest::mouseClick(folder->viewport(), Qt::LeftButton, {},
                          folder->visualRect(index).center());
    }
    // The photo as the whole-picture road decodes it, inverted or not.
    static QImage photo(const QString& path, bool inverted) {
        ImageBox box;
        EXPECT_TRUE(box.LoadFile(path));
        if (inverted) {
            EXPECT_TRUE(box.Invert());
        }
        return box.Picture();
    }

    QString first, second, invertList;
};

TEST_F(OptimizedPreviewTest, OptimizedAfterOriginalAndAStepShowsAndSavesTheListOnce) {
    // Optimized is chosen once the step's reduced decode is shown, and while it is still decoded.
    for (const bool waitForTheStep : {true, false}) {
        SCOPED_TRACE(waitForTheStep ? "after the step's decode" : "during the step's decode");
        frmMain& w = start();
        subPlugOutputCommands(w);
        openTaskList(invertList);
        ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
        w.mnuPreviewType[0]->trigger();
        clickFolderRow(0);
        settle();
        QTest::keyClick(w.lvFolder, Qt::Key_Down);
        if (waitForTheStep) {
            settle();
            ASSERT_TRUE(w.browse()->fncShowsReduced());
        }
        w.mnuPreviewType[1]->trigger();
        settle();
        ASSERT_EQ(w.browse()->fncShownFile(), second);
        const QImage expected = photo(second, true);
        EXPECT_TRUE(w.ibMainBox.Picture() == expected)
            << "the list applied once to the whole photo";

        const QString saved = dir.filePath(QStringLiteral("preview.png"));
        QFile::remove(saved);
        dialogs.answerSave(saved, 2); // PNG
        w.findChild<QAction*>(QStringLiteral("mnuSavePreviewAs0"))->trigger();
        EXPECT_TRUE(QImage(saved).convertToFormat(expected.format()) == expected)
            << "Save Preview As writes the list applied once";
        window->close();
        window.reset();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(OptimizedPreviewTest, OriginalShowsThePhotoAsLoadedWhileTheListChanges) {
    frmMain& w = start();
    w.mnuPreviewType[0]->trigger();
    ASSERT_EQ(w.browse()->fncShownFile(), first);

    openTaskList(invertList);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    EXPECT_TRUE(w.ibMainBox.Picture() == photo(first, false)) << "a list opened under Original";
    EXPECT_TRUE(w.mnuPreviewType[0]->isChecked());

    w.mnuPreviewType[1]->trigger();
    EXPECT_TRUE(w.ibMainBox.Picture() == photo(first, true));

    // The list's row removed under Original leaves the photo as loaded too.
    w.mnuPreviewType[0]->trigger();
    // The row chosen in both views of the list: the command reads the one of the view shown.
    for (QTreeView* list : {w.lvEdit, w.lvEditPreview})
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    click(w.cmdEditBar[3]);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 0);
    EXPECT_TRUE(w.ibMainBox.Picture() == photo(first, false)) << "a row removed under Original";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A list that makes a photo several times larger, turns it and works every pixel again: the
// "Optimized" preview works it beside the window, which keeps answering, and shows what the
// batch writes.
TEST_F(OptimizedPreviewTest, AHeavyListIsWorkedBesideTheWindow) {
    writePhoto(QStringLiteral("c.jpg"), 1920, 1080, 5);
    writePhoto(QStringLiteral("d.jpg"), 1920, 1080, 6);
    frmMain& w = start();
    w.mnuPreviewType[0]->trigger();
    using testsupport::fncTask;
    for (const TaskRecord& record :
         {fncTask(TaskType::Resize, {"True", "4000", "2250", "True"}),
          fncTask(TaskType::Rotate, {"False", "13", "0"}), fncTask(TaskType::Sharpen, {"3"}),
          fncTask(TaskType::Frame, {"0", "0", "2", "1"})}) {
        subAppendTaskRecord(w.lvEditBatch, record);
        subAppendTaskNameRow(w.lvEditModel, record, false);
        subAppendTaskNameRow(w.lvEditPreviewModel, record, false);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvFolderModel.rowCount() == 4; }, 60 * 1000));
    settle();
    for (int step = 0; step < 2; ++step) {
        QTest::keyClick(w.lvFolder, Qt::Key_Down);
        settle();
    }
    ASSERT_EQ(w.browse()->fncShownFile().toStdString(),
              (photos + QStringLiteral("/c.jpg")).toStdString());

    EventLoopGaps gaps;
    gaps.start();
    w.mnuPreviewType[1]->trigger();
    QTest::keyClick(w.lvFolder, Qt::Key_Down);
    settle();
    gaps.stop();
    ASSERT_EQ(w.browse()->fncShownFile().toStdString(),
              (photos + QStringLiteral("/d.jpg")).toStdString());
    EXPECT_TRUE(w.ibMainBox.Picture() == engineReplay(w)) << "what the batch writes";
    EXPECT_LT(gaps.longest(), kWindowWorkLimitMs) << "the window's thread worked this long (ms)";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A list with a mistyped row is told once as it is opened, in a plain message naming the line,
// without that row; a row the preview cannot apply (a position far beyond the grid's) is said in
// the status bar on every photo, never through the error reporter, and the photo shows the rows
// before it.
TEST_F(OptimizedPreviewTest, AMistypedRowIsToldAtOpenAndAFailingRowInTheStatusBar) {
    const QString list = dir.filePath(QStringLiteral("mistyped.tbf"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "\"11\",\"invert\"" + QByteArray(",\"\"").repeated(17) + "\r\n" +
        "\"10\",\"text\",\"yes\",\"False\",\"True\",\"0\",\"0\",\"Arial\",\"14\","
        "\"False\",\"False\",\"False\",\"0\",\"0\",\"0\",\"0\",\"Sample\",\"\",\"\"\r\n" +
        "\"10\",\"text\",\"True\",\"False\",\"True\",\"0\",\"0\",\"Arial\",\"14\","
        "\"False\",\"False\",\"False\",\"0\",\"0\",\"0\",\"99999\",\"Sample\",\"\",\"\"\r\n");
    file.close();

    frmMain& w = start();
    w.mnuPreviewType[1]->trigger();
    QStringList told;
    const modUserMessage::MessageSink previous = modUserMessage::subSetMessageSink(
        [&told](const modUserMessage::UserMessage& m) { told << m.text; });
    openTaskList(list);
    modUserMessage::subSetMessageSink(previous);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 2);
    // The file's fault, in a plain message: the error-report form is for the program's own.
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("1 of its tasks were skipped")) &&
                told[0].contains(QStringLiteral("Line 2: p1 \"yes\" is not a truth value")))
        << told[0].toStdString();

    for (const int row : {1, 0}) {
        clickFolderRow(row);
        settle();
        const QString status = w.sbPanel(QStringLiteral("filename"))->text();
        EXPECT_TRUE(status.contains(QStringLiteral("Task 10 (Text, row 2): Type mismatch: p14")))
            << status.toStdString();
    }
    ASSERT_EQ(w.browse()->fncShownFile(), first);
    EXPECT_TRUE(w.ibMainBox.Picture() == photo(first, true)) << "the rows before the failing one";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Save Preview As with JPEG chosen in the dialog: a name typed with the extension of another
// format it offers is saved in that format under that name; one typed with an extension of no
// format it offers is asked about, and saved as JPEG only once the user agrees.
TEST_F(OptimizedPreviewTest, SavePreviewAsTakesTheFormatOfATypedExtension) {
    frmMain& w = start();
    subPlugOutputCommands(w);
    ASSERT_EQ(w.browse()->fncShownFile(), first);
    QAction* save = w.findChild<QAction*>(QStringLiteral("mnuSavePreviewAs0"));
    // Each file starts with its format's signature.
    const auto startOf = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    };
    const struct {
        const char* name;
        QByteArray signature;
    } cases[] = {{"x.png", "\x89PNG"},
                 {"x.bmp", "BM"},
                 {"x.tif", QByteArray("II*\0", 4)},
                 {"x.JPEG", "\xFF\xD8\xFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath(QString::fromLatin1(c.name));
        dialogs.answerSave(name, 1);
        save->trigger();
        EXPECT_TRUE(startOf(name).startsWith(c.signature)) << startOf(name).toHex().toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const QString webp = dir.filePath(QStringLiteral("x.webp"));
    dialogs.answerSave(webp, 1);
    dialogs.answerMessage(shell::MsgAnswer::No); // back to the dialog
    dialogs.answerSave(webp, 1);
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    save->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].text.contains("\".webp\""))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.saves.size(), 6);
    EXPECT_FALSE(QFileInfo::exists(webp));
    EXPECT_TRUE(startOf(webp + ".jpg").startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

} // namespace
