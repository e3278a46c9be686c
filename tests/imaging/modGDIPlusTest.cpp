// Scaled drawing: where the image lands on the canvas, the redraw of a picture, and the reduced
// JPEG decode that thumbnails take.
#include "modGDIPlus.h"

#include "ImagingFixtures.h"
#include "JpegDecompress.h"
#include "JpegScaledDecode.h"
#include "TestSupport.h"
#include "modVessaro.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using modGDIPlus::PictureType;
constexpr modConvert::OleColor kWhite = 0xFFFFFF;
constexpr modConvert::OleColor kBlack = 0x000000;

TEST(modGDIPlusTest, ScaledRectCentresTheImageAtTheLargestSizeThatFits) {
    struct Case {
        QSize image, canvas;
        bool keepAspect;
        QRect drawn;
    };
    const Case cases[] = {
        {{400, 100}, {120, 90}, true, {0, 30, 120, 30}},
        {{100, 400}, {120, 90}, true, {49, 0, 22, 90}}, // 22.5 wide, to the even 22
        {{1000, 500}, {120, 60}, true, {0, 0, 120, 60}},
        {{40, 30}, {120, 90}, true, {0, 0, 120, 90}},
        {{400, 100}, {120, 90}, false, {0, 0, 120, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
        EXPECT_EQ(modGDIPlus::fncScaledRect(c.image, c.canvas, c.keepAspect), c.drawn);
    }
}

TEST(modGDIPlusTest, ResizeRedrawsBitmapsAndIconsAndRefusesWhatItCannotDraw) {
    const QImage picture = fixtures::quadrants(100, 400);
    const QImage boxed = modGDIPlus::fncGdipResizePicture(picture, 100, 400, PictureType::Icon, 120,
                                                          90, LoadMode::Box, kBlack, true);
    ASSERT_EQ(boxed.size(), QSize(120, 90));
    EXPECT_EQ(boxed.pixel(48, 45), qRgb(0, 0, 0));
    EXPECT_EQ(boxed.pixel(71, 45), qRgb(0, 0, 0));
    EXPECT_TRUE(fixtures::showsQuadrants(boxed.copy(49, 0, 22, 90)));

    const QImage fitted = modGDIPlus::fncGdipResizePicture(
        picture, 100, 400, PictureType::Bitmap, 120, 90, LoadMode::FitInside, kWhite, true);
    EXPECT_EQ(fitted.size(), QSize(22, 90));

    const struct {
        PictureType type;
        LoadMode mode;
        int w, h;
    } refused[] = {
        {PictureType::Metafile, LoadMode::Box, 120, 90},
        {PictureType::EnhancedMetafile, LoadMode::Box, 120, 90},
        {static_cast<PictureType>(5), LoadMode::Box, 120, 90},
        {PictureType::Bitmap, LoadMode::FullSize, 120, 90},
        {PictureType::Bitmap, LoadMode::Box, 0, 90},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << int(r.type) << " mode " << int(r.mode));
        EXPECT_TRUE(modGDIPlus::fncGdipResizePicture(picture, 100, 400, r.type, r.w, r.h, r.mode,
                                                     kWhite, true)
                        .isNull());
    }
}

TEST(modGDIPlusTest, LoadLeavesTheSourceSizeAloneWhenNothingIsDecoded) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    fixtures::writeAll(text, "not an image");
    const QString png = fixtures::writePng(dir.filePath("q.png"), fixtures::quadrants(40, 30));
    int w = -7;
    int h = -7;
    EXPECT_TRUE(
        modGDIPlus::fncGdipLoadScaled(text, LoadMode::Box, 40, 40, kWhite, true, w, h).isNull());
    EXPECT_TRUE(
        modGDIPlus::fncGdipLoadScaled(png, LoadMode::Box, 0, 40, kWhite, true, w, h).isNull());
    EXPECT_TRUE(
        modGDIPlus::fncGdipLoadScaled(png, static_cast<LoadMode>(3), 40, 40, kWhite, true, w, h)
            .isNull());
    EXPECT_EQ(QSize(w, h), QSize(-7, -7));
}

TEST(ScaledJpegTest, PicksTheSmallestDctScaleThatCoversTheTarget) {
    struct Case {
        QSize source, target, scaled;
    };
    const Case cases[] = {
        {{4000, 3000}, {40, 30}, {500, 375}},      // 1/8
        {{4000, 3000}, {1000, 750}, {1000, 750}},  // 1/4
        {{4000, 3000}, {1001, 750}, {1500, 1125}}, // 3/8
        {{4001, 3001}, {40, 40}, {501, 376}},      // scaled sides round up
        {{40, 30}, {120, 90}, {40, 30}},           // never enlarged
        {{40, 30}, {70, 50}, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.width() << "x" << c.target.height());
        EXPECT_EQ(jpegscale::coveringScaledSize(c.source, c.target), c.scaled);
    }
}

