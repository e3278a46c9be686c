// The FreeImage layer: format names, rescaling and depth conversion rules, and pictures to files
// and back.
#include "modFreeImage.h"

#include "ImageBox.h"
#include "ImagingFixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using modFreeImage::FISize;

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// A bitmap of the given depth; a palette of `colours` entries, grey or coloured.
Bitmap makeBitmap(int width, int height, int bpp, bool greyPalette = true) {
    Bitmap bitmap(FreeImage_Allocate(width, height, bpp));
    for (RGBQUAD& entry : modFreeImage::fncFIGetPalette(bitmap.get())) {
        const BYTE level = BYTE(&entry - FreeImage_GetPalette(bitmap.get()));
        entry = {level, level, BYTE(greyPalette ? level : 255 - level), 0};
    }
    return bitmap;
}

TEST(modFreeImageTest, ExtensionsOfAFormat) {
    EXPECT_EQ(modFreeImage::fncFIGetPrimaryExtension(FIF_JPEG), "jpg");
    EXPECT_EQ(modFreeImage::fncFIGetPrimaryExtension(FIF_BMP), "bmp");
    EXPECT_EQ(modFreeImage::fncFIGetExtensionList(FIF_JPEG), "jpg,jif,jpeg,jpe");
    EXPECT_EQ(modFreeImage::fncFIGetExtensionList(static_cast<FREE_IMAGE_FORMAT>(999)), "");

    const struct {
        const char* name;
        Qt::CaseSensitivity compare;
        bool valid;
    } cases[] = {
        {"photo.jpeg", Qt::CaseSensitive, true},  {"photo.JPG", Qt::CaseSensitive, false},
        {"photo.JPG", Qt::CaseInsensitive, true}, {"photo.jp", Qt::CaseSensitive, true},
        {"photo", Qt::CaseSensitive, false},      {"photo.png", Qt::CaseSensitive, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            modFreeImage::fncFIIsExtensionValid(FIF_JPEG, QString::fromLatin1(c.name), c.compare),
            c.valid);
    }
}

TEST(modFreeImageTest, RescaleTakesPixelsFactorsAndPercentages) {
    const struct {
        const char* name;
        FISize width, height;
        bool percent;
        QSize result;
    } cases[] = {
        {"width only", std::int32_t(100), {}, false, {100, 50}},
        {"height only", {}, std::int32_t(50), false, {100, 50}},
        {"factor", 0.5, {}, false, {500, 250}},
        {"fractional percentage", 50.0, {}, true, {500, 250}},
        {"whole number ignores the percent flag", std::int32_t(50), {}, true, {50, 25}},
        {"both sides", std::int32_t(30), std::int32_t(40), false, {30, 40}},
        {"neither side", {}, {}, false, {1000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap source = makeBitmap(1000, 500, 24);
        FIBITMAP* result =
            modFreeImage::fncFIRescale(source.get(), c.width, c.height, c.percent, false);
        EXPECT_EQ(QSize(int(FreeImage_GetWidth(result)), int(FreeImage_GetHeight(result))),
                  c.result);
        if (result != source.get())
            FreeImage_Unload(result);
    }
}

TEST(modFreeImageTest, DepthConversionFollowsTheTargetAndTheGreyscaleTest) {
    Bitmap colour24 = makeBitmap(32, 16, 24);
    EXPECT_EQ(modFreeImage::fncFIConvertColorDepth(colour24.get(), modFreeImage::kBits24, false),
              colour24.get());

    // A palette size above 256 is limited to 256.
    Bitmap quantized(modFreeImage::fncFIConvertColorDepth(colour24.get(), modFreeImage::kQuantize8,
                                                          false, 128, FID_FS, FIQ_WUQUANT, 300));
    ASSERT_TRUE(quantized);
    EXPECT_EQ(FreeImage_GetBPP(quantized.get()), 8u);

    // A reserve size beyond the reserve palette is cut to the palette handed in.
    const RGBQUAD reserve[2] = {{0, 0, 255, 0}, {0, 255, 0, 0}};
    Bitmap reserved(modFreeImage::fncFIConvertColorDepth(colour24.get(), modFreeImage::kQuantize8,
                                                         false, 128, FID_FS, FIQ_WUQUANT, 16,
                                                         reserve, 1000));
    ASSERT_TRUE(reserved);
    EXPECT_EQ(FreeImage_GetBPP(reserved.get()), 8u);

    Bitmap grey4 = makeBitmap(32, 16, 4, true);
    EXPECT_TRUE(modFreeImage::fncFIIsGreyscale(grey4.get()));
    EXPECT_EQ(modFreeImage::fncFIConvertColorDepth(grey4.get(), modFreeImage::kGreyscale4, false),
              grey4.get());

    Bitmap colour4 = makeBitmap(32, 16, 4, false);
    EXPECT_FALSE(modFreeImage::fncFIIsGreyscale(colour4.get()));
    Bitmap converted(
        modFreeImage::fncFIConvertColorDepth(colour4.get(), modFreeImage::kGreyscale4, false));
    ASSERT_NE(converted.get(), colour4.get());
    EXPECT_EQ(FreeImage_GetBPP(converted.get()), 4u);
    EXPECT_TRUE(modFreeImage::fncFIIsGreyscale(converted.get()));

    EXPECT_FALSE(modFreeImage::fncFIIsGreyscale(colour24.get()));
    EXPECT_EQ(modFreeImage::fncFIConvertColorDepth(nullptr, modFreeImage::kBits32, true), nullptr);
}

TEST(modFreeImageTest, PicturesSurviveTheTripToABitmapAndBack) {
    QImage picture = fixtures::quadrants(20, 10).convertToFormat(QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 40));
    Bitmap bitmap(modFreeImage::fncFIFromPicture(picture));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), 32u);
    const QImage back = modFreeImage::fncFIToPicture(bitmap.get(), false);
    EXPECT_EQ(back, picture);

    Bitmap opaque(modFreeImage::fncFIFromPicture(fixtures::quadrants(20, 10)));
    EXPECT_EQ(FreeImage_GetBPP(opaque.get()), 24u);
    EXPECT_TRUE(fixtures::showsQuadrants(modFreeImage::fncFIToPicture(opaque.get(), false), 0));
}

