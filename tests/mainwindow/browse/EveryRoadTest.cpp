// A file read on every road a photo takes: the preview (its first picture and the whole one), the
// batch, and the image box's own reading, which also serves the watermark, the merge, the
// metadata edits and the interactive save. Each road gives the picture as the file stores it, or
// refuses the file at once with its cause in the program's words.
#include "BandedSave.h"
#include "BatchSource.h"
#include "ImageBox.h"
#include "ImageReaders.h"
#include "ImagingFixtures.h"
#include "JpegFixtures.h"
#include "PreviewLoader.h"
#include "QStringPrint.h"
#include "ReaderTable.h"
#include "RoadReadings.h"
#include "TestSupport.h"
#include "WebpDirect.h"
#include "modFreeImage.h"
#include "modKindrel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using roads::Reading;
using roads::readOnEveryRoad;

// The largest difference of any channel of the picture from the grey one.
int largestDifference(const QImage& picture, const QImage& grey) {
    int largest = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int g = qGray(grey.pixel(x, y));
            largest = std::max(
                {largest, std::abs(qRed(p) - g), std::abs(qGreen(p) - g), std::abs(qBlue(p) - g)});
        }
    return largest;
}

// What another program reads of the file, written as an 8-bit grey picture.
QImage readByOtherProgram(const QString& program, const QStringList& arguments,
                          const QString& output) {
    QFile::remove(output);
    testsupport::runProgram(program, arguments);
    return QImage(output).convertToFormat(QImage::Format_Grayscale8);
}

// Rows of `width` samples of `depth` bits, packed most significant first.
QByteArray packedRow(const std::vector<int>& samples, int depth) {
    QByteArray row((int(samples.size()) * depth + 7) / 8, '\0');
    for (std::size_t x = 0; x < samples.size(); ++x) {
        const std::size_t bit = x * std::size_t(depth);
        row[qsizetype(bit / 8)] =
            char(quint8(row[qsizetype(bit / 8)]) | samples[x] << (8 - depth - int(bit % 8)));
    }
    return row;
}

long peakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a decoder may take of a picture of `bytes` that it reserved and never wrote: nothing of its
// own, but the address sanitizer marks every freed byte in a shadow of its own, a byte for eight,
// for both the picture and the lossless decoder's own copy of it.
long untouchedCostKilobytes(qint64 bytes) {
#if defined(__SANITIZE_ADDRESS__)
    return long(2 * bytes / 8 / 1024);
#else
    Q_UNUSED(bytes);
    return 0;
#endif
}

} // namespace

// A 16-bit grey picture whose brightest sample lies well below the format's brightest was stretched
// to the whole range by the general decoder's conversion: a sample of 23389 (91 of 255) came out
// 123 in the batch and the box. Every road keeps what the file stores, as ImageMagick reads it.
TEST(EveryRoad, SixteenBitGreyIsReadAsStored) {
    QTemporaryDir dir;
    QImage deep(96, 64, QImage::Format_Grayscale16);
    QByteArray pgm = "P5\n96 64\n65535\n";
    for (int y = 0; y < deep.height(); ++y) {
        auto* row = reinterpret_cast<quint16*>(deep.scanLine(y));
        for (int x = 0; x < deep.width(); ++x) {
            row[x] = quint16(23389 + 150 * x + 100 * y);
            pgm += char(row[x] >> 8);
            pgm += char(row[x] & 0xFF);
        }
    }
    const QString png = dir.filePath(QStringLiteral("deep.png"));
    ASSERT_TRUE(deep.save(png, "PNG"));
    const QString netpbm = dir.filePath(QStringLiteral("deep.pgm"));
    fixtures::writeAll(netpbm, pgm);
    for (const QString& path : {png, netpbm}) {
        SCOPED_TRACE(path.toStdString());
        const QString expectedPath = dir.filePath(QStringLiteral("expected.pgm"));
        const QImage expected = readByOtherProgram(
            QStringLiteral("convert"),
            {path, QStringLiteral("-depth"), QStringLiteral("8"), expectedPath}, expectedPath);
        ASSERT_EQ(expected.size(), deep.size()) << "ImageMagick read nothing";
        for (const Reading& reading : readOnEveryRoad(path)) {
            SCOPED_TRACE(reading.road);
            ASSERT_EQ(reading.picture.size(), deep.size()) << reading.why.toStdString();
            EXPECT_LE(largestDifference(reading.picture, expected), 1)
                << fixtures::dumpName(reading.picture, "sixteen-bit-grey");
        }
    }
}

