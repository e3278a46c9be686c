// The preview on a scaled display (two screen pixels to each of Qt's), worked with real pointer
// events from the X server: the point, colour and rectangle the tools take are those of the
// picture pixel under the pointer on either half of it, and a photo shown at less than its size
// keeps the detail the screen's own pixels can show, as the thumbnails do.
#include <QByteArray>
#include <QtGlobal>

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaled = qputenv("QT_SCALE_FACTOR", QByteArrayLiteral("2"));
} // namespace

#include "EditViewFixture.h"
#include "ImageBoxView.h"
#include "ImagingFixtures.h"
#include "JpegFixtures.h"
#include "TaskListRows.h"
#include "XdoTool.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>

namespace {

constexpr int kRatio = 2;

} // namespace

class PreviewScaledX11Test : public EditViewTest {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed: it sends the real pointer events";
        ASSERT_TRUE(kScaled);
        ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), kRatio);
        EditViewTest::SetUp();
    }

    // The screen pixel at `screen` of the preview's picture (its right and lower half of the
    // picture pixel at screen / 2), in the X server's coordinates.
    QPoint onScreen(QPoint screen) const {
        return window->ibMain->mapToGlobal(QPoint(0, 0)) * kRatio + screen;
    }

    // Moves the real pointer there and waits until the preview has seen it.
    void movePointer(QPoint screen, const std::function<bool()>& seen) {
        const QPoint at = onScreen(screen);
        ASSERT_TRUE(testsupport::xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(QTest::qWaitFor(seen, 5000))
            << "no pointer event at " << at.x() << ", " << at.y();
    }

    void pressOrRelease(const char* action, const std::function<bool()>& seen) {
        ASSERT_TRUE(testsupport::xdotool({QString::fromLatin1(action), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor(seen, 5000)) << action;
    }
};

TEST_F(PreviewScaledX11Test, TheTextPointAndTheEyedropperTakeThePixelUnderThePointer) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    TextPanel& text = *panels().picText;
    text.cboPosition->setCurrentIndex(9); // "Mouse-Click Position"
    QTest::mouseClick(text.location.chkSelectLocation, Qt::LeftButton);
    QLabel* point = text.location.lblSelectLocation;

    // The right and lower half of picture pixel (30, 20), then its left and upper half.
    movePointer({61, 41}, [&] { return point->text().startsWith(QStringLiteral("X-")); });
    EXPECT_EQ(point->text(), QStringLiteral("X-30; Y-20"));
    movePointer({74, 54}, [&] { return point->text() == QStringLiteral("X-37; Y-27"); });
    pressOrRelease("mousedown", [] { return true; });
    pressOrRelease("mouseup", [&] { return !text.location.chkSelectLocation->isChecked(); });
    EXPECT_TRUE(text.location.picked == QPoint(37, 27));

    chooseTask(QStringLiteral("Rotate"));
    const QImage picture = w.ibMainBox.Picture();
    BackColourPicker& picker = *panels().picRotate->FrameBackColor;
    click(picker.chkCropBackColor);
    const auto colourAt = [&picture](int x, int y) {
        return modConvert::fncToOleColor(picture.pixelColor(x, y));
    };
    ASSERT_NE(colourAt(100, 70), colourAt(101, 71));
    movePointer({201, 141},
                [&] { return picker.picCropBackColor->fncColour() == colourAt(100, 70); });
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PreviewScaledX11Test, ACropDrawnOnOddScreenPixelsCutsThePixelsUnderThePointer) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Crop"));
    CropPanel& crop = *panels().picCrop;
    crop.optCropSelect[0]->click();
    click(crop.chkCropMouse);
    const QImage original = w.ibMainBox.Picture();

    movePointer({21, 41}, [] { return true; });
    pressOrRelease("mousedown", [&] {
        return crop.lblSelectRegionStart->text() == QStringLiteral("X : 10 ; Y : 20");
    });
    movePointer({81, 61}, [&] {
        return crop.lblSelectRegionEnd->text() == QStringLiteral("X : 40 ; Y : 30");
    });
    movePointer({141, 101}, [&] {
        return crop.lblSelectRegionEnd->text() == QStringLiteral("X : 70 ; Y : 50");
    });
    pressOrRelease("mouseup", [&] { return !crop.chkCropMouse->isChecked(); });
    click(w.cmdApply);
    const QImage cut = w.ibMainBox.Picture();
    EXPECT_TRUE(cut == original.copy(10, 20, 60, 30))
        << testsupport::dumpImage(cut, "cut").toStdString();
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditBatch.rowCount(), 1);
    const TaskRecord recorded = fncTaskRecordAt(w.lvEditBatch, 0);
    EXPECT_EQ(QStringList({recorded.p[1], recorded.p[2], recorded.p[3], recorded.p[4]}),
              QStringList({"10", "20", "70", "50"}));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PreviewScaledX11Test, AFittedPhotoIsDrawnInTheScreensOwnPixels) {
    // Stripes two pixels wide: fitted at a quarter of its size in Qt's pixels, the photo is at
    // half its size in screen pixels, where every stripe is one screen pixel wide.
    QImage stripes(2000, 1600, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = (x / 2) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    ASSERT_TRUE(stripes.save(photos + QStringLiteral("/stripes.png")));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    for (int attempt = 0; attempt < 4 && w.ibMainBox.ViewHeight() != 400; ++attempt) {
        w.resize(w.width(), w.height() + 400 - w.ibMainBox.ViewHeight());
        QCoreApplication::processEvents();
        w.subResize();
    }
    ASSERT_EQ(QSize(w.ibMainBox.ViewWidth(), w.ibMainBox.ViewHeight()), QSize(500, 400));

    const QPoint corner = w.ibMain->mapToGlobal(QPoint(0, 0));
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(0, corner.x(), corner.y(), 100, 50)
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            return shown.size() == QSize(200, 100) && qGray(shown.pixel(20, 20)) < 64;
        },
        5000))
        << testsupport::dumpImage(shown, "shown").toStdString();
    int sharp = 0;
    for (int x = 20; x < 180; ++x) {
        const int dark = qGray(shown.pixel(x, 50));
        const int bright = qGray(shown.pixel(x + 1, 50));
        sharp += (x % 2 == 0 && dark < 64 && bright > 191) ? 1 : 0;
    }
    EXPECT_EQ(sharp, 80) << testsupport::dumpImage(shown, "shown").toStdString();
}

