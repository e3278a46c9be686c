// Damaged and hostile files on every road a picture is read by (the folder view's thumbnails,
// the preview, the image box the batch uses): none may crash the program, hang it or make it
// allocate gigabytes. Each fixture is made here, small, and shows one fault.
#include "FreeImageCodec.h"
#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "JpegCodec.h"
#include "JpegScaledDecode.h"
#include "TestSupport.h"
#include "TiffCodec.h"
#include "modKindrel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr modConvert::OleColor kWhite = 0xFFFFFF;

using fixtures::be16;
using fixtures::be32;
using fixtures::le16;
using fixtures::le32;

QByteArray psdHeader(quint16 version, quint16 channels, quint32 height, quint32 width,
                     quint16 depth = 8, quint16 mode = 3) {
    return "8BPS" + be16(version) + QByteArray(6, '\0') + be16(channels) + be32(height) +
           be32(width) + be16(depth) + be16(mode);
}

// A PSD written by the box itself, 3 channels of 8 bits.
QByteArray validPsd(const QTemporaryDir& dir) {
    ImageBox box;
    EXPECT_TRUE(box.setBitmapHandle(fixtures::quadrants(96, 64)));
    const QString path = dir.filePath(QStringLiteral("valid.psd"));
    EXPECT_TRUE(box.SaveFile(path)) << box.LastError().description.toStdString();
    return fixtures::readAll(path);
}

// Each of these crashed the library or our check in front of it.
std::vector<std::pair<const char*, QByteArray>> hostilePsds(const QByteArray& valid) {
    QByteArray flipped = valid;
    for (qsizetype i = 26; i < flipped.size(); i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    QByteArray small =
        psdHeader(1, 65535, 0xFFFFFFFF, 0xFFFFFFFF) + be32(0) + be32(0) + be32(0) + be16(0);
    small.append(104 - small.size(), '\x01');
    const QByteArray hugeLayers = psdHeader(2, 3, 4, 4) + be32(0) + be32(0) + be32(0x7FFFFFFF) +
                                  be32(0xFFFFFFF0) + be16(0) + QByteArray(48, '\x10');
    QByteArray shortPalette = psdHeader(1, 1, 64, 96, 8, 2) + be32(12) + QByteArray(12, '\0') +
                              be32(0) + be32(0) + be16(0) + QByteArray(96 * 64, '\x03');
    return {{"cut at half", valid.left(valid.size() / 2)},
            {"bytes changed", flipped},
            {"65535 channels, 0xFFFFFFFF sides", small},
            {"layer length near 2^63", hugeLayers},
            {"indexed with a short palette", shortPalette}};
}

TEST(HostileFilesTest, DamagedPsdFilesCostOnlyTheirOwnPictureOnEveryRoad) {
    QTemporaryDir dir;
    const QByteArray valid = validPsd(dir);
    ASSERT_FALSE(valid.isEmpty());
    for (const auto& [name, bytes] : hostilePsds(valid)) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("hostile.psd"));
        fixtures::writeAll(path, bytes);
        int w = -1, h = -1;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, kWhite, w, h).isNull());
        ImageBox box;
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_FALSE(box.LastError().description.isEmpty());
        // The check in front of the library refuses them in this process too, where a crash
        // or a read outside the buffer would end the test.
        EXPECT_FALSE(freeimagecodec::decodeInProcess(bytes, path).ok());
    }
    // The decoder that died on them is replaced: the good file still reads on every road.
    const QString good = dir.filePath(QStringLiteral("good.psd"));
    fixtures::writeAll(good, valid);
    int w = -1, h = -1;
    const QImage thumb = modKindrel::LoadPic(good, LoadMode::FullSize, -1, -1, kWhite, w, h);
    EXPECT_TRUE(fixtures::showsQuadrants(thumb)) << fixtures::dumpName(thumb, "good-psd");
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(good)) << box.LastError().description.toStdString();
    EXPECT_TRUE(fixtures::showsQuadrants(box.BitmapHandle()));
}

TEST(HostileFilesTest, FifosAndDevicesAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), device));
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {fifo, device, folder}) {
        SCOPED_TRACE(path.toStdString());
        ImageBox box;
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_TRUE(box.LastError().description.contains(QLatin1String("not a regular file")))
            << box.LastError().description.toStdString();
        EXPECT_EQ(box.PageCount(path), 0);
        int w = -1, h = -1;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
    }
}

TEST(HostileFilesTest, OpenFailuresGiveTheSystemsReason) {
    QTemporaryDir dir;
    ImageBox box;
    EXPECT_FALSE(box.LoadFile(dir.filePath(QStringLiteral("gone.jpg"))));
    EXPECT_TRUE(box.LastError().description.contains(QLatin1String("No such file")))
        << box.LastError().description.toStdString();
}

