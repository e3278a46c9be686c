// The view side of the image box: geometry, overlay, mouse events and printing.
#include "ImageBoxView.h"

#include "ImageBox.h"
#include "ImageBoxTestSupport.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(ImageBoxGeometry, AutoZoomFitsAndZoomScales) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(1600, 1200)));
    box.setBoxSize(400, 400);
    struct Case {
        bool autoZoom;
        double zoom;
        int viewWidth, viewHeight;
        double reportedZoom;
    };
    const Case cases[] = {
        {true, 100, 400, 300, 25}, // fitted into the box, proportions kept
        {false, 100, 1600, 1200, 100},
        {false, 12.5, 200, 150, 12.5},
    };
    for (const Case& c : cases) {
        box.setAutoZoom(c.autoZoom);
        box.setZoom(c.zoom);
        EXPECT_EQ(box.ViewWidth(), c.viewWidth);
        EXPECT_EQ(box.ViewHeight(), c.viewHeight);
        EXPECT_DOUBLE_EQ(box.Zoom(), c.reportedZoom);
    }
    // A picture smaller than the box is shown at its own size.
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(100, 50)));
    box.setAutoZoom(true);
    EXPECT_EQ(box.ViewWidth(), 100);
    EXPECT_EQ(box.PixelColor(10, 20),
              modConvert::fncToOleColor(QColor(box.Picture().pixel(10, 20))));
    EXPECT_EQ(box.PixelColor(5000, -3),
              modConvert::fncToOleColor(QColor(box.Picture().pixel(99, 0))));
    box.ClearImage();
    EXPECT_EQ(box.ViewWidth(), 0);
    EXPECT_EQ(box.PixelColor(1, 1), 0u);
}

// The same figure drawn twice leaves the view as it was; the image never changes.
TEST(ImageBoxOverlay, DrawingAFigureTwiceRestoresTheView) {
    ImageBoxView view;
    view.resize(200, 150);
    ASSERT_TRUE(view.box()->setBitmapHandle(testsupport::makePhoto(200, 150)));
    const QImage image = view.box()->Picture();
    const QImage before = view.grab().toImage();

    view.box()->DrawMode = 1;
    view.box()->DrawRectangle(20, 20, 81, 61);
    view.box()->DrawMode = 0;
    view.box()->DrawRectangle(49, 49, 52, 52);
    const QImage drawn = view.grab().toImage();
    EXPECT_NE(drawn, before);
    // The outline inverts its edge only; the handle inverts its whole square.
    EXPECT_EQ(drawn.pixel(20, 40) & 0xFFFFFF, ~before.pixel(20, 40) & 0xFFFFFF);
    EXPECT_EQ(drawn.pixel(40, 40), before.pixel(40, 40));
    EXPECT_EQ(drawn.pixel(50, 50) & 0xFFFFFF, ~before.pixel(50, 50) & 0xFFFFFF);
    // A part repainted alone looks as it does in the whole view.
    const QRect part(15, 15, 40, 30);
    EXPECT_EQ(view.grab(part).toImage().convertToFormat(QImage::Format_RGB32),
              drawn.copy(part).convertToFormat(QImage::Format_RGB32));

    view.box()->DrawMode = 1;
    view.box()->DrawRectangle(20, 20, 81, 61);
    view.box()->DrawMode = 0;
    view.box()->DrawRectangle(49, 49, 52, 52);
    EXPECT_EQ(view.grab().toImage(), before);
    EXPECT_EQ(view.box()->Picture(), image);
}

