#pragma once
// Helpers of the tests that walk the main road through the program's window: other programs run
// as second readers, answers to modal windows, and a folder listed and added to the basket.
#include "MainWindowOutputs.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "modSaveOpenImageList.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace roadsupport {

// Standard output of a program, as bytes.
inline QByteArray runBytes(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// Standard output of a program, as trimmed text.
inline QString run(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(runBytes(program, arguments)).trimmed();
}

using testsupport::whenModal;

// The program's window with the output commands plugged in, shown and exposed.
inline std::unique_ptr<frmMain> startWindow() {
    auto window = std::make_unique<frmMain>();
    subPlugOutputCommands(*window);
    window->resize(1024, 768);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    return window;
}

// Lists `folder` in the folder view, selects every file and adds them to the basket, which must
// then hold `files` rows.
inline void listAndAddAll(frmMain& window, const QString& folder, int files) {
    frmMainBrowse* browse = window.browse();
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browse->fncListing() && !browse->fncListingDue(); }));
    browse->ftvBrowse_FolderSelected(folder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !browse->fncListingDue() && !browse->fncListing() &&
                   browse->fncCurrentFolder() == folder;
        },
        20000));
    ASSERT_EQ(window.lvFolderModel.rowCount(), files);
    window.lvFolder->selectAll();
    QTest::mouseClick(window.cmdAddToQueue, Qt::LeftButton);
    ASSERT_EQ(window.lvPagesModel.rowCount(), files);
}

// Writes a task-list file of one resize to half the size and opens it into the window's lists,
// as "Open task basket" does.
inline void openHalvingTaskList(frmMain& window, QString file) {
    QStandardItemModel list;
    subAppendTaskRecord(list, testsupport::fncTask(TaskType::Resize, {"False", "50"}));
    ASSERT_TRUE(modSaveOpenImageList::fncSaveTaskBasket(file, list));
    ASSERT_TRUE(modSaveOpenImageList::fncOpenTaskBasket(
        file, window.lvEditModel, window.lvEditPreviewModel, window.lvEditBatch, false));
}

} // namespace roadsupport
