// The program's window worked from the keyboard alone, with real key events: Tab reaches every
// toolbar button and menu header pane by pane and Space or Enter presses it, the Menu key and
// Shift+F10 open a row's menu, and a task is chosen in the edit view.
#include "EditViewFixture.h"
#include "MainWindowBasketMenu.h"
#include "MainWindowOutputs.h"
#include "FolderTree.h"
#include "MainWindowWidgets.h"
#include "SourceCommands.h"
#include "frmHolders.h"
#include "frmMainMetadata.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <cmath>

namespace {

class KeyboardWindowTest : public EditViewTest {
  protected:
    // The window as the program starts it, active, with the first photo shown.
    frmMain& startActive() {
        frmMain& w = start();
        subPlugOutputCommands(w);
        subPlugSourceCommands(w);
        EXPECT_NE(subPlugMetadataPanel(w), nullptr);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // The offscreen platform makes a menu the active window and gives the activation back late
    // or not at all when it closes, unlike a desktop: the window takes it back here.
    void settleActivation() {
        EXPECT_TRUE(QTest::qWaitFor([this] {
            if (!window->isActiveWindow())
                window->activateWindow();
            return window->isActiveWindow() && focused();
        }));
    }

    // Presses Tab until `target` has the focus; false when a whole round never reached it.
    bool tabTo(QWidget* target) {
        settleActivation();
        for (int i = 0; i < 200 && focused() != target; ++i) {
            if (!focused())
                return false;
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        return focused() == target;
    }

    // The widgets Tab visits from `start` until it comes back to it, in their order.
    static QList<QWidget*> tabRound(QWidget* start) {
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> round{start};
        for (int i = 0; i < 300; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (focused() == start || !focused())
                break;
            round << focused();
        }
        return round;
    }

    // Closes the menu that is open with Escape, as the user does.
    void escapeMenu() {
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        settleActivation();
    }
};

} // namespace

TEST_F(KeyboardWindowTest, TabReachesEveryButtonAndMenuHeaderPaneByPane) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    frmMain& w = startActive();
    // From the browse pane's tabs, the first stop on the folder tab, round the whole window.
    const QList<QWidget*> round = tabRound(w.tbsBrowse);

    // Every command button shown in the explorer view, and the headers with a menu.
    QList<QWidget*> commands;
    for (QWidget* strip :
         {w.PicToolbarFolder, w.PicToolBarQueue, w.picLiveBar, w.picToolbarPreview, w.picEXIFBar})
        for (QPushButton* button : strip->findChildren<QPushButton*>())
            if (button->isVisibleTo(&w))
                commands << button;
    ASSERT_EQ(commands.size(), 29);
    for (QWidget* command : commands) {
        if (command->isEnabled()) {
            EXPECT_TRUE(round.contains(command)) << command->objectName().toStdString();
        }
    }
    for (QPushButton* batch : w.cmdBatch)
        EXPECT_TRUE(round.contains(batch)) << "every batch command is there to reach";
    // Space presses each one reached: held down it is down, and Escape lets it go unacted.
    for (QWidget* command : commands) {
        if (!command->isEnabled())
            continue;
        auto* button = static_cast<QPushButton*>(command);
        SCOPED_TRACE(button->toolTip().toStdString());
        ASSERT_TRUE(tabTo(button));
        QTest::keyPress(button, Qt::Key_Space);
        EXPECT_TRUE(button->isDown());
        QTest::keyClick(button, Qt::Key_Escape);
        EXPECT_FALSE(button->isDown());
    }
    for (QWidget* header : {static_cast<QWidget*>(w.Label4), static_cast<QWidget*>(w.lblMetadata),
                            static_cast<QWidget*>(w.lblQueue)})
        EXPECT_TRUE(round.contains(header)) << header->objectName().toStdString();
    EXPECT_FALSE(round.contains(w.lblFolder)) << "a header without a menu is no stop";
    EXPECT_FALSE(round.contains(w.lblBrowse)) << "nor the browse header on the folder tab";