// A progressive JPEG whose last scan is repeated: each repeat makes the decoder pass over the
// whole image again.
QByteArray scanBomb(int repeats) {
    QString error;
    QImage flat(1024, 1024, QImage::Format_RGB32);
    flat.fill(QColor(90, 140, 60));
    const QByteArray jpeg = jpegcodec::encode(flat, {75, true, false}, &error);
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    return jpeg.left(jpeg.size() - 2) + scan.repeated(repeats) + QByteArray("\xFF\xD9", 2);
}

// A small real JPEG whose frame header claims another size.
QByteArray jpegClaiming(int width, int height) {
    QString error;
    QByteArray jpeg = jpegcodec::encode(fixtures::quadrants(16, 16), {75, false, false}, &error);
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg.replace(sof + 5, 2, be16(quint16(height)));
    jpeg.replace(sof + 7, 2, be16(quint16(width)));
    return jpeg;
}

// A TIFF of 16000 x 16000 whose 1000 strips all point at the bytes of one: 20 KB that decode
// to 768 MB.
QByteArray sharedStripTiff() {
    constexpr quint32 side = 16000, rowsPerStrip = 16, strips = side / rowsPerStrip;
    QByteArray strip;
    for (quint32 run = 0; run < rowsPerStrip * side * 3 / 128; ++run)
        strip += QByteArray("\x81\x80", 2); // PackBits: 128 copies of one byte
    constexpr quint16 entries = 10;
    const quint32 ifd = 8 + quint32(strip.size());
    const quint32 offsets = ifd + 2 + entries * 12 + 4;
    const quint32 counts = offsets + 4 * strips;
    const quint32 bits = counts + 4 * strips;
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    QByteArray tiff = "II" + le16(42) + le32(ifd) + strip + le16(entries) + entry(256, 4, 1, side) +
                      entry(257, 4, 1, side) + entry(258, 3, 3, bits) + entry(259, 3, 1, 32773) +
                      entry(262, 3, 1, 2) + entry(273, 4, strips, offsets) + entry(277, 3, 1, 3) +
                      entry(278, 4, 1, rowsPerStrip) + entry(279, 4, strips, counts) +
                      entry(284, 3, 1, 1) + le32(0);
    for (quint32 i = 0; i < strips; ++i)
        tiff += le32(8);
    for (quint32 i = 0; i < strips; ++i)
        tiff += le32(quint32(strip.size()));
    return tiff + le16(8) + le16(8) + le16(8);
}

// A little-endian RGB TIFF of one page, 8 bits a sample: its directory first, then `pixels`,
// at which each strip's offset counts from.
QByteArray rgbTiff(quint32 width, quint32 height, quint16 compression, quint32 rowsPerStrip,
                   const std::vector<quint32>& offsets, const std::vector<quint32>& counts,
                   const QByteArray& pixels) {
    constexpr quint16 entries = 10;
    const auto strips = quint32(offsets.size());
    const quint32 bits = 8 + 2 + entries * 12 + 4;
    const quint32 offsetArray = bits + 6;
    const quint32 countArray = offsetArray + (strips > 1 ? 4 * strips : 0);
    const quint32 start = countArray + (strips > 1 ? 4 * strips : 0);
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    QByteArray tiff = "II" + le16(42) + le32(8) + le16(entries) + entry(256, 4, 1, width) +
                      entry(257, 4, 1, height) + entry(258, 3, 3, bits) +
                      entry(259, 3, 1, compression) + entry(262, 3, 1, 2) +
                      entry(273, 4, strips, strips > 1 ? offsetArray : start + offsets[0]) +
                      entry(277, 3, 1, 3) + entry(278, 4, 1, rowsPerStrip) +
                      entry(279, 4, strips, strips > 1 ? countArray : counts[0]) +
                      entry(284, 3, 1, 1) + le32(0) + le16(8) + le16(8) + le16(8);
    if (strips > 1) {
        for (const quint32 offset : offsets)
            tiff += le32(start + offset);
        for (const quint32 count : counts)
            tiff += le32(count);
    }
    return tiff + pixels;
}

struct Bomb {
    const char* name;
    const char* fileName;
    QByteArray bytes;
};

