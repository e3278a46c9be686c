// The drop-down as a real floating window on an X server: where it opens, what closes it, and
// dragging in the month list.
#include "PickerFixture.h"

#include <QMouseEvent>

namespace {

class DropDownTest : public PickerFixture {
  protected:
    void SetUp() override {
        PickerFixture::SetUp();
        showHost();
        picker->setDateSelected(QDateTime(QDate(2005, 1, 30), QTime(0, 0)));
        QTest::mouseClick(picker->dropPart(), Qt::LeftButton);
        ASSERT_TRUE(picker->isDropDownOpen());
        panel = picker->dropDownPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    QPoint expectedOrigin() const { return picker->mapToGlobal(QPoint(0, picker->height() - 1)); }
    // A move of the held button as the panel sees it while it holds the mouse.
    void dragTo(const QPoint& global) {
        QMouseEvent move(QEvent::MouseMove, panel->mapFromGlobal(QPointF(global)), QPointF(global),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    }

    QWidget* panel = nullptr;
};

TEST_F(DropDownTest, OpensAsAFloatingWindowBelowTheControl) {
    EXPECT_TRUE(panel->isWindow());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(183, 173));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry().topLeft() == expectedOrigin(); }))
        << "panel at " << panel->geometry().x() << "," << panel->geometry().y();
    EXPECT_TRUE(picker->dropPart()->hasFocus());
    EXPECT_TRUE(host->isActiveWindow()); // the panel never takes the activation

    // It follows the host when the host moves.
    host->move(host->pos() + QPoint(40, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry().topLeft() == expectedOrigin(); }))
        << "panel at " << panel->geometry().x() << "," << panel->geometry().y();
    EXPECT_TRUE(picker->isDropDownOpen());
}

TEST_F(DropDownTest, ClickOutsideCloses) {
    // A click on the panel itself keeps it open.
    QTest::mouseClick(panel, Qt::LeftButton, {}, cellCentre(10));
    EXPECT_TRUE(picker->isDropDownOpen());
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_FALSE(picker->isDropDownOpen());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DropDownTest, RightClickOnAnotherControlCloses) {
    QTest::mouseClick(other, Qt::RightButton);
    EXPECT_FALSE(picker->isDropDownOpen());
}

TEST_F(DropDownTest, FocusLeavingThePartsCloses) {
    picker->textBox()->setFocus(); // one of the control's parts: stays open
    EXPECT_TRUE(picker->isDropDownOpen());
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(picker->isDropDownOpen());
}

TEST_F(DropDownTest, AnotherWindowTakingTheFocusCloses) {
    QLineEdit elsewhere;
    elsewhere.setGeometry(600, 600, 120, 24);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->isDropDownOpen(); }));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DropDownTest, HidingOrResizingTheHostCloses) {
    host->resize(host->width() + 20, host->height());
    EXPECT_FALSE(picker->isDropDownOpen());
    QTest::mouseClick(picker->dropPart(), Qt::LeftButton);
    ASSERT_TRUE(picker->isDropDownOpen());
    picker->hide();
    EXPECT_FALSE(picker->isDropDownOpen());
}

TEST_F(DropDownTest, DraggingInTheMonthListPicksAMonth) {
    QWidget* list = picker->monthListWindow();
    QTest::mousePress(panel, Qt::LeftButton, {}, titleCentre());
    ASSERT_TRUE(picker->isMonthListOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QRect r = list->frameGeometry();
    // The middle row lies over the title.
    const QPoint title = panel->mapToGlobal(titleCentre());
    EXPECT_EQ(PickerGeometry::fncMonthListRowAt(title.y(), r.top()), 3);

    const int rowHeight = PickerGeometry::fncMonthListRowHeight();
    dragTo(QPoint(r.center().x(), r.top() + 1 + 5 * rowHeight + rowHeight / 2));
    EXPECT_EQ(picker->monthListHotRow(), 5);
    EXPECT_FALSE(picker->isMonthTickerRunning());
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(list->geometry().center()));
    EXPECT_FALSE(picker->isMonthListOpen());
    EXPECT_EQ(picker->ViewMonth(), QDate(2005, 3, 30));
    EXPECT_TRUE(picker->isDropDownOpen());

    // A press and release on the title without pointing at a row changes nothing.
    QTest::mousePress(panel, Qt::LeftButton, {}, titleCentre());
    QTest::mouseRelease(panel, Qt::LeftButton, {}, titleCentre());
    EXPECT_EQ(picker->ViewMonth(), QDate(2005, 3, 30));
}

TEST_F(DropDownTest, DraggingAboveOrBelowTheListScrollsIt) {
    QWidget* list = picker->monthListWindow();
    QTest::mousePress(panel, Qt::LeftButton, {}, titleCentre());
    ASSERT_TRUE(picker->isMonthListOpen());
    const QRect r = list->frameGeometry();

    dragTo(QPoint(r.center().x(), r.bottom() + 20)); // below: later months
    EXPECT_TRUE(picker->isMonthTickerRunning());
    // Two ticks: the middle row shows March (the 28th: each step keeps the day where it can).
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->monthListDate(3).month() == 3; }, 3000));
    dragTo(QPoint(r.center().x(), r.bottom() + 25)); // further moves keep it ticking
    EXPECT_TRUE(picker->isMonthTickerRunning());

    dragTo(QPoint(r.right() + 30, r.bottom() + 20)); // sideways out of it: stops
    EXPECT_FALSE(picker->isMonthTickerRunning());
    const QDate stopped = picker->monthListDate(3);
    QTest::qWait(900);
    EXPECT_EQ(picker->monthListDate(3), stopped);

    dragTo(QPoint(r.center().x(), r.top() - 20)); // above: earlier months
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->monthListDate(3) < stopped; }, 3000));

    // Back over the list: the ticker stops and the hot row is taken on release.
    dragTo(QPoint(r.center().x(), r.top() + 1 + PickerGeometry::fncMonthListRowHeight() / 2));
    EXPECT_FALSE(picker->isMonthTickerRunning());
    const QDate shown = picker->monthListDate(0);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, titleCentre());
    EXPECT_EQ(picker->ViewMonth(), shown);
}

} // namespace