    // Pane by pane: each header, then its buttons, then its lists.
    const auto before = [&round](QWidget* a, QWidget* b) {
        return round.indexOf(a) >= 0 && round.indexOf(a) < round.indexOf(b);
    };
    EXPECT_TRUE(before(w.lblQueue, w.cmdBatch[0]));
    EXPECT_TRUE(before(w.cmdBatch[6], w.cmdPagesNew));
    EXPECT_TRUE(before(w.cmdPagesDelete, w.lvPages));
    EXPECT_TRUE(before(w.lblMetadata, w.cmdEXIFBar[0]));
    EXPECT_TRUE(before(w.cmdEXIFBar[5], w.lvExif));
    EXPECT_TRUE(before(w.Label4, w.cmdPreviewSave));
    EXPECT_TRUE(before(w.cmdBrowseAbout, w.lvFolder));
    EXPECT_TRUE(before(w.CmdPreviewEdit, w.lblMetadata));
    EXPECT_TRUE(before(w.lvExif, w.cmdDetailFolder));
    EXPECT_TRUE(before(w.lvFolder, w.lblQueue));

    // A picture button or a header that has the keyboard shows it, and stops showing it when
    // Tab moves on.
    for (QWidget* stop :
         {static_cast<QWidget*>(w.cmdBatch[0]), static_cast<QWidget*>(w.lblQueue)}) {
        ASSERT_TRUE(tabTo(stop));
        const QImage focusedLook = stop->grab().toImage();
        QTest::keyClick(stop, Qt::Key_Tab);
        const QImage plainLook = stop->grab().toImage();
        EXPECT_NE(plainLook, focusedLook) << stop->objectName().toStdString();
        focusedLook.save(testsupport::screensDir() + "/focus-" + stop->objectName() + ".png");
        plainLook.save(testsupport::screensDir() + "/plain-" + stop->objectName() + ".png");
    }

    // The header's focus frame stands out from the header's colour (3:1 at the least).
    {
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) +
                   0.0722 * channel(qBlue(c));
        };
        ASSERT_TRUE(tabTo(w.lblQueue));
        const QImage focusedLook = w.lblQueue->grab().toImage();
        QTest::keyClick(w.lblQueue, Qt::Key_Tab);
        const QImage plainLook = w.lblQueue->grab().toImage();
        int framePixels = 0;
        double weakest = 21;
        for (int y = 0; y < focusedLook.height(); ++y)
            for (int x = 0; x < focusedLook.width(); ++x) {
                const QRgb on = focusedLook.pixel(x, y);
                const QRgb off = plainLook.pixel(x, y);
                if (on == off)
                    continue;
                ++framePixels;
                const double a = luminance(on) + 0.05;
                const double b = luminance(off) + 0.05;
                weakest = std::min(weakest, std::max(a, b) / std::min(a, b));
            }
        EXPECT_GT(framePixels, 0);
        EXPECT_GE(weakest, 3.0);
    }

    // The task basket's header and its buttons are stops while its tab shows.
    w.tbsBrowse->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.tbsBrowse, Qt::Key_Right);
    ASSERT_EQ(w.tbsBrowse->currentIndex(), 1);
    const QList<QWidget*> basketRound = tabRound(w.tbsBrowse);
    EXPECT_TRUE(basketRound.contains(w.lblBrowse));
    for (QPushButton* button : w.cmdEditBar)
        EXPECT_TRUE(basketRound.contains(button)) << button->toolTip().toStdString();
}