std::vector<Bomb> tinyBombs() {
    const QByteArray bmp = "BM" + le32(118) + le32(0) + le32(54) + le32(40) + le32(20000) +
                           le32(20000) + le16(1) + le16(24) + le32(0) + le32(0) + le32(2835) +
                           le32(2835) + le32(0) + le32(0) + QByteArray(64, '\x7F');
    const QByteArray rle = "BM" + le32(1024) + le32(0) + le32(1078) + le32(40) + le32(20000) +
                           le32(10000) + le16(1) + le16(8) + le32(1) + le32(0) + le32(2835) +
                           le32(2835) + le32(256) + le32(0) + QByteArray(970, '\x00');
    QByteArray pcx = QByteArray("\x0A\x05\x01\x08", 4) + le16(0) + le16(0) + le16(19999) +
                     le16(19999) + le16(72) + le16(72);
    pcx +=
        QByteArray(48, '\0') + QByteArray(1, '\0') + QByteArray(1, '\x03') + le16(20000) + le16(1);
    pcx.append(128 - pcx.size(), '\0');
    pcx += QByteArray(20, '\xC1');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(64) +
                           be32(64) + QByteArray("\x08\x02\x00\x00\x00", 5) + be32(0) +
                           be32(0x7FFFFFF0) + "zTXt";
    // Plain pixels take at least a bit each: a megabyte holds no 400 megapixels.
    const QByteArray plain = "BM" + le32(1 << 20) + le32(0) + le32(54) + le32(40) + le32(20000) +
                             le32(20000) + le16(1) + le16(24) + le32(0) + le32(0) + le32(2835) +
                             le32(2835) + le32(0) + le32(0) + QByteArray((1 << 20) - 54, '\x7F');
    return {{"118-byte BMP of 20000 x 20000", "tiny.bmp", bmp},
            {"1 MB plain BMP of 20000 x 20000", "plain.bmp", plain},
            {"1 KB RLE BMP of 20000 x 10000", "rle.bmp", rle},
            {"148-byte PCX of 20000 x 20000", "tiny.pcx", pcx},
            {"JPEG of 20000 x 20000", "claim.jpg", jpegClaiming(20000, 20000)},
            {"PNG chunk of 2 GB", "chunk.png", png},
            {"20 KB TIFF of 16000 x 16000, its strips sharing their bytes", "shared.tif",
             sharedStripTiff()}};
}

