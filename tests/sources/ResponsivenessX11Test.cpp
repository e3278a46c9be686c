// The window answers while work runs behind it, on a real X server: the main window's "Acquire"
// while SANE lists its devices, and the interactive save window while it encodes an
// 18-megapixel photo as PNG. "Answers" is measured as it is felt: a repaint asked for arrives
// within half a second.
#include "../mainwindow/MainWindowFixture.h"
#include "ScannerDevices.h"
#include "frmSaveAdvanced.h"
#include "frmTwain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <atomic>

namespace {

constexpr int kAnswerMs = 500;

// Whether the widget repaints within kAnswerMs of being asked to.
bool repaintsPromptly(QWidget& widget) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    widget.installEventFilter(&counter);
    widget.update();
    const bool painted = QTest::qWaitFor([&] { return counter.paints > 0; }, kAnswerMs);
    widget.removeEventFilter(&counter);
    return painted;
}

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
    EXPECT_TRUE(repaintsPromptly(*t.lblSize));
    EXPECT_TRUE(t.fncBusy());

    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.fncBusy(); }, 30000));
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(t.cmdAcquire->isEnabled());
    EXPECT_NE(t.cursor().shape(), Qt::BusyCursor);
    scanner::subSetDeviceLister({});
}

TEST(SaveAdvancedAnswering, TheWindowRepaintsWhileAnEighteenMegapixelPngIsEncoded) {
    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    QImage photo(4896, 3672, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x / 20 % 256, (x + y) / 30 % 256, (x * 7 + y * 13) % 256);
    }
    frmSaveAdvanced dialog(photo);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.fncEncoding(); }, 240000));
    dialog.cboFormat->setCurrentIndex(dialog.cboFormat->findText("PNG"));
    ASSERT_TRUE(dialog.fncEncoding());
    EXPECT_TRUE(repaintsPromptly(*dialog.lblSize));
    EXPECT_TRUE(dialog.fncEncoding()) << "the check ran while the encoder worked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.fncEncoding(); }, 240000));
    EXPECT_TRUE(dialog.EncodedBytes().startsWith("\x89PNG"));
}
