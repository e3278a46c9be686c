// "Acquire" with no scanner or camera anywhere: the window says so.
#include "../mainwindow/MainWindowFixture.h"
#include "ModalDriver.h"
#include "SaneTestDevice.h"
#include "ScannerDevices.h"
#include "frmTwain.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <atomic>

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

namespace {

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// SANE may search the network for seconds: the devices are listed once, off the GUI thread, and
// the window stays answering with a busy pointer meanwhile.
TEST_F(MainWindowTest, AcquireAnswersWhileTheDevicesAreListed) {
    std::atomic<bool> release{false};
    std::atomic<int> listings{0};
    scanner::subSetDeviceLister([&] {
        ++listings;
        while (!release)
            QThread::msleep(5);
        return QList<scanner::DeviceInfo>{};
    });
    frmMain& w = start();
    frmTwain t(w);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    t.cmdAcquire->click();
    EXPECT_TRUE(t.fncBusy());
    EXPECT_EQ(t.cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(t.cmdAcquire->isEnabled());
    PaintCounter counter;
    t.lblSize->installEventFilter(&counter);
    t.lblSize->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 500));
    EXPECT_TRUE(t.fncBusy());

    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.fncBusy(); }, 30000));
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(t.cmdAcquire->isEnabled());
    EXPECT_NE(t.cursor().shape(), Qt::BusyCursor);
    scanner::subSetDeviceLister({});
}