// A grey PNG of 1, 2 or 4 bits may name one grey transparent: the general decoder marked the
// value in its 8-bit expansion's table at the stored value, so any grey but black stayed opaque.
// A road that keeps alpha keeps libvips' alpha; the preview's, which lays the picture on its back
// colour (white), shows what libvips lays on white.
TEST(EveryRoad, ATransparentGreyInALowBitGreyPngIsItsAlpha) {
    QTemporaryDir dir;
    const struct {
        int depth;
        int transparent;
    } cases[] = {{1, 1}, {2, 3}, {2, 1}, {4, 15}, {4, 6}};
    constexpr int width = 20, height = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, grey " << c.transparent);
        QList<QByteArray> rows;
        for (int y = 0; y < height; ++y) {
            std::vector<int> samples(width);
            for (int x = 0; x < width; ++x)
                samples[std::size_t(x)] = (x + y) % (1 << c.depth);
            rows += packedRow(samples, c.depth);
        }
        QByteArray transparent(2, '\0');
        qToBigEndian<quint16>(quint16(c.transparent), transparent.data());
        const QString path = dir.filePath(QStringLiteral("grey.png"));
        fixtures::writeAll(path, fixtures::pngFile(width, height, c.depth, 0, rows,
                                                   fixtures::pngChunk("tRNS", transparent)));
        const QString alphaPath = dir.filePath(QStringLiteral("alpha.png"));
        const QImage alpha = readByOtherProgram(
            QStringLiteral("vips"),
            {QStringLiteral("extract_band"), path, alphaPath, QStringLiteral("1")}, alphaPath);
        ASSERT_EQ(alpha.size(), QSize(width, height)) << "libvips gave no alpha";
        const QString onWhitePath = dir.filePath(QStringLiteral("white.png"));
        const QImage onWhite =
            readByOtherProgram(QStringLiteral("vips"),
                               {QStringLiteral("flatten"), path, onWhitePath,
                                QStringLiteral("--background"), QStringLiteral("255")},
                               onWhitePath);
        ASSERT_EQ(onWhite.size(), QSize(width, height)) << "libvips laid nothing on white";
        for (const Reading& reading : readOnEveryRoad(path)) {
            SCOPED_TRACE(reading.road);
            ASSERT_EQ(reading.picture.size(), alpha.size()) << reading.why.toStdString();
            const bool keepsAlpha = reading.picture.hasAlphaChannel();
            const QImage straight = reading.picture.convertToFormat(QImage::Format_ARGB32);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += keepsAlpha ? qAlpha(straight.pixel(x, y)) != qGray(alpha.pixel(x, y))
                                        : qGray(straight.pixel(x, y)) != qGray(onWhite.pixel(x, y));
            EXPECT_EQ(wrong, 0) << fixtures::dumpName(reading.picture, "grey-transparent");
        }
    }
}

// An uncompressed YCbCr TIFF subsampled 2 x 2 (24 x 16 pixels in 576 bytes) was refused on every
// road as ending early, its strip weighed at three bytes a pixel. Every road reads it as libtiff
// does.
TEST(EveryRoad, ASubsampledYCbCrTiffReadsAsLibtiffReadsIt) {
    QTemporaryDir dir;
    const QString path = fixtures::writeYCbCrTiff(dir.filePath(QStringLiteral("ycbcr.tif")), 24, 16,
                                                  2, 2, fixtures::ycbcrBlocks(24, 16, 2, 2));
    const QImage expected = fixtures::readByLibtiff(path);
    ASSERT_EQ(expected.size(), QSize(24, 16)) << "libtiff read nothing";
    for (const Reading& reading : readOnEveryRoad(path)) {
        SCOPED_TRACE(reading.road);
        ASSERT_EQ(reading.picture.size(), expected.size()) << reading.why.toStdString();
        EXPECT_LE(fixtures::largestChannelDifference(reading.picture, expected), 1)
            << fixtures::dumpName(reading.picture, "ycbcr");
    }
}

// A damaged PNG, WebP or JPEG 2000 was told on the batch's and the preview's roads only as
// "damaged or of a kind that cannot be read", and on the box's in the libraries' own words ("Failed
// to decode image!", text over two lines). Every road names the cause in the program's words. The
// PNG is larger than the preview's pane, so that its first picture, shrunk as it is read, meets
// the damage too (and must leave nothing behind when the decoder jumps out of it).
TEST(EveryRoad, ADamagedFileIsToldByItsCause) {
    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(900, 700, 5);
    QList<QByteArray> rows;
    for (int y = 0; y < photo.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb p = photo.pixel(x, y);
            row += char(qRed(p));
            row += char(qGreen(p));
            row += char(qBlue(p));
        }
        rows += row;
    }
    const QByteArray png = fixtures::pngFile(photo.width(), photo.height(), 8, 2, rows);
    const qsizetype idat = png.indexOf("IDAT") - 4;
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + idat);
    QByteArray headerChecksum = png;
    headerChecksum[29] = char(headerChecksum[29] ^ 1);
    QByteArray dataChecksum = png;
    dataChecksum[idat + 8 + length] = char(dataChecksum[idat + 8 + length] ^ 1);
    QByteArray deflated = png.mid(idat + 8, length);
    deflated[1] = char(deflated[1] ^ 1); // the zlib header's check fails
    const QByteArray corrupt =
        png.left(idat) + fixtures::pngChunk("IDAT", deflated) + png.mid(idat + 12 + length);

    const QString source = fixtures::writePng(dir.filePath(QStringLiteral("source.png")),
                                              testsupport::makePhoto(64, 48, 6));
    const auto webp = [&](const QStringList& options) {
        const QString out = dir.filePath(QStringLiteral("made.webp"));
        testsupport::runProgram(QStringLiteral("convert"),
                                QStringList{source} + options + QStringList{out});
        return fixtures::readAll(out);
    };
    const QByteArray lossy = webp({QStringLiteral("-quality"), QStringLiteral("80")});
    QByteArray lossless = webp({QStringLiteral("-define"), QStringLiteral("webp:lossless=true")});
    for (qsizetype i = 40; i < lossless.size(); i += 5)
        lossless[i] = char(lossless[i] ^ 0x5A);
    const QByteArray jp2 = fixtures::readAll(fixtures::writeJpeg2000(
        dir.filePath(QStringLiteral("made.jp2")), testsupport::makePhoto(64, 48, 7), false));
    const QByteArray j2k = fixtures::readAll(fixtures::writeJpeg2000(
        dir.filePath(QStringLiteral("made.j2k")), testsupport::makePhoto(64, 48, 7), true));
    QByteArray badStyle = j2k; // a coding style that does not exist
    badStyle[j2k.indexOf(QByteArray("\xFF\x52", 2)) + 4] = '\x7F';
    QByteArray badData = j2k; // coded data all markers, up to the end marker
    for (qsizetype i = j2k.indexOf(QByteArray("\xFF\x93", 2)) + 2; i < j2k.size() - 2; i += 2)
        badData[i] = '\xFF';

    const struct {
        const char* name;
        QByteArray bytes;
        QString cause;
    } cases[] = {
        {"header-checksum.png", headerChecksum, QStringLiteral("its header fails its checksum")},
        {"data-checksum.png", dataChecksum, QStringLiteral("its pixel data fails its checksum")},
        {"corrupt.png", corrupt, QStringLiteral("its compressed pixel data is corrupt")},
        {"few-rows.png", fixtures::pngFile(photo.width(), photo.height(), 8, 2, rows.mid(0, 350)),
         QStringLiteral("its pixel data ends before its last row")},
        {"cut.webp", lossy.left(lossy.size() / 2), QStringLiteral("its data ends early")},
        {"changed.webp", lossless, QStringLiteral("its data is corrupt")},
        {"cut.jp2", jp2.left(jp2.size() / 2), QStringLiteral("its data ends early")},
        {"style.j2k", badStyle, QStringLiteral("its header cannot be read")},
        {"data.j2k", badData, QStringLiteral("its coded picture data cannot be decoded")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        fixtures::writeAll(path, c.bytes);
        for (const Reading& reading : readOnEveryRoad(path)) {
            SCOPED_TRACE(reading.road);
            EXPECT_TRUE(reading.picture.isNull());
            EXPECT_TRUE(reading.why.contains(c.cause)) << reading.why.toStdString();
            EXPECT_FALSE(reading.why.contains(QLatin1Char('\n')));
        }
    }
}