TEST(ScaledJpegTest, AThumbnailFromTheReducedDecodeMatchesOneFromTheFullDecode) {
    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(1600, 1200, 7);
    const QString path = fixtures::writeJpeg(dir.filePath("photo.jpg"), photo, true);

    const QByteArray data = fixtures::readAll(path);
    EXPECT_EQ(jpegscale::imageSize(data), QSize(1600, 1200));
    EXPECT_EQ(jpegscale::decodeCovering(data, {40, 30}, 1 << 20).size(), QSize(200, 150));
    EXPECT_TRUE(jpegscale::decodeCovering(data, {40, 30}, 100).isNull());

    int w = 0;
    int h = 0;
    const QImage fast =
        modGDIPlus::fncGdipLoadScaled(path, LoadMode::Box, 40, 40, kWhite, true, w, h);
    EXPECT_EQ(QSize(w, h), QSize(1600, 1200));
    const QImage reference =
        modGDIPlus::fncScaleImage(QImage(path), LoadMode::Box, {40, 40}, kWhite, true);
    ASSERT_EQ(fast.size(), reference.size());
    long long difference = 0;
    for (int y = 0; y < fast.height(); ++y) {
        for (int x = 0; x < fast.width(); ++x) {
            const QRgb a = fast.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(double(difference) / (fast.width() * fast.height() * 3), 4.0)
        << fixtures::dumpName(fast, "fast") << " " << fixtures::dumpName(reference, "reference");
    // The white bands are exactly where the full-size geometry puts them.
    EXPECT_EQ(fast.pixel(20, 4), qRgb(255, 255, 255));
    EXPECT_EQ(fast.pixel(20, 35), qRgb(255, 255, 255));
}

} // namespace

// The decoder of a progressive JPEG holds every coefficient of the image, packed; a sequential
// one holds none worth counting. The count is a bound the real decode stays under, and below the
// unpacked arrays (100 x 60 in 4:2:0: luma 13 x 8 blocks, each chroma plane 7 x 4 blocks of 64
// two-byte coefficients) for a photo. A head cut before the frame header or no JPEG gives 0.
TEST(ScaledJpegTest, CoefficientBuffersAreCountedForProgressiveFilesOnly) {
    QTemporaryDir dir;
    for (const QSize size : {QSize(100, 60), QSize(1500, 1000)}) {
        SCOPED_TRACE(size.width());
        const QImage photo = testsupport::makePhoto(size.width(), size.height(), 3);
        const QByteArray progressive =
            fixtures::readAll(fixtures::writeJpeg(dir.filePath("p.jpg"), photo, true));
        const QByteArray sequential =
            fixtures::readAll(fixtures::writeJpeg(dir.filePath("s.jpg"), photo, false));
        const qint64 counted = jpegscale::coefficientBufferBytes(progressive, progressive.size());
        QImage decoded(size, QImage::Format_RGB32);
        jpegdecompress::Output output;
        output.pixels = decoded.bits();
        output.bytesPerLine = std::size_t(decoded.bytesPerLine());
        output.width = size.width();
        output.height = size.height();
        const jpegdecompress::Outcome outcome = jpegdecompress::decompress(progressive, output);
        ASSERT_EQ(outcome.status, jpegdecompress::Outcome::Status::Whole);
        EXPECT_GE(counted, qint64(outcome.peakCoefficientBytes));
        if (size.width() == 1500) {
            const qint64 unpacked = (188 * 125 + 2 * 94 * 63) * 128;
            EXPECT_LT(counted, unpacked);
        }
        EXPECT_EQ(jpegscale::coefficientBufferBytes(sequential, sequential.size()), 0);
        EXPECT_EQ(jpegscale::coefficientBufferBytes(progressive.left(20), progressive.size()), 0);
    }
    EXPECT_EQ(jpegscale::coefficientBufferBytes(QByteArray("GIF89a and more bytes"), 21), 0);
}

// A photo in the batch or the album costs its decode, its coefficients while a progressive file
// is decoded, and a second picture only when a task list edits it: an album without tasks that
// counted the copy it never makes would work on half the photos its memory allows.
TEST(ScaledJpegTest, APhotosCostCountsAnEditedCopyOnlyWhenTasksRun) {
    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(100, 60, 3);
    const QString sequential = fixtures::writeJpeg(dir.filePath("s.jpg"), photo, false);
    const QString progressive = fixtures::writeJpeg(dir.filePath("p.jpg"), photo, true);
    const qint64 decoded = 100 * 60 * 4;
    const qint64 coefficients = jpegscale::coefficientBufferBytes(fixtures::readAll(progressive),
                                                                  QFileInfo(progressive).size());
    ASSERT_GT(coefficients, 0);
    EXPECT_EQ(modVessaro::fncEstimatedPhotoCost(sequential, FirstRowFold(), false), decoded);
    EXPECT_EQ(modVessaro::fncEstimatedPhotoCost(sequential, FirstRowFold(), true), 2 * decoded);
    EXPECT_EQ(modVessaro::fncEstimatedPhotoCost(progressive, FirstRowFold(), false),
              decoded + coefficients);
    EXPECT_EQ(modVessaro::fncEstimatedPhotoCost(progressive, FirstRowFold(), true),
              std::max(2 * decoded, decoded + coefficients));
}
