// "Acquire" with no scanner or camera anywhere: the window says so.
#include "../mainwindow/MainWindowFixture.h"
#include "ModalDriver.h"
#include "SaneTestDevice.h"
#include "frmTwain.h"

#include <QPushButton>

TEST_F(MainWindowTest, AcquireWithoutADeviceSaysSo) {
    testsupport::subUseSaneTestDevice(false);
    frmMain& w = start();
    frmTwain t(w);
    t.cmdAcquire->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.fncBusy(); }, 30000));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("No scanner or camera was found"));
    EXPECT_TRUE(reports.isEmpty());
}