// A small file whose header claims a huge picture made the image box's own reading (the
// watermark's among others) decode a WBMP of 20000 x 20000 for seconds into gigabytes, and every
// road take a WebP's gigabyte before finding the damage. Each road refuses them at once with the
// reason; a lossy picture is weighed by its bytes, a lossless one (which may code a flat picture of
// any size in a few bytes) costs only what its decoder wrote before it stopped. A JPEG whose frame
// header lies behind bytes the decoder passes over (a stray byte where a marker belongs, a scan
// before any frame) went unweighed, and the decoder filled gigabytes before it met the damage.
TEST(EveryRoad, TinyFilesClaimingHugePicturesAreRefusedAtOnce) {
    QTemporaryDir dir;
    // A small progressive JPEG whose frame header claims 49157 x 27397, behind a stray byte in
    // place of the first segment's 0xFF; and the same with a scan of a few bytes first.
    QByteArray stray = fixtures::readAll(fixtures::writeJpeg(
        dir.filePath(QStringLiteral("made.jpg")), fixtures::quadrants(16, 16), true));
    const qsizetype sof = stray.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_EQ(quint8(stray[2]), 0xFF);
    ASSERT_GT(sof, 2);
    stray[2] = '\x07';
    qToBigEndian<quint16>(27397, stray.data() + sof + 5);
    qToBigEndian<quint16>(49157, stray.data() + sof + 7);
    QByteArray scanFirst = stray;
    scanFirst[2] = '\xFF';
    scanFirst.insert(2, QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\xFF\x00\x34", 14));
    const auto webp = [&dir](const QStringList& options) {
        const QString out = dir.filePath(QStringLiteral("made.webp"));
        QFile::remove(out);
        testsupport::runProgram(QStringLiteral("convert"),
                                options + QStringList{QStringLiteral("-size"),
                                                      QStringLiteral("64x48"),
                                                      QStringLiteral("plasma:fractal"), out});
        return fixtures::readAll(out);
    };
    QByteArray lossy = webp({QStringLiteral("-seed"), QStringLiteral("3"),
                             QStringLiteral("-quality"), QStringLiteral("90")});
    const qsizetype frame = lossy.indexOf(QByteArray("\x9d\x01\x2a", 3));
    ASSERT_GT(frame, 0);
    qToLittleEndian<quint16>(0x3FFF, lossy.data() + frame + 3);
    qToLittleEndian<quint16>(0x3FFF, lossy.data() + frame + 5);
    QByteArray lossless = webp({QStringLiteral("-seed"), QStringLiteral("3"),
                                QStringLiteral("-define"), QStringLiteral("webp:lossless=true")});
    const qsizetype bits = lossless.indexOf("VP8L") + 9;
    ASSERT_GT(bits, 9);
    const quint32 sides = 16382 | 16382 << 14; // each side less one, in 14 bits
    qToLittleEndian<quint32>(
        (qFromLittleEndian<quint32>(lossless.constData() + bits) & ~((quint32(1) << 28) - 1)) |
            sides,
        lossless.data() + bits);
    // A WBMP: type 0, a fixed header byte, then the sides in 7-bit groups, then rows of bits.
    const QByteArray wbmpHeader("\x00\x00\x81\x9C\x20\x81\x9C\x20", 8);
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"tiny.wbmp", wbmpHeader + QByteArray(10, '\0'), QStringLiteral("its data ends early")},
        {"cut.wbmp", QByteArray("\x00\x00\x40\x30", 4) + QByteArray(196, '\x55'),
         QStringLiteral("its data ends early")},
        {"lossy.webp", lossy, QStringLiteral("cannot hold a 16383 x 16383 image")},
        {"lossless.webp", lossless, QStringLiteral("damaged")},
        {"stray-byte.jpg", stray, QStringLiteral("49157 x 27397")},
        {"scan-first.jpg", scanFirst, QStringLiteral("49157 x 27397")},
    };
    // The decoder helper, started once: its start is no part of a refusal.
    const QString good =
        fixtures::writePng(dir.filePath(QStringLiteral("good.png")), fixtures::quadrants(64, 48));
    ASSERT_FALSE(readOnEveryRoad(good).back().picture.isNull());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        fixtures::writeAll(path, c.bytes);
        const qint64 processorBefore = testsupport::processorMilliseconds();
        const long peakBefore = peakResidentKilobytes();
        const std::vector<Reading> readings = readOnEveryRoad(path);
        // The folder view's and the basket's thumbnails.
        int width = -1, height = -1;
        EXPECT_TRUE(
            modKindrel::LoadPic(path, LoadMode::Box, 96, 96, 0xFFFFFF, width, height).isNull());
        // Refused before any decoding: a decoder filling the claimed picture takes seconds.
        EXPECT_LT(testsupport::processorMilliseconds() - processorBefore,
                  qint64(readings.size() + 1) * 500);
        if (path.endsWith(QLatin1String(".jpg"))) {
            EXPECT_LT(peakResidentKilobytes() - peakBefore, 50 * 1024);
        }
        for (const Reading& reading : readings) {
            SCOPED_TRACE(reading.road);
            EXPECT_TRUE(reading.picture.isNull());
            EXPECT_TRUE(reading.why.contains(c.reason)) << reading.why.toStdString();
        }
        // What the decoder helper runs, here where its memory can be seen.
        if (path.endsWith(QLatin1String(".webp"))) {
            const long before = peakResidentKilobytes();
            const std::optional<DecodedImage> read = webpdirect::decode(c.bytes);
            ASSERT_TRUE(read.has_value());
            EXPECT_FALSE(read->ok());
            EXPECT_LT(peakResidentKilobytes() - before,
                      100 * 1024 + untouchedCostKilobytes(qint64(16383) * 16383 * 4));
        }
    }
    // Flat pictures, which code in the fewest bytes of all, still read: of 2048 x 2048 pixels, a
    // lossless one in a few hundred bytes, a lossy one in a few kilobytes.
    for (const char* lossless : {"true", "false"}) {
        SCOPED_TRACE(lossless);
        const QString flat = dir.filePath(QStringLiteral("flat.webp"));
        testsupport::runProgram(QStringLiteral("convert"),
                                {QStringLiteral("-size"), QStringLiteral("2048x2048"),
                                 QStringLiteral("xc:#5080a0"), QStringLiteral("-define"),
                                 QStringLiteral("webp:lossless=") + QLatin1String(lossless),
                                 QStringLiteral("-quality"), QStringLiteral("10"), flat});
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(flat)) << box.LastError().description.toStdString();
        EXPECT_EQ(box.image().size(), QSize(2048, 2048));
        const QRgb centre = box.image().pixel(1024, 1024);
        EXPECT_NEAR(qRed(centre), 0x50, 3);
        EXPECT_NEAR(qBlue(centre), 0xa0, 3);
    }
}

