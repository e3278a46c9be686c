// Screen capture on a real X server: the root window painted a known colour, "Whole Screen" in
// each mode through the capture window, a region dragged with the mouse in the region window,
// and a grab that gave no picture.
#include "CaptureX11Fixture.h"
#include "MainWindowWidgets.h"
#include "TestSupport.h"
#include "frmMainBrowse.h"

#include <QStandardItemModel>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

using capturetest::allRoot;
using capturetest::CaptureX11Test;
using capturetest::kRoot;

namespace {

// What the process writes to stderr while it lives.
class StderrCatcher {
  public:
    StderrCatcher() {
        if (mFile.open()) {
            std::fflush(stderr);
            mSaved = ::dup(STDERR_FILENO);
            ::dup2(mFile.handle(), STDERR_FILENO);
        }
    }
    ~StderrCatcher() { release(); }
    QString text() {
        release();
        mFile.seek(0);
        return QString::fromUtf8(mFile.readAll());
    }

  private:
    void release() {
        if (mSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(mSaved, STDERR_FILENO);
        ::close(mSaved);
        mSaved = -1;
    }
    QTemporaryFile mFile;
    int mSaved = -1;
};

} // namespace

TEST_F(CaptureX11Test, WholeScreenTakesTheScreenWithoutTheCaptureWindow) {
    frmMain& w = startSmall();
    const QRect mainArea = w.frameGeometry();
    StderrCatcher terminal; // the saved capture is read back without a word on the terminal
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
        // The new row is shown once decoded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.browse()->fncPreviewSettled(); },
                                    testsupport::kWorkerWaitMs));
        EXPECT_EQ(w.ibMainBox.ImageWidth(), screen.width());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
    const QString printed = terminal.text();
    EXPECT_FALSE(printed.contains(QStringLiteral("TIFF"))) << printed.left(400).toStdString();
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

    fCaptureRectangle* region = openRegionWindow(1);
    ASSERT_NE(region, nullptr);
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
    EXPECT_EQ(w.lvPagesModel.index(0, 1).data().toString(), QStringLiteral("200 x 150"));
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

namespace {

bool listHolds(const QStandardItemModel& list, const QString& text) {
    for (int row = 0; row < list.rowCount(); ++row)
        for (int column = 0; column < list.columnCount(); ++column)
            if (list.index(row, column).data().toString().contains(text))
                return true;
    return false;
}

} // namespace

// "Background" leaves every window of the program out of the picture, not the main window alone
// (an open save window, say), and brings each back after.
TEST_F(CaptureX11Test, BackgroundModeLeavesEveryOwnWindowOutOfThePicture) {
    frmMain& w = startSmall();
    QWidget other(&w, Qt::Window);
    other.setGeometry(60, 300, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    withCaptureWindow([](frmCapture& c) {
        c.optCapture[2]->click();
        c.cmdCapture->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
    EXPECT_TRUE(allRoot(basketPicture(0), other.frameGeometry()))
        << testsupport::dumpImage(basketPicture(0), "background").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.isVisible() && w.isVisible(); }));
}

// Without a window manager the program hides its own windows for the grab: every one comes back
// afterwards, and the new row is shown as a click on it shows it, never with the metadata, size
// or count of the photo shown before.
TEST_F(CaptureX11Test, DesktopModeBringsBackEveryHiddenWindowAndShowsTheNewRow) {
    frmMain& w = startSmall();
    ImageBox camera;
    ASSERT_TRUE(camera.setBitmapHandle(QImage(64, 48, QImage::Format_RGB32)));
    ASSERT_TRUE(camera.ExifSetTag("Make", "Field Camera"));
    const QString photo = QDir(folder.path()).filePath("photo.jpg");
    ASSERT_TRUE(camera.SaveFile(photo));
    ASSERT_EQ(w.browse()->basket().fncAddListedFile(photo, {}), 1);
    w.browse()->subShowFileInfo(w.lvPagesModel, 0);
    ASSERT_TRUE(listHolds(w.browse()->lvExifList, "Field Camera"));

    QWidget other(&w, Qt::Window);
    other.setGeometry(60, 300, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    withCaptureWindow([](frmCapture& c) {
        c.optCapture[0]->click();
        c.cmdCapture->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 2; }, 10000));
    EXPECT_TRUE(allRoot(basketPicture(1), other.frameGeometry()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.isVisible() && w.isVisible(); }));

    const QString captured = w.lvPagesModel.index(1, 4).data().toString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.browse()->fncPreviewSettled(); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(w.browse()->fncShownFile(), captured);
    EXPECT_EQ(w.lvPages->currentIndex().row(), 1);
    EXPECT_FALSE(listHolds(w.browse()->lvExifList, "Field Camera"));
    EXPECT_EQ(w.sbPanel("queue")->text(), "2 file(s) in basket");
    EXPECT_TRUE(w.sbPanel("resolution")
                    ->text()
                    .startsWith(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height())))
        << w.sbPanel("resolution")->text().toStdString();
}
