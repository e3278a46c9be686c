// Screen capture on a scaled display (two screen pixels to each of Qt's): the whole screen is
// grabbed at its real size, and the region window shows all of it, one picture pixel on one
// screen pixel, so a rectangle dragged over it cuts exactly the screen pixels under it.
#include <QByteArray>
#include <QtGlobal>

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaled = qputenv("QT_SCALE_FACTOR", QByteArrayLiteral("2"));
} // namespace

#include "CaptureX11Fixture.h"

using capturetest::allRoot;
using capturetest::CaptureX11Test;

TEST_F(CaptureX11Test, AScaledScreenIsGrabbedWholeAndShownWholeForARegion) {
    ASSERT_TRUE(kScaled);
    QScreen* display = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(display->devicePixelRatio(), 2.0);
    const QSize pixels = display->geometry().size() * 2;
    frmMain& w = startSmall();

    withCaptureWindow([](frmCapture& c) {
        c.optCapture[0]->click();
        c.cmdCapture->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
    const QImage whole = basketPicture(0);
    ASSERT_EQ(whole.size(), pixels);
    EXPECT_TRUE(allRoot(whole, whole.rect()))
        << testsupport::dumpImage(whole, "scaled").toStdString();

    fCaptureRectangle* region = openRegionWindow(0);
    ASSERT_NE(region, nullptr);
    // The whole screen fits the window that covers the screen.
    EXPECT_EQ(region->ibBox.ImageWidth(), pixels.width());
    EXPECT_EQ(region->ImageBox1->width(), display->geometry().width());
    EXPECT_DOUBLE_EQ(region->ibBox.Zoom(), 50.0);

    QWidget* view = region->ImageBox1;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(view, QPoint(200, 150));
    QTest::mouseMove(view, QPoint(300, 230));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 230));
    QTest::mouseClick(region->cmdBar[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 2; }, 10000));
    EXPECT_EQ(basketPicture(1).size(), QSize(400, 300));
}
