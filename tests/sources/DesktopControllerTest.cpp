// Clearing the desktop: the window manager's "showing desktop" request where it has one, else
// the program's own windows are hidden.
#include "DesktopController.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class FakeWindowManager : public DesktopController {
  public:
    bool supports = false;
    int requests = 0;

  protected:
    bool fncSupportsShowingDesktop() override { return supports; }
    void subRequestShowingDesktop(bool showing) override { requests += showing ? 1 : 0; }
};

} // namespace

TEST(DesktopController, AsksTheWindowManagerElseHidesTheProgramsWindows) {
    QWidget main;
    QWidget other;
    main.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    FakeWindowManager manager;
    manager.supports = true;
    EXPECT_TRUE(manager.fncMinimiseAll());
    EXPECT_EQ(manager.requests, 1);
    EXPECT_TRUE(main.isVisible()); // the window manager moves them, not the program

    manager.supports = false;
    EXPECT_FALSE(manager.fncMinimiseAll());
    EXPECT_EQ(manager.requests, 1);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
}