TEST(HostileFilesTest, TinyFilesThatClaimHugeImagesAreRefusedBeforeDecoding) {
    QTemporaryDir dir;
    for (const Bomb& bomb : tinyBombs()) {
        SCOPED_TRACE(bomb.name);
        const QString path = dir.filePath(QString::fromLatin1(bomb.fileName));
        fixtures::writeAll(path, bomb.bytes);
        QElapsedTimer clock;
        clock.start();
        ImageBox box;
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_TRUE(box.LastError().description.contains(QLatin1String("damaged")))
            << box.LastError().description.toStdString();
        int w = -1, h = -1;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // A WBMP has no signature: its name tells the check to weigh it as one. 70 bytes of 10000 x
    // 10000 (a size in 7-bit groups), which the general loader alone reads.
    const QString wbmp = dir.filePath(QStringLiteral("tiny.wbmp"));
    fixtures::writeAll(wbmp, QByteArray("\x00\x00\xCE\x10\xCE\x10", 6) + QByteArray(64, '\0'));
    QElapsedTimer clock;
    clock.start();
    int w = -1, h = -1;
    EXPECT_TRUE(modKindrel::LoadPic(wbmp, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
    EXPECT_LT(clock.elapsed(), 1000);
    QFile file(wbmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(imageclaim::refusal(file, file.size(), u"WBMP").why.contains("ends early"));
    // Under another name the same bytes are no picture of any kind the program knows.
    EXPECT_EQ(imageclaim::refusal(file, file.size(), u"bin").why, imageclaim::notAPicture());
    // The check before decoding weighs the first page; the box may decode any page, so its TIFF
    // decoder refuses shared strips by itself as well.
    const DecodedImage decoded = tiffcodec::decodePage(sharedStripTiff(), 1);
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error.contains(QLatin1String("share"))) << decoded.error.toStdString();
}

// A TIFF page is weighed by its strips before anything decodes it: strips that are missing, lie
// past the end or are cut off were read as blank bands and the page reported read; a few
// kilobytes claiming 400 megapixels took half a minute and gigabytes to decode to nothing.
TEST(HostileFilesTest, ATiffWhoseStripsCannotHoldItsPicturesIsRefusedAtOnceWithItsReason) {
    constexpr quint32 width = 64, height = 48, rows = 16, strip = width * 3 * rows;
    const QByteArray pixels(3 * strip, '\x55');
    const std::vector<quint32> offsets{0, strip, 2 * strip};
    const std::vector<quint32> counts(3, strip);
    const QByteArray whole = rgbTiff(width, height, 1, rows, offsets, counts, pixels);
    const QString endsEarly = QStringLiteral("its data ends early");
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"a strip past the end",
         rgbTiff(width, height, 1, rows, {0, strip, 5 * strip}, counts, pixels), endsEarly},
        {"fewer strips than its rows need",
         rgbTiff(width, height, 1, rows, {0, strip}, {strip, strip}, pixels), endsEarly},
        {"the last strip cut off by the file's end", whole.left(whole.size() - 100), endsEarly},
        {"plain strips shorter than their rows",
         rgbTiff(width, height, 1, rows, offsets, {strip, strip, strip / 2}, pixels), endsEarly},
        {"9 KB of LZW claiming 20000 x 20000",
         rgbTiff(20000, 20000, 5, 20000, {0}, {9000}, QByteArray(9000, '\x80')),
         QStringLiteral("cannot hold a 20000 x 20000 image")},
        {"9 KB of deflate in 20000-row strips claiming 20000 x 20000",
         rgbTiff(20000, 20000, 8, 20000, {0}, {9000}, QByteArray(9000, '\x78')),
         QStringLiteral("cannot hold")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("page.tif"));
        fixtures::writeAll(path, c.bytes);
        QElapsedTimer clock;
        clock.start();
        ImageBox box;
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_TRUE(box.LastError().description.contains(c.reason))
            << box.LastError().description.toStdString();
        int w = -1, h = -1;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
        // The page decoder, which may be asked for any page, weighs the page itself.
        const DecodedImage page = tiffcodec::decodePage(c.bytes, 1);
        EXPECT_FALSE(page.ok());
        EXPECT_TRUE(page.error.contains(c.reason)) << page.error.toStdString();
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // The same page whole is read as stored.
    const DecodedImage read = tiffcodec::decodePage(whole, 1);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.image.pixel(63, 47), qRgb(0x55, 0x55, 0x55));
}

// The old 12-byte BMP header holds its sides in 16 bits: read as the later headers' 32-bit
// sides, a 5 x 3 picture claimed millions of pixels a side and was refused as too large.
TEST(HostileFilesTest, ABmpWithTheOldShortHeaderIsWeighedByItsOwnSides) {
    QByteArray pixels;
    for (int row = 0; row < 3; ++row) { // bottom up, blue green red, rows padded to 4 bytes
        for (int x = 0; x < 5; ++x)
            pixels += QByteArray("\x20\x40\xC0", 3);
        pixels += QByteArray(1, '\0');
    }
    const QByteArray bmp = "BM" + le32(quint32(26 + pixels.size())) + le32(0) + le32(26) +
                           le32(12) + le16(5) + le16(3) + le16(1) + le16(24) + pixels;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.bmp"));
    fixtures::writeAll(path, bmp);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(imageclaim::claimedSize(file, file.size()), QSize(5, 3));
    EXPECT_FALSE(imageclaim::refusal(bmp).refused()) << imageclaim::refusal(bmp).why.toStdString();
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(path)) << box.LastError().description.toStdString();
    EXPECT_EQ(box.BitmapHandle().size(), QSize(5, 3));
    EXPECT_EQ(box.BitmapHandle().pixel(4, 2), qRgb(0xC0, 0x40, 0x20));
}

// A JPEG 2000 file of a few kilobytes whose header claims 60000 x 60000 pixels kept the general
// decoder busy for the helper's whole time limit, and gigabytes, on every road.
TEST(HostileFilesTest, AJpeg2000ClaimingAHugeImageIsRefusedAtOnceOnEveryRoad) {
    QTemporaryDir dir;
    for (const bool codestream : {false, true}) {
        SCOPED_TRACE(codestream ? "codestream" : "jp2");
        const QString path = fixtures::writeJpeg2000Claiming(
            dir.filePath(codestream ? QStringLiteral("huge.j2k") : QStringLiteral("huge.jp2")),
            60000, codestream);
        QElapsedTimer clock;
        clock.start();
        ImageBox box; // as the batch reads its photos
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_TRUE(box.LastError().description.contains(QLatin1String("60000 x 60000")))
            << box.LastError().description.toStdString();
        // The preview's roads: a reduced decode where there is one, else the whole picture.
        EXPECT_EQ(modKindrel::fncReducibleRoad(path), modKindrel::ReducibleRoad::Other);
        int w = -1, h = -1;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, kWhite, w, h).isNull());
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
        EXPECT_LT(clock.elapsed(), 1000);
    }
    // A claim within the bounds but with more samples than the decoder holds is refused as well,
    // by the same check our own reader makes on what it read of the header.
    EXPECT_TRUE(imageclaim::jpeg2000Refusal(20000, 20000, 3).contains(QLatin1String("damaged")));
    EXPECT_TRUE(imageclaim::jpeg2000Refusal(20000, 20000, 1).isEmpty());
    // A picture that fits still reads.
    const QString small = fixtures::writeJpeg2000(dir.filePath(QStringLiteral("small.jp2")),
                                                  fixtures::quadrants(64, 48), false);
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(small)) << box.LastError().description.toStdString();
    EXPECT_TRUE(fixtures::showsQuadrants(box.BitmapHandle()));
}

