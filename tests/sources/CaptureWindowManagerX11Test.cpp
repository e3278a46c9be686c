// The capture and the interactive save window under a real window manager (Openbox): the desktop
// is cleared through the window manager and everything comes back after the grab, or after the
// region is chosen or given up; the save window opens again at the size it was left at, frame or
// no frame.
#include "CaptureX11Fixture.h"
#include "ScriptedDialogService.h"
#include "WindowManagerSession.h"
#include "XdoTool.h"
#include "frmSaveAdvanced.h"

#include <QImage>
#include <QStandardPaths>
#include <algorithm>

using capturetest::allRoot;
using capturetest::CaptureX11Test;

namespace {

class CaptureWindowManagerTest : public CaptureX11Test {
  protected:
    void SetUp() override {
        CaptureX11Test::SetUp();
        ASSERT_TRUE(manager.start());
    }

    // Waits until the window manager shows the desktop no more and every one of `windows` is on
    // the screen again.
    testing::AssertionResult desktopGivenBack(std::initializer_list<xcb_window_t> windows) {
        const auto allViewable = [&] {
            return std::all_of(windows.begin(), windows.end(),
                               [&](xcb_window_t window) { return manager.isViewable(window); });
        };
        if (QTest::qWaitFor(
                [&] { return manager.cardinal("_NET_SHOWING_DESKTOP") == 0 && allViewable(); },
                10000))
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << "showing desktop " << manager.cardinal("_NET_SHOWING_DESKTOP");
        for (const xcb_window_t window : windows)
            failure << ", window " << window << (manager.isViewable(window) ? " shown" : " gone");
        return failure;
    }

    testsupport::WindowManagerSession manager;
};

xcb_window_t idOf(const QWidget& window) {
    return xcb_window_t(window.winId());
}

} // namespace

TEST_F(CaptureWindowManagerTest, DesktopModeEndsShowingTheDesktopAndBringsEveryWindowBack) {
    frmMain& w = startSmall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isViewable(w); }, 10000));
    QWidget other(&w, Qt::Window);
    other.setGeometry(60, 300, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isViewable(other); }, 10000));
    const QRect mainArea = w.frameGeometry();

    withCaptureWindow([](frmCapture& c) {
        c.optCapture[0]->click();
        c.cmdCapture->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
    const QImage picture = basketPicture(0);
    EXPECT_TRUE(allRoot(picture, mainArea))
        << testsupport::dumpImage(picture, "desktop").toStdString();
    EXPECT_TRUE(desktopGivenBack({idOf(w), idOf(other)}));
}

// The region window opens on a desktop given back: a window opened while the window manager shows
// the desktop would end that state for itself alone and leave every other program minimised.
TEST_F(CaptureWindowManagerTest, DesktopRegionGivesEveryWindowBackAcceptedOrLeftWithEsc) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed: it sends the real key press";
    frmMain& w = startSmall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isViewable(w); }, 10000));
    const QRect otherArea(60, 300, 200, 150);
    const xcb_window_t other = manager.openOtherProgramsWindow(otherArea);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isViewable(other); }, 10000));

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "left with Esc");
        fCaptureRectangle* region = openRegionWindow(0);
        ASSERT_NE(region, nullptr);
        EXPECT_TRUE(allRoot(region->ibBox.image(), otherArea)) << "the desktop was taken";
        if (accept) {
            QWidget* view = region->ImageBox1;
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 40));
            QTest::mouseMove(view, QPoint(80, 90));
            QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(120, 100));
            QTest::mouseClick(region->cmdBar[1], Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
        } else {
            // A real key press, to whichever window the keyboard goes to.
            ASSERT_TRUE(testsupport::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            EXPECT_TRUE(QTest::qWaitFor([] { return !fCaptureRectangle::fncLoaded(); }, 10000));
            EXPECT_EQ(w.lvPagesModel.rowCount(), 1) << "nothing more is captured";
        }
        EXPECT_TRUE(desktopGivenBack({idOf(w), other}));
    }
}

TEST_F(CaptureWindowManagerTest, TheSaveWindowOpensAgainAtTheSizeItWasLeftAt) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QSize left;
    for (int opening = 0; opening < 2; ++opening) {
        auto* save = new frmSaveAdvanced(picture);
        save->show();
        // The window manager has framed it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return manager.isViewable(*save) && save->frameGeometry() != save->geometry(); },
            10000));
        if (opening == 0)
            left = save->size();
        else
            EXPECT_EQ(save->size(), left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !save->fncEncoding(); }, 60000));
        save->cmdCancel->click();
    }
}