TEST(modFreeImageTest, SaveNamesTheFileByItsFormatAndLoadTypesItByName) {
    QTemporaryDir dir;
    const QImage picture = fixtures::quadrants(24, 12);

    int format = FIF_BMP;
    ASSERT_TRUE(modFreeImage::fncFISavePicture(picture, dir.filePath("out"), format, 0));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out.bmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    ASSERT_TRUE(modFreeImage::fncFISavePicture(picture, dir.filePath("kept.bmp"), format, 0));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("kept.bmp")));

    format = FIF_UNKNOWN;
    ASSERT_TRUE(modFreeImage::fncFISavePicture(picture, dir.filePath("named.png"), format, 0));
    EXPECT_EQ(format, FIF_PNG);
    int loadedFormat = FIF_UNKNOWN;
    EXPECT_TRUE(
        fixtures::showsQuadrants(modFreeImage::fncFILoadPicture(dir.filePath("named.png"), {}, {},
                                                                false, FILTER_BOX, loadedFormat),
                                 0));
    EXPECT_EQ(loadedFormat, FIF_PNG);

    // Loading with a size rescales on the way.
    const QImage half = modFreeImage::fncFILoadPicture(dir.filePath("named.png"), 0.5, {}, false,
                                                       FILTER_BOX, loadedFormat);
    EXPECT_EQ(half.size(), QSize(12, 6));

    format = FIF_UNKNOWN;
    EXPECT_FALSE(modFreeImage::fncFISavePicture(picture, dir.filePath("x.zzz"), format, 0));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.zzz")));

    ImagingError error{};
    format = FIF_BMP;
    EXPECT_FALSE(modFreeImage::fncFISavePicture(QImage(), dir.filePath("none.bmp"), format, 0, {},
                                                {}, false, FILTER_BOX, &error));
    EXPECT_EQ(error, ImagingError::ObjectNotSet);

    // A valid image under a name the library does not know is not read.
    QFile::copy(dir.filePath("named.png"), dir.filePath("named.zzz"));
    error = {};
    EXPECT_TRUE(modFreeImage::fncFILoadPicture(dir.filePath("named.zzz"), {}, {}, false, FILTER_BOX,
                                               loadedFormat, &error)
                    .isNull());
    EXPECT_EQ(loadedFormat, FIF_UNKNOWN);
    EXPECT_EQ(error, ImagingError::InvalidPicture);
}

TEST(modFreeImageTest, AnImageLargerThanThePictureLimitIsRefusedBeforeDecoding) {
    QTemporaryDir dir;
    // A PNG header claiming 100000 x 100000 pixels, with nothing behind it.
    QByteArray png =
        fixtures::readAll(fixtures::writePng(dir.filePath("s.png"), fixtures::quadrants(4, 4)));
    png[16] = 0;
    png[17] = 1;
    png[18] = char(0x86);
    png[19] = char(0xA0);
    png[20] = 0;
    png[21] = 1;
    png[22] = char(0x86);
    png[23] = char(0xA0);
    fixtures::writeAll(dir.filePath("huge.png"), png);
    int format = FIF_UNKNOWN;
    ImagingError error{};
    EXPECT_TRUE(modFreeImage::fncFILoadPicture(dir.filePath("huge.png"), {}, {}, false, FILTER_BOX,
                                               format, &error)
                    .isNull());
    EXPECT_EQ(error, ImagingError::InvalidPicture);
}

TEST(modFreeImageTest, BmpsWithEveryVersionOfTheInfoHeaderAreRead) {
    QTemporaryDir dir;
    for (const int header : {40, 52, 56, 108, 124}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(header) + (topDown ? " top-down" : " bottom-up"));
            const QString path = fixtures::writeBmp(dir.filePath(QStringLiteral("v.bmp")),
                                                    fixtures::quadrants(40, 30), topDown, header);
            ImageBox box;
            ASSERT_TRUE(box.LoadFile(path)) << box.LastError().description.toStdString();
            EXPECT_TRUE(fixtures::showsQuadrants(box.BitmapHandle()))
                << fixtures::dumpName(box.BitmapHandle(), "bmp-version");
        }
    }
}

} // namespace