TEST_F(PreviewScaledX11Test, ThumbnailsAreMadeInTheScreensOwnPixels) {
    // Stripes one pixel wide on a photo as large, in screen pixels, as the 40 x 40 thumbnail box.
    QImage stripes(80, 80, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ASSERT_TRUE(stripes.save(photos + QStringLiteral("/stripes.png")));
    frmMain& w = start();
    // The whole window on the screen, 640 x 512 of Qt's pixels.
    w.move(0, 0);
    w.resize(620, 480);
    ASSERT_EQ(w.lvFolder->iconSize(), QSize(40, 40));
    const QImage thumbnail = w.lvFolderModel.item(0)->data(Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(thumbnail.size(), QSize(80, 80));
    EXPECT_DOUBLE_EQ(thumbnail.devicePixelRatio(), kRatio);

    // On the screen: a row of the icon crosses the stripes one screen pixel at a time.
    QRect cell;
    QPoint corner;
    QImage shown;
    const auto sharpSteps = [&] {
        cell = w.lvFolder->visualRect(w.lvFolderModel.index(0, 0));
        corner = w.lvFolder->viewport()->mapToGlobal(cell.topLeft());
        shown = QGuiApplication::primaryScreen()
                    ->grabWindow(0, corner.x(), corner.y(), 60, cell.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        int steps = 0;
        const int y = shown.height() / 2;
        for (int x = 0; x + 1 < shown.width(); ++x) {
            const int a = qGray(shown.pixel(x, y));
            const int b = qGray(shown.pixel(x + 1, y));
            steps += ((a < 64 && b > 191) || (a > 191 && b < 64)) ? 1 : 0;
        }
        return steps;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sharpSteps() >= 70; }, 5000))
        << sharpSteps() << " " << testsupport::dumpImage(shown, "thumbnail").toStdString();

    // The basket's thumbnail of it is made the same way.
    QTest::mouseDClick(w.lvFolder->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 1; }, 10000));
    const QImage basket = w.lvPagesModel.item(0)->data(Qt::DecorationRole).value<QImage>();
    EXPECT_DOUBLE_EQ(basket.devicePixelRatio(), kRatio);
    EXPECT_EQ(basket.deviceIndependentSize(), QSizeF(40, 40));
    EXPECT_TRUE(basket.convertToFormat(QImage::Format_RGB32) ==
                thumbnail.convertToFormat(QImage::Format_RGB32))
        << testsupport::dumpImage(basket, "basket").toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(PreviewScaledX11Test, AClickedJpeg2000PhotoFillsThePanesScreenPixelsFromAReducedDecode) {
    writePhoto(QStringLiteral("a.jpg"), 160, 120);
    const QSize whole(3200, 2400);
    const QString photo = fixtures::writeJpeg2000(photos + QStringLiteral("/b.jp2"),
                                                  testsupport::quarteredPicture(whole), false);
    frmMain& w = start();
    frmMainBrowse& browse = *w.browse();
    // The whole window on the screen.
    w.move(0, 0);
    w.resize(620, 480);
    QTest::qWait(100);
    QTreeView* folder = w.lvFolder;
    const QPoint at =
        folder->viewport()->mapToGlobal(folder->visualRect(w.lvFolderModel.index(1, 0)).center()) *
        kRatio;
    ASSERT_TRUE(testsupport::xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                      QString::number(at.y()), QStringLiteral("click"),
                                      QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browse.fncPreviewSettled() && browse.fncShownFile() == photo; }, 10000))
        << browse.fncShownFile().toStdString() << " at " << at.x() << ", " << at.y();

    // The reduced picture fills the pane's screen pixels, and no smaller level would.
    EXPECT_TRUE(browse.fncShowsReduced());
    const QImage first = w.ibMainBox.image();
    const QSize fitted = PreviewLoader::fncFittedSize(whole, w.PicViewImage->size() * kRatio);
    EXPECT_LT(first.width(), whole.width());
    EXPECT_GE(first.width(), fitted.width());
    EXPECT_GE(first.height(), fitted.height());
    EXPECT_TRUE(first.width() / 2 < fitted.width() || first.height() / 2 < fitted.height())
        << first.width() << " x " << first.height();
    EXPECT_EQ(testsupport::quartersWrong(first), QString());

    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}
