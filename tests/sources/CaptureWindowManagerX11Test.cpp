// The capture and the interactive save window under a real window manager (Openbox): the desktop
// is cleared through the window manager and everything comes back after the grab; the save window
// opens again at the size it was left at, frame or no frame.
#include "CaptureX11Fixture.h"
#include "ScriptedDialogService.h"
#include "WindowManagerSession.h"
#include "frmSaveAdvanced.h"

#include <QImage>

using capturetest::allRoot;
using capturetest::CaptureX11Test;

namespace {

class CaptureWindowManagerTest : public CaptureX11Test {
  protected:
    void SetUp() override {
        CaptureX11Test::SetUp();
        ASSERT_TRUE(manager.start());
    }

    testsupport::WindowManagerSession manager;
};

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
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return manager.cardinal("_NET_SHOWING_DESKTOP") == 0 && manager.isViewable(w) &&
                   manager.isViewable(other);
        },
        10000))
        << "showing desktop " << manager.cardinal("_NET_SHOWING_DESKTOP") << ", main "
        << manager.isViewable(w) << ", other " << manager.isViewable(other);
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
