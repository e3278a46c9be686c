// Screen capture on a real X server: the root window painted a known colour, "Whole Screen" in
// each mode through the capture window, a region dragged with the mouse in the region window,
// and a grab that gave no picture.
#include "../mainwindow/MainWindowFixture.h"
#include "RectSelection.h"
#include "ImageBoxView.h"
#include "MainWindowCommands.h"
#include "ModalDriver.h"
#include "SourceCommands.h"
#include "TestSupport.h"
#include "fCaptureRectangle.h"
#include "frmCapture.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

namespace {

constexpr QRgb kRoot = qRgb(0x33, 0x66, 0xcc);

class CaptureX11Test : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", "#3366cc"}), 0);
        ASSERT_TRUE(folder.isValid());
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override {
        if (auto* region = fCaptureRectangle::fncLoaded())
            delete region;
        if (auto* capture = frmCapture::fncLoaded())
            delete capture;
        MainWindowTest::TearDown();
    }

    // The main window, small and in the bottom right corner, with the sources plugged in.
    frmMain& startSmall() {
        frmMain& w = start();
        subPlugSourceCommands(w);
        modINI::gSetup.CaptureSettings.Folder = folder.path();
        modINI::gSetup.CaptureSettings.GenericName = QStringLiteral("Captured");
        w.setGeometry(screen.width() - 520, screen.height() - 420, 500, 400);
        return w;
    }

    // Opens "Capture.." with the main window's button and lets `user` act in it.
    void withCaptureWindow(const std::function<void(frmCapture&)>& user) {
        shell::subWhenModal<frmCapture>([user](frmCapture* c) { user(*c); });
        window->cmdBatch[batchcommands::Capture]->click();
    }

    QImage basketPicture(int row) const {
        ImageBox reader;
        reader.LoadFile(window->lvPagesModel.index(row, 4).data().toString());
        return reader.image().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir folder;
    QRect screen;
};

// Every sampled pixel of `area` of the picture is the root colour.
bool allRoot(const QImage& picture, const QRect& wanted) {
    const QRect area = wanted & picture.rect();
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7)
            if (picture.pixel(x, y) != kRoot)
                return false;
    return true;
}

} // namespace

TEST_F(CaptureX11Test, WholeScreenTakesTheScreenWithoutTheCaptureWindow) {
    frmMain& w = startSmall();
    const QRect mainArea = w.frameGeometry();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        w.lvPagesModel.removeRows(0, w.lvPagesModel.rowCount());
        w.setGeometry(mainArea);
        w.show();
        QRect captureArea;
        withCaptureWindow([&](frmCapture& c) {
            c.optCapture[mode]->click();
            c.move(40, 40);
            QCoreApplication::processEvents();
            captureArea = c.frameGeometry();
            c.cmdCapture->click();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
        const QImage picture = basketPicture(0);
        ASSERT_EQ(picture.size(), screen.size());
        EXPECT_TRUE(allRoot(picture, captureArea))
            << testsupport::dumpImage(picture, "whole").toStdString();
        // Desktop and Background clear the main window away; Foreground keeps it.
        EXPECT_EQ(allRoot(picture, mainArea), mode != 1)
            << testsupport::dumpImage(picture, QStringLiteral("whole%1").arg(mode)).toStdString();
        EXPECT_EQ(picture.pixel(0, 0), kRoot);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.ibMainBox.ImageWidth(), screen.width());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

TEST_F(CaptureX11Test, ARegionDraggedWithTheMouseIsExactlyThatRectangle) {
    frmMain& w = startSmall();
    // A known picture on the screen, over the main window's corner.
    QImage pattern(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x % 251, y % 241, (3 * x + 5 * y) % 256));
    QLabel shown;
    shown.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    shown.setPixmap(QPixmap::fromImage(pattern));
    shown.setGeometry(0, 0, 640, 480);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QTest::qWait(100); // let the server paint it before it is grabbed

    withCaptureWindow([&](frmCapture& c) {
        c.optCapture[1]->click();
        c.CmdCustom->click();
    });
    fCaptureRectangle* region = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            region = fCaptureRectangle::fncLoaded();
            return region && region->isVisible();
        },
        10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(region));
    EXPECT_FALSE(frmCapture::fncLoaded()); // it left once the screen was grabbed
    EXPECT_EQ(region->ibBox.image().copy(0, 0, 640, 480), pattern);

    QWidget* view = region->ImageBox1;
    // Accept does nothing until there is a rectangle.
    region->cmdBar[1]->click();
    EXPECT_TRUE(region->isVisible());
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 230));
    QTest::mouseMove(view, QPoint(200, 150));
    QTest::mouseMove(view, QPoint(100, 80));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(region->selection.state(), RectSelection::State::Selected);
    QTest::mouseMove(view, QPoint(102, 82));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseClick(region->cmdBar[1], Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
    const QImage picture = basketPicture(0);
    EXPECT_EQ(picture, pattern.copy(100, 80, 200, 150))
        << testsupport::dumpImage(picture, "region").toStdString();
    EXPECT_EQ(w.lvPagesModel.index(0, 1).data().toString(), QStringLiteral("200 X 150"));
    EXPECT_FALSE(region->isVisible());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(CaptureX11Test, AGrabWithoutAPictureAddsNothing) {
    frmMain& w = startSmall();
    QImage earlier(30, 20, QImage::Format_RGB32);
    earlier.fill(Qt::red);
    ASSERT_TRUE(w.ibMainBox.setBitmapHandle(earlier));
    w.hide();
    frmCapture::fncLoad(w)->capturePicture(2, QImage());
    EXPECT_EQ(w.lvPagesModel.rowCount(), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(w.ibMainBox.image(), earlier.convertToFormat(w.ibMainBox.image().format()));
    EXPECT_TRUE(w.isVisible()); // the main window comes back all the same
}