// Where a WebP (its EXIF chunk) or a PNG (the text of a raw EXIF profile, as a common converter
// writes it) says a photo is turned, every road shows it upright: the folder view's thumbnail, the
// preview, the batch (which the album's pictures take too) and the image box of the edit view.
TEST(EveryRoad, WebpAndPngTextOrientationIsTurnedOnEveryRoad) {
    using testsupport::PngExif;
    const QImage upright = testsupport::quarteredPicture(QSize(96, 64));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"camera.webp", testsupport::orientedWebp(upright, 6)},
        {"converted.png", testsupport::orientedPng(upright, 3, PngExif::CompressedText)},
        {"plain.png", testsupport::orientedPng(upright, 8, PngExif::PlainText)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        fixtures::writeAll(path, c.bytes);
        int width = 0;
        int height = 0;
        QString why;
        const QImage thumbnail =
            modKindrel::LoadPic(path, LoadMode::FitInside, 80, 80, 0xFFFFFF, width, height, &why);
        EXPECT_EQ(testsupport::quartersWrong(thumbnail), QString())
            << "thumbnail: " << why.toStdString();
        for (const Reading& reading : readOnEveryRoad(path)) {
            SCOPED_TRACE(reading.road);
            EXPECT_EQ(testsupport::quartersWrong(reading.picture), QString())
                << reading.why.toStdString();
        }
    }
}

// A PNG of a few kilobytes whose raw EXIF profile inflates to 256 MiB (a bomb of zeros) cost its
// whole inflated size, and some more, on every road before the size was weighed. The text is read
// up to its bound and refused; the picture still reads, and the metadata panel's reading of the
// file costs no more.
TEST(EveryRoad, RawProfileBombIsReadOnlyToItsBound) {
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 1), Z_OK);
    QByteArray deflated;
    const QByteArray zeros(1 << 20, '0');
    char out[1 << 16];
    for (int megabyte = 0; megabyte <= 256; ++megabyte) {
        const QByteArray in = megabyte == 0 ? QByteArray("\nexif\n 1000000\n") : zeros;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        stream.avail_in = uInt(in.size());
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            status = deflate(&stream, megabyte == 256 ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || (megabyte == 256 && status != Z_STREAM_END));
    }
    deflateEnd(&stream);
    const QByteArray png = testsupport::withPngChunk(
        testsupport::orientedPng(testsupport::quarteredPicture(QSize(64, 48)), 1,
                                 testsupport::PngExif::ExifChunk),
        "zTXt", QByteArray("Raw profile type exif\0\0", 23) + deflated);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.png"));
    fixtures::writeAll(path, png);

    const long before = peakResidentKilobytes();
    for (const Reading& reading : readOnEveryRoad(path)) {
        SCOPED_TRACE(reading.road);
        EXPECT_EQ(testsupport::quartersWrong(reading.picture), QString())
            << reading.why.toStdString();
    }
    ImageBox panel;
    EXPECT_TRUE(panel.ReadMetadata(path));
    EXPECT_EQ(panel.ExifValueByName(QStringLiteral("Make")), QStringLiteral("Canon"));
    EXPECT_LT(peakResidentKilobytes() - before, 100 * 1024);
}