TEST(HostileFilesTest, ProgressiveScanBombIsRefusedOnEveryRoad) {
    QTemporaryDir dir;
    const QByteArray bomb = scanBomb(2000);
    const QString path = fixtures::writeJpeg(dir.filePath(QStringLiteral("bomb.jpg")),
                                             fixtures::quadrants(8, 8), false);
    fixtures::writeAll(path, bomb);
    // The decoders themselves stop at their limit...
    EXPECT_FALSE(jpegcodec::decode(bomb, jpegcodec::DamagedTail::Show).ok());
    EXPECT_TRUE(jpegscale::decodeCovering(bomb, QSize(40, 40), 1 << 28).isNull());
    // ...and the roads count the scans before any decoding.
    QElapsedTimer clock;
    clock.start();
    int w = -1, h = -1;
    EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
    EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, kWhite, w, h).isNull());
    ImageBox box;
    EXPECT_FALSE(box.LoadFile(path));
    EXPECT_TRUE(box.LastError().description.contains(QLatin1String("scans")))
        << box.LastError().description.toStdString();
    EXPECT_LT(clock.elapsed(), 1000);
}

// A cut JPEG showed in the thumbnail and the preview with its missing part made up, while the box
// and the batch refused it: every road refuses it, with the cause.
TEST(HostileFilesTest, ATruncatedJpegFailsOnEveryRoad) {
    QTemporaryDir dir;
    const QString whole = fixtures::writeJpeg(dir.filePath(QStringLiteral("whole.jpg")),
                                              testsupport::makePhoto(640, 480), false);
    const QByteArray bytes = fixtures::readAll(whole);
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    fixtures::writeAll(cut, bytes.left(bytes.size() / 3));
    ImageBox box;
    EXPECT_FALSE(box.LoadFile(cut));
    EXPECT_TRUE(box.LastError().description.contains(QLatin1String("data ends early")))
        << box.LastError().description.toStdString();
    for (const LoadMode mode : {LoadMode::Box, LoadMode::FullSize}) {
        int w = -1, h = -1;
        QString why;
        EXPECT_TRUE(modKindrel::LoadPic(cut, mode, 40, 40, kWhite, w, h, &why).isNull());
        EXPECT_TRUE(why.contains(QLatin1String("data ends early"))) << why.toStdString();
    }
}

TEST(HostileFilesTest, AJpegIsReadByItsContentWhateverItsName) {
    QTemporaryDir dir;
    const QString source = fixtures::writeJpeg(dir.filePath(QStringLiteral("source.jpg")),
                                               fixtures::quadrants(64, 48), false);
    for (const char* name : {"no extension", "trailing blank.jpg ", "named.pcx"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(source, path));
        int w = -1, h = -1;
        const QImage picture = modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, kWhite, w, h);
        EXPECT_TRUE(fixtures::showsQuadrants(picture)) << fixtures::dumpName(picture, name);
    }
}

TEST(HostileFilesTest, SixteenBitPngFilesLoadIntoTheBox) {
    QTemporaryDir dir;
    for (const auto format : {QImage::Format_RGBX64, QImage::Format_RGBA64}) {
        SCOPED_TRACE(int(format));
        const QString path =
            fixtures::writePng(dir.filePath(QStringLiteral("deep.png")),
                               fixtures::quadrants(64, 48).convertToFormat(format));
        ASSERT_EQ(QImage(path).depth(), 64);
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path)) << box.LastError().description.toStdString();
        EXPECT_TRUE(fixtures::showsQuadrants(box.BitmapHandle()))
            << fixtures::dumpName(box.BitmapHandle(), "deep-png");
    }
}

TEST(HostileFilesTest, AWriteThatRunsOutOfRoomSaysWhyAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    ImageBox box;
    bool written = true;
    {
        const testsupport::FileSizeLimit limit(64 * 1024);
        written = box.WriteEncodedFile(path, QByteArray(256 * 1024, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(box.LastError().description.contains(QLatin1String("File too large")))
        << box.LastError().description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
