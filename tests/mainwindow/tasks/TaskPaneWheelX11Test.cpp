// The task pane of the edit view is scrolled by the wheel turned anywhere over it, with real wheel
// events from the X server: over a label, a list or a box of an option panel, not only over the
// pane's scroll bar.
#include "EditViewFixture.h"
#include "XdoTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStandardPaths>

class TaskPaneWheelX11Test : public EditViewTest {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed: it sends the real wheel events";
        EditViewTest::SetUp();
    }

    // Turns the real wheel one notch toward the user over the middle of `over`.
    void turnWheelDownOver(QWidget* over) {
        const QPoint at = over->mapToGlobal(over->rect().center());
        ASSERT_TRUE(testsupport::xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return over->underMouse(); }, 5000))
            << over->objectName().toStdString();
        ASSERT_TRUE(testsupport::xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    }
};

TEST_F(TaskPaneWheelX11Test, TheWheelAnywhereOverTheTextPanelScrollsThePane) {
    writePhoto(QStringLiteral("a.jpg"), 968, 787);
    frmMain& w = start();
    w.resize(1280, 800);
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    TextPanel* text = panels().picText;
    const auto bottomOfConfirm = [&] {
        return w.cmdOK->mapTo(w.eb, QPoint(0, w.cmdOK->height())).y();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.cmdOK->isVisible(); }));
    ASSERT_GT(bottomOfConfirm(), w.eb->height()) << "the panel fits: nothing to scroll";
    const int family = text->ComboFontFamily->currentIndex();
    const QList<QWidget*> overs{text->chkAntiAlias, text->ComboFontFamily, text->txtDraw};
    for (QWidget* over : overs) {
        SCOPED_TRACE(over->objectName().toStdString());
        const int before = bottomOfConfirm();
        turnWheelDownOver(over);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bottomOfConfirm() < before; }, 5000));
    }
    for (int notch = 0; notch < 20 && bottomOfConfirm() > w.eb->height(); ++notch) {
        const int before = bottomOfConfirm();
        turnWheelDownOver(text);
        // A notch that moves nothing is allowed; the check after the loop decides.
        (void)QTest::qWaitFor([&] { return bottomOfConfirm() < before; }, 2000);
    }
    EXPECT_LE(bottomOfConfirm(), w.eb->height()) << "Preview and Confirm are in view";
    EXPECT_EQ(text->ComboFontFamily->currentIndex(), family)
        << "the wheel over a list the user is not working in moves the pane, not the list";
}

TEST_F(TaskPaneWheelX11Test, AListOrBoxTakesTheWheelOnlyWithTheFocus) {
    writePhoto(QStringLiteral("a.jpg"), 968, 787);
    frmMain& w = start();
    w.resize(1280, 800);
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    TextPanel* text = panels().picText;
    QComboBox* position = text->cboPosition;
    ASSERT_TRUE(QTest::qWaitFor([&] { return position->isVisible(); }));
    // Active, as the window the user works in is: a control given the focus has it.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const int chosen = position->currentIndex();
    // Notch after notch over the list as the pane moves it: the pane scrolls, the list keeps its
    // choice and never takes the focus from the wheel.
    for (int notch = 0; notch < 3; ++notch) {
        SCOPED_TRACE(notch);
        const int top = position->mapTo(w.eb, QPoint(0, 0)).y();
        turnWheelDownOver(position);
        (void)QTest::qWaitFor([&] { return position->mapTo(w.eb, QPoint(0, 0)).y() < top; }, 2000);
        EXPECT_EQ(position->currentIndex(), chosen);
        EXPECT_FALSE(position->hasFocus());
    }
    // Reached by Tab, it is the control the user works in: the wheel then chooses in it.
    position->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position->hasFocus(); }));
    turnWheelDownOver(position);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position->currentIndex() != chosen; }, 5000));
}