namespace {

// A small picture of sixteen colours, distinct in every row and column.
int colourIndex(int x, int y) {
    return (x * 5 + y * 3) % 16;
}

QRgb egaColour(int index) {
    return qRgb((index & 4 ? 170 : 0) + (index & 8 ? 85 : 0),
                (index & 2 ? 170 : 0) + (index & 8 ? 85 : 0),
                (index & 1 ? 170 : 0) + (index & 8 ? 85 : 0));
}

// A PCX of `bits` bits in `planes` planes, rows run-length coded, the header's sixteen colours.
QByteArray pcxFile(int width, int height, int bits, int planes) {
    QByteArray file(128, '\0');
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 1;
    file[3] = char(bits);
    qToLittleEndian<quint16>(quint16(width - 1), file.data() + 8);
    qToLittleEndian<quint16>(quint16(height - 1), file.data() + 10);
    for (int i = 0; i < 16; ++i) {
        file[16 + 3 * i] = char(qRed(egaColour(i)));
        file[17 + 3 * i] = char(qGreen(egaColour(i)));
        file[18 + 3 * i] = char(qBlue(egaColour(i)));
    }
    file[65] = char(planes);
    const int bytesPerLine = ((width * bits + 7) / 8 + 1) / 2 * 2;
    qToLittleEndian<quint16>(quint16(bytesPerLine), file.data() + 66);
    file[68] = 1;
    const int levels = 1 << (bits * planes);
    for (int y = 0; y < height; ++y) {
        QByteArray line(bytesPerLine * planes, '\0');
        for (int x = 0; x < width; ++x) {
            const int index = colourIndex(x, y) % levels;
            if (planes == 1) {
                const int bit = x * bits;
                line[bit / 8] = char(quint8(line[bit / 8]) | index << (8 - bits - bit % 8));
            } else {
                for (int p = 0; p < planes; ++p)
                    if (index >> p & 1)
                        line[p * bytesPerLine + x / 8] =
                            char(quint8(line[p * bytesPerLine + x / 8]) | 0x80 >> (x % 8));
            }
        }
        for (const char byte : line) {
            if ((quint8(byte) & 0xC0) == 0xC0)
                file += char(0xC1);
            file += byte;
        }
    }
    return file;
}

// A TGA of grey and alpha, raw or run-length coded (every other packet a run), from the top or
// the bottom row.
QByteArray greyAlphaTga(int width, int height, bool runLength, bool topLeft) {
    QByteArray file(18, '\0');
    file[2] = char(runLength ? 11 : 3);
    qToLittleEndian<quint16>(quint16(width), file.data() + 12);
    qToLittleEndian<quint16>(quint16(height), file.data() + 14);
    file[16] = 16;
    file[17] = char(8 | (topLeft ? 0x20 : 0));
    const auto pixel = [&](int x, int stored) {
        const int y = topLeft ? stored : height - 1 - stored;
        return QByteArray(1, char(20 * x + 10 * y)) + char(x == 0 ? 0 : 255 - 30 * y);
    };
    for (int stored = 0; stored < height; ++stored) {
        if (!runLength) {
            for (int x = 0; x < width; ++x)
                file += pixel(x, stored);
            continue;
        }
        // The row's first two pixels as they are, then a run of its third.
        file += char(1);
        file += pixel(0, stored) + pixel(1, stored);
        file += char(0x80 | (width - 3));
        file += pixel(2, stored);
    }
    return file;
}

// A colour-mapped TGA: a map of sixteen colours in entries of `entryBits` bits, the first of them
// standing for index `first`, and one index a pixel, raw or in runs (every other packet a run of
// three), from the top or the bottom row.
QByteArray mappedTga(int width, int height, int entryBits, int first, bool runLength,
                     bool topLeft) {
    QByteArray file(18, '\0');
    file[1] = 1;
    file[2] = char(runLength ? 9 : 1);
    qToLittleEndian<quint16>(quint16(first), file.data() + 3);
    qToLittleEndian<quint16>(16, file.data() + 5);
    file[7] = char(entryBits);
    qToLittleEndian<quint16>(quint16(width), file.data() + 12);
    qToLittleEndian<quint16>(quint16(height), file.data() + 14);
    file[16] = 8;
    file[17] = char(topLeft ? 0x20 : 0);
    for (int i = 0; i < 16; ++i) {
        // Colours a five-bit channel holds exactly and ones it must round.
        const int r = (i * 37) % 256, g = (i * 91 + 40) % 256, b = (255 - i * 13) % 256;
        if (entryBits == 24) {
            file += char(b);
            file += char(g);
            file += char(r);
        } else {
            const quint16 v = quint16((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
            file += char(v & 0xFF);
            file += char(v >> 8);
        }
    }
    for (int stored = 0; stored < height; ++stored) {
        const int y = topLeft ? stored : height - 1 - stored;
        if (!runLength) {
            for (int x = 0; x < width; ++x)
                file += char(first + colourIndex(x, y));
            continue;
        }
        file += char(0x80 | 2); // the first pixel three times
        file += char(first + colourIndex(0, y));
        file += char(width - 4);
        for (int x = 3; x < width; ++x)
            file += char(first + colourIndex(x, y));
    }
    return file;
}

QByteArray pfmFile(int width, int height) {
    QByteArray file = QStringLiteral("PF\n%1 %2\n-1.0\n").arg(width).arg(height).toLatin1();
    for (int stored = 0; stored < height; ++stored)
        for (int x = 0; x < width; ++x)
            for (const float v : {float(x) / width, float(stored) / height, 0.5f})
                file += QByteArray(reinterpret_cast<const char*>(&v), 4);
    return file;
}

} // namespace

// Files of kinds the general decoder refused or misread: an ASCII bitmap ("Parsing error"), a
// raw PPM named .pnm ("damaged"), a PFM (turned upside down), CGA and EGA PCX pictures ("Invalid
// magic number", "DIB allocation failed", a 1-bit picture in 2 planes among them), TGA pictures
// of grey with alpha (refused with no cause), and colour-mapped TGA pictures (15-bit entries
// saved as grey indices, a map whose first entry is not index 0 in the wrong colours). Every road
// reads them as ImageMagick does.
TEST(EveryRoad, SimpleFormatsOtherProgramsReadAreReadAsImageMagickReadsThem) {
    QTemporaryDir dir;
    QByteArray ppm = "P6\n6 4\n255\n";
    for (int i = 0; i < 6 * 4; ++i)
        ppm += QByteArray(1, char(i * 10)) + char(255 - i * 10) + char(i * 3);
    // ImageMagick 6 takes these for 16-bit colour: they are compared with the pixels written.
    const auto greyAlpha = [](bool runLength) {
        QImage image(6, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const int from = runLength ? std::min(x, 2) : x;
                image.setPixel(x, y,
                               qRgba(20 * from + 10 * y, 20 * from + 10 * y, 20 * from + 10 * y,
                                     from == 0 ? 0 : 255 - 30 * y));
            }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        QImage written; // null: as ImageMagick reads the file
    };
    const Case cases[] = {
        {"ASCII bitmap, digits run together", "ascii.pbm",
         "P1\n# a comment\n7 3\n0101010\n1 1 0 0 1 1 0\n0000001\n"},
        {"ASCII grey, maxval 1000", "ascii.pgm", "P2\n3 2\n1000\n0 500 1000\n250 750 999\n"},
        {"raw PPM named .pnm", "raw.pnm", ppm},
        {"PFM", "float.pfm", pfmFile(6, 4)},
        {"PCX, 2 bits", "cga.pcx", pcxFile(13, 5, 2, 1)},
        {"PCX, 4 bits", "four.pcx", pcxFile(13, 5, 4, 1)},
        {"PCX, 1 bit in 3 planes", "three.pcx", pcxFile(13, 5, 1, 3)},
        {"PCX, 1 bit in 4 planes", "ega.pcx", pcxFile(13, 5, 1, 4)},
        {"PCX, 1 bit in 2 planes", "cga2.pcx", pcxFile(13, 5, 1, 2)},
        {"TGA colour-mapped, 15-bit entries", "b5.tga", mappedTga(7, 5, 15, 0, false, false)},
        {"TGA colour-mapped, 16-bit entries from index 3", "offset.tga",
         mappedTga(7, 5, 16, 3, false, true)},
        {"TGA colour-mapped, 24-bit entries in runs", "runs.tga",
         mappedTga(7, 5, 24, 0, true, false)},
        {"TGA grey and alpha, raw, bottom-left", "raw.tga", greyAlphaTga(6, 4, false, false),
         greyAlpha(false)},
        {"TGA grey and alpha, run-length, top-left", "rle.tga", greyAlphaTga(6, 4, true, true),
         greyAlpha(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.file));
        fixtures::writeAll(path, c.bytes);
        const QString expectedPath = dir.filePath(QStringLiteral("expected.png"));
        QFile::remove(expectedPath);
        // A TGA stored from the bottom row up is only marked so by ImageMagick: it is turned
        // upright as shown.
        testsupport::runProgram(QStringLiteral("convert"),
                                {path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"),
                                 QStringLiteral("8"), QStringLiteral("PNG32:") + expectedPath});
        const QImage expected =
            c.written.isNull()
                ? QImage(expectedPath).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                : c.written;
        ASSERT_FALSE(expected.isNull()) << "ImageMagick read nothing";
        for (const Reading& reading : readOnEveryRoad(path)) {
            SCOPED_TRACE(reading.road);
            if (reading.picture.size() != expected.size()) {
                ADD_FAILURE() << "read as " << reading.picture.width() << " x "
                              << reading.picture.height() << ": " << reading.why.toStdString();
                continue;
            }
            QImage picture = reading.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (!reading.picture.hasAlphaChannel() && expected.hasAlphaChannel()) {
                // A road that lays the picture on white: so is ImageMagick's.
                QImage onWhite(expected.size(), QImage::Format_ARGB32_Premultiplied);
                onWhite.fill(Qt::white);
                QPainter(&onWhite).drawImage(0, 0, expected);
                EXPECT_LE(fixtures::largestChannelDifference(picture, onWhite), 1)
                    << fixtures::dumpName(reading.picture, "simple-format");
                continue;
            }
            EXPECT_LE(fixtures::largestChannelDifference(picture, expected), 1)
                << fixtures::dumpName(reading.picture, "simple-format");
        }
    }
}

using roads::meanDifference;
using roads::onWhite;

// Each row of the table of readers, with a file for each of our own readers it offers a file to
// and one its readers leave to the library, read on every road: the image box's picture is the
// file's, and the batch and the whole preview give it to a channel step; the preview's first
// picture, the thumbnail and the banded road (where the row asks it) give it shrunk or encoded.
TEST(EveryRoad, EveryRowOfTheReaderTableGivesOnePictureOnEveryRoad) {
    QTemporaryDir dir;
    const QImage photo = fixtures::quadrants(64, 48);
    const auto made = [&](const char* name, auto write) {
        return write(dir.filePath(QLatin1String(name)));
    };
    const auto written = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        fixtures::writeAll(path, bytes);
        return path;
    };
    const auto converted = [&](const char* name, const QStringList& options) {
        const QString source =
            fixtures::writePng(dir.filePath(QStringLiteral("source.png")), photo);
        const QString path = dir.filePath(QLatin1String(name));
        testsupport::runProgram(QStringLiteral("convert"),
                                QStringList{source} + options + QStringList{path});
        return path;
    };
    QByteArray ppm = "P6\n64 48\n255\n";
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ppm += QByteArray(1, char(x * 4)) + char(y * 5) + char(128);
    const struct {
        const char* reader;
        QString path;
    } files[] = {
        {"JPEG",
         made("q.jpg", [&](const QString& p) { return fixtures::writeJpeg(p, photo, false); })},
        {"JPEG named .png",
         made("jpeg.png", [&](const QString& p) { return fixtures::writeJpeg(p, photo, false); })},
        {"PNG", made("q.png", [&](const QString& p) { return fixtures::writePng(p, photo); })},
        {"TIFF",
         made("q.tif", [&](const QString& p) { return fixtures::writeTiff(p, photo, false); })},
        {"BMP, 24 bits",
         made("q.bmp", [&](const QString& p) { return fixtures::writeBmp(p, photo, false); })},
        {"BMP, 16-bit masks", testsupport::corpusPath(QStringLiteral("bmpsuite/g/rgb16-565.bmp"))},
        {"BMP, 32-bit masks", testsupport::corpusPath(QStringLiteral("bmpsuite/g/rgb32bf.bmp"))},
        {"BMP, run-length", testsupport::corpusPath(QStringLiteral("bmpsuite/g/pal8rle.bmp"))},
        {"BMP, paletted (the library)",
         testsupport::corpusPath(QStringLiteral("bmpsuite/g/pal8.bmp"))},
        {"TGA, grey and alpha", written("q.tga", greyAlphaTga(6, 4, true, true))},
        {"TGA, colour (the library)", converted("colour.tga", {})},
        {"PCX, 4 bits", written("q.pcx", pcxFile(13, 5, 4, 1))},
        {"PCX, 8 bits (the library)", converted("colour.pcx", {})},
        {"WebP",
         converted("q.webp", {QStringLiteral("-define"), QStringLiteral("webp:lossless=true")})},
        {"JPEG 2000",
         made("q.jp2", [&](const QString& p) { return fixtures::writeJpeg2000(p, photo, false); })},
        {"JPEG 2000 codestream",
         made("q.j2k", [&](const QString& p) { return fixtures::writeJpeg2000(p, photo, true); })},
        {"Netpbm, before typing", written("q.pnm", ppm)},
        {"GIF (the library)",
         made("q.gif", [&](const QString& p) { return fixtures::writeGif(p, photo); })},
    };
    // Every file of a banded row takes the banded road, however small.
    const struct BandedAtAnySize {
        qint64 was = bandedsave::leastPixels();
        BandedAtAnySize() { bandedsave::setLeastPixels(1); }
        ~BandedAtAnySize() { bandedsave::setLeastPixels(was); }
    } bandedAtAnySize;
    for (const auto& file : files) {
        SCOPED_TRACE(file.reader);
        const readertable::FormatRow* found =
            imagereaders::rowOf(fixtures::readAll(file.path), file.path);
        ASSERT_NE(found, nullptr);
        const readertable::FormatRow& row = *found;
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(file.path)) << box.LastError().description.toStdString();
        const QImage whole = box.image();

        const PreviewLoader::Prepared preview = PreviewLoader::fncPrepare(file.path, QSize());
        ImageBox batch;
        LoadedSource loaded = BatchSourcePipeline::read(file.path, FirstRowFold());
        QString problem;
        fncLoadBatchImage(loaded, file.path, batch, true, &problem, nullptr);
        const struct {
            const char* road;
            QImage picture;
        } same[] = {{"preview", preview.direct ? preview.file.image : preview.picture},
                    {"batch", batch.image()}};
        for (const auto& road : same) {
            SCOPED_TRACE(road.road);
            ASSERT_EQ(road.picture.size(), whole.size());
            EXPECT_LE(fixtures::largestChannelDifference(onWhite(road.picture), onWhite(whole)), 1)
                << fixtures::dumpName(road.picture, "table-row");
        }

        // Shrunk: the first picture in a pane half the photo's size, the thumbnail in a box.
        const QSize pane = whole.size() / 2;
        const PreviewLoader::Prepared first = PreviewLoader::fncPrepare(file.path, pane);
        const QImage reduced = first.direct ? first.file.image : first.picture;
        ASSERT_FALSE(reduced.isNull());
        EXPECT_EQ(first.reduced(), row.firstPicture != readertable::FirstPicture::Other);
        int w = 0, h = 0;
        const QImage thumbnail =
            modKindrel::LoadPic(file.path, LoadMode::Box, 32, 24, 0xFFFFFF, w, h);
        const struct {
            const char* road;
            QImage picture;
        } shrunk[] = {{"preview's first picture", reduced}, {"thumbnail", thumbnail}};
        for (const auto& road : shrunk) {
            SCOPED_TRACE(road.road);
            ASSERT_FALSE(road.picture.isNull());
            const QImage expected = road.picture.size() == whole.size()
                                        ? whole
                                        : modKindrel::fncScalePicture(
                                              onWhite(whole), LoadMode::Box, road.picture.width(),
                                              road.picture.height(), 0xFFFFFF);
            EXPECT_LE(meanDifference(road.picture, expected), 12.0)
                << fixtures::dumpName(road.picture, "table-row-shrunk");
        }

        // The banded road takes a file of a row that gives it a reader, and no other; what it
        // encodes is what the whole road encodes of the box's picture.
        ImageBox metadata;
        const std::optional<bandedsave::Encoded> encoded =
            bandedsave::encode(file.path, bandedsave::Plan{}, metadata);
        ASSERT_EQ(encoded.has_value(), row.banded != readertable::BandReader::None);
        if (encoded) {
            const QImage decoded = jpegcodec::decode(encoded->jpeg).image;
            ASSERT_EQ(decoded.size(), whole.size());
            EXPECT_LE(meanDifference(decoded, whole), 6.0)
                << fixtures::dumpName(decoded, "table-row-banded");
            QString error;
            EXPECT_EQ(encoded->jpeg, jpegcodec::encode(whole, bandedsave::Plan{}.options, &error))
                << error.toStdString();
        }
    }
}

