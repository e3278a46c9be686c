// Pages of plain 8-bit RGB are read straight from the file's bytes: the pixels must be those the
// library gives, whatever the strips or the fill order, and a strip is never read past the end.
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "TiffCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// The file with the first strip's offset (a little-endian file's first directory, one strip)
// moved to `offset`.
QByteArray withStripAt(QByteArray file, quint32 offset) {
    const auto le = [&file](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(file[at + i]);
        return value;
    };
    const qsizetype directory = le(4, 4);
    for (quint32 entry = 0; entry < le(directory, 2); ++entry) {
        const qsizetype at = directory + 2 + entry * 12;
        if (le(at, 2) == TIFFTAG_STRIPOFFSETS && le(at + 4, 4) == 1)
            for (int i = 0; i < 4; ++i)
                file[at + 8 + i] = char(offset >> (8 * i));
    }
    return file;
}

TEST(TiffPageTest, PlainRgbPagesGiveTheStoredPixelsAndAStripPastTheEndFails) {
    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(61, 37, 3).convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char* name;
        int rowsPerStrip;
        bool lowBitFirst;
    };
    const Case cases[] = {
        {"one strip", 0, false},
        {"strips of 4 rows, the last one short", 4, false},
        {"bits stored last first: the library turns every byte", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file =
            fixtures::readAll(fixtures::writeTiff(dir.filePath(QStringLiteral("p.tif")), photo,
                                                  false, {}, {}, c.rowsPerStrip, c.lowBitFirst));
        const DecodedImage whole = tiffcodec::decodePage(file, 1);
        ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
        EXPECT_EQ(whole.image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(whole.image == photo);
    }
    // A strip that would reach past the file's end is not read there: the page fails.
    const QByteArray file =
        fixtures::readAll(fixtures::writeTiff(dir.filePath(QStringLiteral("p.tif")), photo, false));
    for (const quint32 offset : {quint32(file.size() - 100), quint32(0xFFFFFF00u)}) {
        const DecodedImage read = tiffcodec::decodePage(withStripAt(file, offset), 1);
        EXPECT_FALSE(read.ok()) << offset;
    }
}

// A TIFF of one row of 8-bit RGBA pixels, straight colours stored with their alpha as the file's
// extra sample says: unassociated as they are, associated multiplied by it.
QByteArray rgbaTiff(const QString& path, const std::vector<QRgb>& straight,
                    std::uint16_t alphaKind) {
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
        EXPECT_TRUE(tif);
        if (!tif)
            return {};
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(straight.size()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(1));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(4));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, std::uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, std::uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), &alphaKind);
        std::vector<std::uint8_t> row;
        for (const QRgb pixel : straight) {
            const QRgb stored = alphaKind == EXTRASAMPLE_ASSOCALPHA ? qPremultiply(pixel) : pixel;
            row.insert(row.end(), {std::uint8_t(qRed(stored)), std::uint8_t(qGreen(stored)),
                                   std::uint8_t(qBlue(stored)), std::uint8_t(qAlpha(stored))});
        }
        EXPECT_GE(TIFFWriteScanline(tif, row.data(), 0, 0), 0);
        TIFFClose(tif);
    }
    return fixtures::readAll(path);
}

// Colours stored apart from their alpha were multiplied by it twice (semi-transparent pixels came
// out dark), and colours stored multiplied by it were taken as apart from it.
TEST(TiffPageTest, AlphaPagesGiveTheColoursTheFileStoresWhetherMultipliedOrNot) {
    QTemporaryDir dir;
    const std::vector<QRgb> straight{qRgba(200, 100, 50, 128), qRgba(255, 255, 255, 200),
                                     qRgba(10, 240, 130, 255), qRgba(90, 180, 30, 160)};
    for (const std::uint16_t kind : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
        SCOPED_TRACE(kind);
        const DecodedImage read = tiffcodec::decodePage(
            rgbaTiff(dir.filePath(QStringLiteral("a.tif")), straight, kind), 1);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        const QImage image = read.image.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < int(straight.size()); ++x) {
            const QRgb got = image.pixel(x, 0);
            const QRgb want = straight[std::size_t(x)];
            EXPECT_EQ(qAlpha(got), qAlpha(want)) << x;
            EXPECT_NEAR(qRed(got), qRed(want), 1) << x;
            EXPECT_NEAR(qGreen(got), qGreen(want), 1) << x;
            EXPECT_NEAR(qBlue(got), qBlue(want), 1) << x;
        }
    }
}