TEST(ImageBoxViewEvents, MouseEventsComeInDisplayedPixels) {
    ImageBoxView view;
    view.resize(300, 300);
    ASSERT_TRUE(view.box()->setBitmapHandle(testsupport::makePhoto(600, 400)));
    view.box()->setAutoZoom(true); // shown at 300 x 200
    view.show();
    QSignalSpy down(&view, &ImageBoxView::MouseDown);
    QSignalSpy up(&view, &ImageBoxView::MouseUp);
    QSignalSpy doubleClick(&view, &ImageBoxView::DblClick);
    QTest::mousePress(&view, Qt::RightButton, Qt::ShiftModifier, QPoint(150, 100));
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(150, 100));
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_GE(down.count(), 1);
    EXPECT_EQ(down.first(), (QList<QVariant>{2, 1, 150, 100}));
    ASSERT_GE(up.count(), 1);
    EXPECT_EQ(up.first().at(0).toInt(), 2);
    EXPECT_EQ(doubleClick.count(), 1);

    // The box's own red-eye selection turns the dragged rectangle into image pixels.
    view.box()->BeginRedEyeSelect();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseMove(&view, QPoint(30, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_FALSE(view.box()->RectSelectActive());
    EXPECT_EQ(view.box()->RedEyeRegion, QRect(QPoint(20, 40), QPoint(61, 81)));
}

TEST(ImageBoxPrinting, PrintsOnePageToPdf) {
    QTemporaryDir dir;
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(800, 600)));
    box.PrintFileName = dir.filePath(QStringLiteral("print.pdf"));
    box.PrintOption141 = true; // fit to the page
    box.PrintOption140 = true;
    EXPECT_EQ(box.PrintImage(), 1) << box.LastError().description.toStdString();
    const QString info = imageboxtest::run(QStringLiteral("pdfinfo"), {box.PrintFileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();

    // A dialog the user cancels prints nothing and says so; the choices made in it stay.
    ImageBox::setPrintDialog([](QPrinter& printer) {
        printer.setCopyCount(3);
        return false;
    });
    box.PrintOption137 = true;
    box.PrintFileName = dir.filePath(QStringLiteral("cancelled.pdf"));
    EXPECT_EQ(box.PrintImage(), 0);
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::Cancelled));
    EXPECT_EQ(box.PrintOption138, 3);
    EXPECT_FALSE(QFile::exists(box.PrintFileName));
    ImageBox::setPrintDialog(nullptr);
}

// A photo whose file carries a wide-gamut profile is shown in the screen's colours, as ImageMagick
// converts the file to sRGB, converted off the window's thread while the box keeps the file's own
// numbers for what is saved; an edit of it is shown converted as well.
TEST(ImageBoxViewColours, AWideGamutPhotoIsShownInScreenColoursAndKeepsItsNumbers) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.jpg"));
    const QImage numbers = testsupport::colourQuadrants(128);
    QImage carrier = numbers;
    carrier.setColorSpace(QColorSpace::fromIccProfile(testsupport::proPhotoProfile(2)));
    ASSERT_TRUE(carrier.save(file, "JPEG", 95));
    const QImage reference = testsupport::imageMagickInSrgb(file);
    if (reference.isNull())
        GTEST_SKIP() << "ImageMagick is not installed";

    ImageBoxView view;
    view.resize(128, 128);
    ASSERT_TRUE(view.box()->LoadFile(file)) << view.box()->LastError().description.toStdString();
    const auto shownAfterConversion = [&view] {
        view.renderedView(); // the paint that asks for the picture in the screen's colours
        EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.convertingColours(); }));
        return view.renderedView();
    };
    const QImage shown = shownAfterConversion();
    for (const double x : {0.25, 0.75})
        for (const double y : {0.25, 0.75}) {
            EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(shown, x, y),
                                                testsupport::colourAt(reference, x, y), 3))
                << std::hex << testsupport::colourAt(shown, x, y) << " "
                << testsupport::colourAt(reference, x, y);
            EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(view.box()->image(), x, y),
                                                testsupport::colourAt(numbers, x, y), 3));
        }

    ASSERT_TRUE(view.box()->Flip(0));
    const QImage flipped = shownAfterConversion();
    EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(flipped, 0.75, 0.25),
                                        testsupport::colourAt(reference, 0.25, 0.25), 3));
}