TEST_F(KeyboardWindowTest, SpaceOrEnterPressesAButtonAndOpensAHeadersMenu) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    frmMain& w = startActive();
    w.lvFolder->setFocus(Qt::TabFocusReason);
    struct Case {
        QWidget* target;
        Qt::Key key;
        QMenu* menu;
    };
    const Case cases[] = {
        {w.cmdBrowseAbout, Qt::Key_Space, w.mnuAboutParent},
        {w.cmdPreviewView, Qt::Key_Return, w.mnuPreviewFitParent},
        {w.Label4, Qt::Key_Space, w.mnuPreviewParent},
        {w.lblQueue, Qt::Key_Enter, w.dummy()->mnuBatchParent},
        {w.lblMetadata, Qt::Key_Down, w.frameDummy()->mnuEXIFParent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        ASSERT_TRUE(tabTo(c.target));
        QTest::keyClick(c.target, c.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }));
        // Asked for under the button or header that opened it (a small screen may move it).
        EXPECT_EQ(w.mLastPopupPos, c.target->mapTo(&w, QPoint(0, c.target->height())));
        escapeMenu();
    }
    // The headers whose menu follows their pane's tab: the task basket's, and the IPTC menu.
    w.tbsBrowse->setCurrentIndex(1);
    w.tbsMetadata->setCurrentIndex(1);
    for (const Case& c : {Case{w.lblBrowse, Qt::Key_Space, w.frameDummy()->mnuTaskBasketParent},
                          Case{w.lblMetadata, Qt::Key_Return, w.frameDummy()->mnuIPTCParent}}) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        ASSERT_TRUE(tabTo(c.target));
        QTest::keyClick(c.target, c.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }));
        escapeMenu();
    }
    w.tbsBrowse->setCurrentIndex(0);
    w.tbsMetadata->setCurrentIndex(0);
    w.lvFolder->setFocus(Qt::TabFocusReason);
    // A button that acts: the photo selected in the folder view goes into the basket.
    ASSERT_TRUE(tabTo(w.cmdAddToQueue));
    QTest::keyClick(w.cmdAddToQueue, Qt::Key_Space);
    EXPECT_TRUE(
        QTest::qWaitFor([&w] { return w.lvPagesModel.rowCount() == 1 && !w.fncLongJobRunning(); }));
    ASSERT_TRUE(tabTo(w.cmdPagesDelete));
    w.lvPages->selectAll();
    QTest::keyClick(w.cmdPagesDelete, Qt::Key_Return);
    EXPECT_EQ(w.lvPagesModel.rowCount(), 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(KeyboardWindowTest, TheMenuKeyAndShiftF10OpenTheRowMenusAtTheCurrentRow) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    writePhoto(QStringLiteral("b.jpg"), 320, 240);
    frmMain& w = startActive();
    // Enter in the folder view adds the selected photo; the basket's row is then worked by keys.
    w.lvFolder->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.lvFolder, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.lvPagesModel.rowCount() == 1; }));
    w.lvPages->setFocus(Qt::TabFocusReason);
    w.lvPages->setCurrentIndex(w.lvPagesModel.index(0, 0));
    ASSERT_TRUE(w.lvPages->selectionModel()->isRowSelected(0, {}));
    const QPoint rowStart = w.lvPages->viewport()->mapToGlobal(
        w.lvPages->visualRect(w.lvPagesModel.index(0, 0)).topLeft());

    QMenu* basket = fncBasketMenu(w);
    ASSERT_NE(basket, nullptr);
    // A current row left unselected is selected first, so the menu's commands act on it.
    w.lvPages->selectionModel()->clearSelection();
    QTest::keyClick(w.lvPages, Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([basket] { return basket->isVisible(); }));
    EXPECT_TRUE(w.lvPages->selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(basket->actions().first()->isEnabled()) << "the row's own commands";
    escapeMenu();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(w.lvPages, key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([basket] { return basket->isVisible(); }));
        // At the row, not at the pointer, as far as the screen has room for it.
        const QRect screen = w.screen()->geometry();
        EXPECT_NEAR(basket->pos().x(),
                    std::min(rowStart.x() + 8, screen.right() + 1 - basket->width()), 2);
        EXPECT_TRUE(basket->actions().last()->isEnabled()) << "Remove from basket";
        escapeMenu();
    }
    // The menu chosen by keys acts: Up to its last entry, "Remove from basket", and Enter.
    QTest::keyClick(w.lvPages, Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([basket] { return basket->isVisible(); }));
    QTest::keyClick(basket, Qt::Key_Up);
    QTest::keyClick(basket, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.lvPagesModel.rowCount() == 0; }));

    // The folder view's menu the same way.
    w.lvFolder->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.lvFolder, Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.mLastPopup && w.mLastPopup->isVisible(); }));
    EXPECT_EQ(w.mLastPopup->objectName(), QStringLiteral("mnuContextFolderParent"));
    const QRect folderRow = w.lvFolder->visualRect(w.lvFolder->currentIndex());
    EXPECT_EQ(w.mLastPopupPos, w.lvFolder->viewport()->mapTo(
                                   &w, QPoint(folderRow.left() + 8, folderRow.center().y() + 4)));
    escapeMenu();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(KeyboardWindowTest, TabInTheEditViewStopsOnlyWhereTheUserSees) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    frmMain& w = startActive();
    click(w.CmdPreviewEdit);
    ASSERT_EQ(w.fncViewState(), frmMain::ViewState::Edit);
    chooseTask(QStringLiteral("Text"));
    const QList<QWidget*> round = tabRound(w.Label4);
    EXPECT_TRUE(round.contains(w.eb));
    EXPECT_TRUE(round.contains(w.cmdOK));
    // The panes the preview covers are no stops, nor is anything inside them.
    const QList<QWidget*> covered{w.PicFolder, w.PicQueue, w.picBrowse, w.PicMetadata};
    for (QWidget* stop : round) {
        EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
        for (QWidget* pane : covered)
            EXPECT_FALSE(pane == stop || pane->isAncestorOf(stop))
                << stop->objectName().toStdString() << " in " << pane->objectName().toStdString();
    }
    // Back in the explorer view, every pane is there to reach again.
    click(w.CmdPreviewEdit);
    ASSERT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    const QList<QWidget*> back = tabRound(w.tbsBrowse);
    for (QWidget* list : QList<QWidget*>{w.ftvBrowse, w.lvFolder, w.lvPages, w.lvExif})
        EXPECT_TRUE(back.contains(list)) << list->objectName().toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(KeyboardWindowTest, ATaskIsChosenInTheEditViewAndTheTaskBasketIsReached) {
    writePhoto(QStringLiteral("a.jpg"), 640, 480);
    frmMain& w = startActive();
    w.lvFolder->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(w.CmdPreviewEdit));
    QTest::keyClick(w.CmdPreviewEdit, Qt::Key_Space);
    ASSERT_EQ(w.fncViewState(), frmMain::ViewState::Edit);

    // The chooser after the preview's toolbar: its header first, then the tasks in order.
    ASSERT_TRUE(tabTo(w.eb));
    const explorerbar::GroupInfo* chart = w.eb->model().group(-1);
    ASSERT_NE(chart, nullptr);
    int invert = 0;
    while (invert < chart->iItemCount() && chart->Items[std::size_t(invert)].sKey != "Invert")
        ++invert;
    for (int i = 0; i <= invert; ++i)
        QTest::keyClick(w.eb, Qt::Key_Down);
    QTest::keyClick(w.eb, Qt::Key_Return);
    EXPECT_EQ(modProcessTasks::gTaskID, int(TaskType::Invert));
    EXPECT_TRUE(panels().picNothing->isVisible());
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("Confirm"));

    // Previewed from the keyboard, which lets the picture be reset.
    ASSERT_TRUE(tabTo(w.cmdApply));
    QTest::keyClick(w.cmdApply, Qt::Key_Space);
    EXPECT_TRUE(w.cmdReset->isEnabled());
    EXPECT_TRUE(tabTo(w.cmdReset));

    // On to Confirm, and past it to the task basket's buttons and list.
    ASSERT_TRUE(tabTo(w.cmdOK));
    QTest::keyClick(w.cmdOK, Qt::Key_Return);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 1) << "the task confirmed into the task basket";
    for (QPushButton* button : {w.cmdEditPreview[0], w.cmdEditPreview[1], w.cmdEditPreview[2],
                                w.cmdEditPreview[3], w.cmdOriginalImage})
        EXPECT_TRUE(tabTo(button)) << button->toolTip().toStdString();
    ASSERT_TRUE(tabTo(w.lvEditPreview));
    // The confirmed task picked in the list and taken out again with its button.
    QTest::keyClick(w.lvEditPreview, Qt::Key_Home);
    QTest::keyClick(w.lvEditPreview, Qt::Key_Space);
    ASSERT_TRUE(w.lvEditPreview->selectionModel()->isRowSelected(0, {}));
    ASSERT_TRUE(tabTo(w.cmdEditPreview[3]));
    QTest::keyClick(w.cmdEditPreview[3], Qt::Key_Space);
    EXPECT_EQ(w.lvEditBatch.rowCount(), 0) << "the task removed from the task basket";
    // The preview's header keeps its menu in the edit view.
    ASSERT_TRUE(tabTo(w.Label4));
    QTest::keyClick(w.Label4, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.mnuPreviewParent->isVisible(); }));
    escapeMenu();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