// Subsampled YCbCr stored plainly lies in blocks: each holds its luma samples (2 x 2 here)
// followed by one Cb and one Cr, so a 24 x 16 page takes 576 bytes, not three a pixel. The page
// was refused as ending early. It reads as libtiff's own tiff2rgba reads it, whole blocks or not.
TEST(TiffPageTest, SubsampledYCbCrPagesReadAsLibtiffReadsThem) {
    QTemporaryDir dir;
    const struct {
        int width, height, across, down;
    } cases[] = {{24, 16, 2, 2}, {23, 15, 2, 2}, {24, 16, 4, 2}, {22, 16, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in blocks of "
                                        << c.across << " x " << c.down);
        const QByteArray blocks = fixtures::ycbcrBlocks(c.width, c.height, c.across, c.down);
        const QString path = fixtures::writeYCbCrTiff(dir.filePath(QStringLiteral("ycbcr.tif")),
                                                      c.width, c.height, c.across, c.down, blocks);
        const QImage expected = fixtures::readByLibtiff(path);
        ASSERT_EQ(expected.size(), QSize(c.width, c.height)) << "libtiff read nothing";

        // As the image box reads a TIFF for every road: the claim weighed, then the page decoded.
        const QByteArray bytes = fixtures::readAll(path);
        const imageclaim::Refusal refusal = imageclaim::refusal(bytes);
        EXPECT_FALSE(refusal.refused()) << refusal.why.toStdString();
        const DecodedImage read = tiffcodec::decodePage(bytes, 1);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        ASSERT_EQ(read.image.size(), expected.size());
        EXPECT_LE(fixtures::largestChannelDifference(read.image, expected), 1)
            << fixtures::dumpName(read.image, "ycbcr");
        // A strip a byte short of its blocks still ends early, as the check every road makes
        // before decoding finds.
        const QByteArray cut = fixtures::readAll(
            fixtures::writeYCbCrTiff(dir.filePath(QStringLiteral("cut.tif")), c.width, c.height,
                                     c.across, c.down, blocks.left(blocks.size() - 1)));
        EXPECT_TRUE(imageclaim::refusal(cut).why.contains(QLatin1String("ends early")));
    }
}

} // namespace

// Read in bands, a page changed by another program during the read and changed back before it is
// over is refused: the decoded rows would mix the two pages, and the file looks untouched after.
TEST(TiffPageTest, BandsOfAPageChangedAndChangedBackDuringTheReadAreRefused) {
    QTemporaryDir dir;
    // Three bands of strips of 8 rows; one pixel of the last band tells where its strip lies.
    QImage photo(8192, 96, QImage::Format_RGB32);
    photo.fill(qRgb(64, 64, 64));
    photo.setPixel(5, 80, qRgb(1, 2, 3));
    QByteArray file = fixtures::readAll(
        fixtures::writeTiff(dir.filePath(QStringLiteral("p.tif")), photo, false, {}, {}, 8));
    const qsizetype marked = file.indexOf(QByteArrayLiteral("\x01\x02\x03"));
    ASSERT_GT(marked, 0);
    char* const stored = file.data(); // written as another program's mapping would be
    const auto read = [&file](const std::function<void(int)>& afterBand) {
        int bands = 0;
        QString why;
        const bool ok = tiffcodec::decodeBands(
            filepieces::Reader(file), 1,
            [&](QImage band) {
                EXPECT_EQ(band.height(), 32);
                afterBand(++bands);
                return true;
            },
            &why);
        return std::make_pair(ok, why);
    };
    EXPECT_TRUE(read([](int) {}).first);
    const auto [ok, why] = read([&](int band) {
        if (band == 1)
            stored[marked] = 9; // before its strip is read
        else if (band == 3)
            stored[marked] = 1; // once it is
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(why.contains(QLatin1String("changed while it was read"))) << why.toStdString();
    EXPECT_EQ(file[marked], 1);
}

namespace {

// A page the library's reading does not handle was told as damaged, with no cause after the
// colon: it is of a kind that cannot be read, named by its own fields, not in the library's words.
TEST(TiffPageTest, APageOfAKindTheLibraryDoesNotHandleSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cmyk16.tif"));
    testsupport::runProgram(QStringLiteral("convert"),
                            {QStringLiteral("-size"), QStringLiteral("16x8"),
                             QStringLiteral("xc:red"), QStringLiteral("-colorspace"),
                             QStringLiteral("CMYK"), QStringLiteral("-depth"), QStringLiteral("16"),
                             QStringLiteral("-compress"), QStringLiteral("none"), path});
    const QByteArray file = fixtures::readAll(path);
    ASSERT_FALSE(file.isEmpty()) << "ImageMagick wrote nothing";
    const DecodedImage page = tiffcodec::decodePage(file, 1);
    EXPECT_FALSE(page.ok());
    EXPECT_TRUE(page.error.contains(QLatin1String("of a kind that cannot be read: CMYK in 4 "
                                                  "samples of 16 bits.")))
        << page.error.toStdString();
    EXPECT_FALSE(page.error.trimmed().endsWith(':')) << page.error.toStdString();
}

} // namespace
