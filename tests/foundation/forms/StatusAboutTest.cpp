/*
 * Tests the status window, the About box and the full-row list helper, each driven by real mouse
 * or key events. Cancel and Escape on the status window set modMain::gCancel and change the status
 * text; the window is closed only by a close call. The About box's labels are compared with
 * shell::fncVersionInfo and fncWebAddress, and clicks on the link label and the image are caught
 * by a replacement URL opener. fncListViewFullRowSelect is checked by counting the selected cells
 * after a click in the last column.
 */
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "VersionInfo.h"
#include "frmAbout.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modListViewFunctions.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(StatusWindow, CancelAsksTheLoopToStopAndSaysSo) {
    modMain::gCancel = false;
    frmStatus status;
    status.show();
    EXPECT_EQ(status.lblStatus->text(), "Please wait..... your request is being processed");
    EXPECT_EQ(status.windowTitle(), "Processing...");
    // A loop as the long operations run it: pump events, test the flag, clear it when stopping.
    int done = 0;
    // Items 0 to 3 each add to done; at item 3 Cancel is clicked. The next pass, item 4, sees
    // gCancel at its top, clears it and breaks, so done stays at 4 and the flag ends false.
    for (int item = 0; item < 100; ++item) {
        QCoreApplication::processEvents();
        if (modMain::gCancel) {
            modMain::gCancel = false;
            break;
        }
        ++done;
        if (item == 3) {
            QTest::mouseClick(status.cmdCancel, Qt::LeftButton);
            // A second click must not turn the flag back off.
            QTest::mouseClick(status.cmdCancel, Qt::LeftButton);
            EXPECT_TRUE(modMain::gCancel);
        }
    }
    EXPECT_EQ(done, 4);
    EXPECT_FALSE(modMain::gCancel);
    EXPECT_EQ(status.lblStatus->text(), "Please wait...... cancelling operation");
    EXPECT_TRUE(status.isVisible());

    // Escape asks the same; only the operation closes the window.
    modMain::gCancel = false;
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_TRUE(modMain::gCancel);
    EXPECT_TRUE(status.isVisible());
    status.close();
    EXPECT_FALSE(status.isVisible());
    modMain::gCancel = false;
}

TEST(AboutBox, ShowsTheVersionInformationAndOpensTheWebPage) {
    // A web address is stored before the box is built and deleted after the clicks; the label is
    // compared with fncWebAddress, not with the literal.
    ASSERT_TRUE(shell::subSaveSetting("Quillomar", "Links", "WebAddress", "https://photos.test/"));
    QList<QUrl> opened;
    // The opener records each URL and reports success, so no browser is started; the previous
    // opener is restored before the assertions that follow.
    const auto previous = shell::subSetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frmAbout about;
    about.show();
    const shell::VersionInfo& info = shell::fncVersionInfo();
    EXPECT_EQ(about.lblTitle->text(), info.title);
    EXPECT_EQ(about.lblEdition->text(), info.comments);
    EXPECT_EQ(about.lblVersion->text(), "Version " + shell::fncVersionText());
    EXPECT_EQ(about.lblCopyright->text(), info.legalCopyright);
    EXPECT_EQ(about.lblKessrel->text(), shell::fncWebAddress());
    QTest::mouseClick(about.lblKessrel, Qt::LeftButton);
    // Both the link label and the image open the same address, so two equal URLs are expected.
    QTest::mouseClick(about.Image1, Qt::LeftButton);
    shell::subSetUrlOpener(previous);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(shell::fncWebAddress()), QUrl(shell::fncWebAddress())}));
    shell::subDeleteSetting("Quillomar", "Links");
    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(ListViewFullRow, ClickingAnotherColumnSelectsTheWholeRowOnlyWhenOn) {
    QTreeWidget list;
    list.setColumnCount(3);
    for (int row = 0; row < 3; ++row)
        new QTreeWidgetItem(&list, QStringList{QString("file%1").arg(row), "640 x 480", "12KB"});
    list.resize(400, 200);
    list.show();
    const auto clickCell = [&](int row, int column) {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The helper returns true when switching the mode either way. With it off, a click in column 2
    // selects one cell; with it on, the same kind of click selects all three cells of row 2.
    EXPECT_TRUE(modListViewFunctions::fncListViewFullRowSelect(&list, false));
    clickCell(1, 2);
    EXPECT_EQ(list.selectionModel()->selectedIndexes().size(), 1);
    EXPECT_TRUE(modListViewFunctions::fncListViewFullRowSelect(&list, true));
    clickCell(2, 2);
    EXPECT_EQ(list.selectionModel()->selectedIndexes().size(), 3);
    EXPECT_EQ(list.selectionModel()->selectedRows().value(0).row(), 2);
}