// The preview read a typed BMP or GIF with Qt's readers and the batch with the general library:
// an OS/2 1.x bitmap showed shifted with a column of garbage, damaged and top-down run-length
// bitmaps and OS/2 2.x ones showed in one and were refused by the other, a GIF whose frame is
// smaller or larger than its screen came out at two sizes, a cut interlaced GIF and a frame of no
// width showed in one and were refused by the other, and a WebP named .jpg showed in the preview
// while the basket had no thumbnail of it. One file gives one picture, or one refusal with one
// reason, on every road: every file of the BMP Suite, and each of these.
TEST(EveryRoad, OneFileGivesOnePictureOrOneRefusal) {
    constexpr QSize thumbnail(48, 48);
    constexpr QSize pane(40, 30);
    const QString suite = testsupport::corpusPath(QStringLiteral("bmpsuite"));
    if (QFileInfo::exists(suite)) {
        for (const char* folder : {"g", "q", "b", "x"})
            for (const QFileInfo& file : QDir(suite + QLatin1Char('/') + QLatin1String(folder))
                                             .entryInfoList(QDir::Files)) {
                SCOPED_TRACE(file.filePath().toStdString());
                roads::expectOnePictureOrOneRefusal(file.filePath(), thumbnail, pane);
            }
    }

    QTemporaryDir dir;
    const QString frame = dir.filePath(QStringLiteral("frame.gif"));
    testsupport::runProgram(QStringLiteral("convert"),
                            {QStringLiteral("-size"), QStringLiteral("40x30"),
                             QStringLiteral("gradient:red-blue"), QStringLiteral("-interlace"),
                             QStringLiteral("GIF"), frame});
    const QByteArray interlaced = fixtures::readAll(frame);
    ASSERT_FALSE(interlaced.isEmpty()) << "ImageMagick wrote no GIF";
    // The logical screen's sides stand at bytes 6 to 9, the frame's at 4 to 7 of its descriptor.
    const auto withSides = [](QByteArray gif, qsizetype at, int width, int height) {
        qToLittleEndian<quint16>(quint16(width), gif.data() + at);
        qToLittleEndian<quint16>(quint16(height), gif.data() + at + 2);
        return gif;
    };
    // Where the first frame's descriptor stands: after the colour table and any extensions.
    const qsizetype descriptor = [&interlaced] {
        qsizetype at = 13;
        if (quint8(interlaced[10]) & 0x80)
            at += 3 * (2 << (quint8(interlaced[10]) & 7));
        while (at < interlaced.size() && interlaced[at] == '\x21') {
            at += 2;
            while (at < interlaced.size() && interlaced[at] != 0)
                at += quint8(interlaced[at]) + 1;
            ++at;
        }
        return at < interlaced.size() && interlaced[at] == '\x2C' ? at : qsizetype(-1);
    }();
    ASSERT_GT(descriptor, 0);
    QByteArray undersized = withSides(interlaced, 6, 100, 80);
    qToLittleEndian<quint16>(20, undersized.data() + descriptor + 1);
    qToLittleEndian<quint16>(10, undersized.data() + descriptor + 3);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize shown; // empty: refused
    } gifs[] = {
        {"frame.gif", interlaced, QSize(40, 30)},
        {"undersized.gif", undersized, QSize(100, 80)},
        {"oversized.gif", withSides(interlaced, 6, 30, 20), QSize(30, 20)},
        {"cut.gif", interlaced.left(interlaced.size() / 2), QSize()},
        {"no-width.gif", withSides(interlaced, descriptor + 5, 0, 30), QSize()},
    };
    const QImage frameShown = [&] {
        ImageBox box;
        EXPECT_TRUE(box.LoadFile(frame));
        return box.image();
    }();
    for (const auto& gif : gifs) {
        SCOPED_TRACE(gif.name);
        const QString path = dir.filePath(QLatin1String(gif.name));
        fixtures::writeAll(path, gif.bytes);
        if (gif.shown.isEmpty()) {
            roads::expectOneRefusal(path, thumbnail, pane);
            continue;
        }
        roads::expectOnePicture(path, thumbnail, pane);
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path));
        ASSERT_EQ(box.image().size(), gif.shown);
        // The frame where it lies on the screen, and nothing around it.
        const QPoint at = gif.name == std::string("undersized.gif") ? QPoint(20, 10) : QPoint();
        const QImage shown = onWhite(box.image());
        EXPECT_EQ(shown.pixel(at + QPoint(5, 5)), onWhite(frameShown).pixel(5, 5));
        if (!at.isNull()) {
            EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
            EXPECT_EQ(shown.pixel(99, 79), qRgb(255, 255, 255));
        }
    }

    // A WebP named .jpg, and a PNG named .apng, a PCX named .bmp.
    const QString source =
        fixtures::writePng(dir.filePath(QStringLiteral("source.png")), fixtures::quadrants(64, 48));
    const QString webp = dir.filePath(QStringLiteral("webp.jpg"));
    testsupport::runProgram(QStringLiteral("convert"), {source, QStringLiteral("webp:") + webp});
    const QString apng = dir.filePath(QStringLiteral("still.apng"));
    ASSERT_TRUE(QFile::copy(source, apng));
    const QString pcx = dir.filePath(QStringLiteral("pcx.bmp"));
    fixtures::writeAll(pcx, pcxFile(13, 5, 4, 1));
    for (const QString& path : {webp, apng, pcx}) {
        SCOPED_TRACE(path.toStdString());
        roads::expectOnePicture(path, thumbnail, pane);
        EXPECT_TRUE(
            PreviewLoader::fncUnreadableReason(path, PreviewLoader::fncPrepare(path)).isEmpty());
    }
}

// The JPEG files of a metadata library's own test data, damaged ones among them (proofs of
// concept from its security reports): each gives one picture, or one refusal with one reason, on
// every road.
TEST(EveryRoad, EveryFileOfAnOutsideCorpusGivesOnePictureOrOneRefusal) {
    const QString folder = testsupport::corpusPath(QStringLiteral("exiv2-test-data"));
    if (!QFileInfo::exists(folder))
        GTEST_SKIP() << "the corpus is not beside the checkout";
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(file.fileName().toStdString());
        roads::expectOnePictureOrOneRefusal(file.filePath(), QSize(48, 48), QSize(160, 120));
    }
}
