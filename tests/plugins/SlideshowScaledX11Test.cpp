// The slideshow on a scaled display (two screen pixels to each of Qt's): a picture scaled down to
// the window keeps the detail of the screen's own pixels instead of being enlarged again.
#include <QByteArray>
#include <QtGlobal>

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaled = qputenv("QT_SCALE_FACTOR", QByteArrayLiteral("2"));
} // namespace

#include "PackageFixtures.h"
#include "TestSupport.h"
#include "slideshow/frmMain.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

TEST(SlideshowScaledX11, AFittedPictureIsDrawnInTheScreensOwnPixels) {
    ASSERT_TRUE(kScaled);
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    // Stripes two pixels wide, fitted to a quarter of the picture's width in Qt's pixels: half of
    // it in screen pixels, where every stripe is one screen pixel wide.
    QImage stripes(1200, 300, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 2) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && stripes.save(&buffer, "PNG"));
    packagefixtures::TestPackage package({png});
    slideshow::frmMain window(package.reader);
    window.setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.subShowImage(0));
    EXPECT_EQ(window.pictureSize(), QSize(300, 75));
    EXPECT_EQ(window.pictureOffset(), QPoint(0, 62));

    const QPoint corner = window.mapToGlobal(window.pictureOffset() + QPoint(10, 20));
    QImage shown;
    const auto sharpSteps = [&] {
        shown = QGuiApplication::primaryScreen()
                    ->grabWindow(0, corner.x(), corner.y(), 100, 20)
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        int steps = 0;
        for (int x = 0; x + 1 < shown.width(); ++x) {
            const int a = qGray(shown.pixel(x, 10));
            const int b = qGray(shown.pixel(x + 1, 10));
            steps += ((a < 64 && b > 191) || (a > 191 && b < 64)) ? 1 : 0;
        }
        return steps;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sharpSteps() >= 190; }, 5000))
        << sharpSteps() << " " << testsupport::dumpImage(shown, "slideshow").toStdString();
}
