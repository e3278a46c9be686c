// Our own reading of still WebP files gives the pixels the library's reading gives, lossy and
// lossless, with and without alpha, on the image box's road and on the batch's, and refuses
// damaged and hostile files with a reason.
#include "WebpDirect.h"

#include "FreeImageCodec.h"
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "modFreeImage.h"

#include <FreeImage.h>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Smooth colours with some noise over them (lossy coding keeps something of both), and with
// alpha clear, opaque and partly covered pixels.
QImage photo(int width, int height, bool alpha) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(32));
            const int a = !alpha              ? 255
                          : x < width / 3     ? 0
                          : x < 2 * width / 3 ? 255
                                              : y * 255 / height;
            row[x] = qRgba((x * 255 / width + noise) & 0xFF, (y * 255 / height) & 0xFF,
                           (x + y + noise) & 0xFF, a);
        }
    }
    return image;
}

QByteArray littleEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// The extended form of a simple lossy file: its picture under an alpha plane, stored plainly,
// that covers every pixel fully.
QByteArray withOpaqueAlpha(const QByteArray& lossy, int width, int height) {
    const qsizetype at = lossy.indexOf("VP8 ");
    if (at < 0)
        return {};
    const quint32 size = qFromLittleEndian<quint32>(lossy.constData() + at + 4);
    const QByteArray frame = lossy.mid(at, 8 + qsizetype(size) + (size & 1));
    const quint32 planeSize = 1 + quint32(width) * quint32(height); // a header byte: stored plainly
    QByteArray alpha = "ALPH" + littleEndian32(planeSize) + QByteArray(1, '\0') +
                       QByteArray(qsizetype(planeSize) - 1, '\xff');
    if (planeSize & 1)
        alpha += '\0';
    const QByteArray canvas = "VP8X" + littleEndian32(10) + QByteArray(1, '\x10') +
                              QByteArray(3, '\0') + littleEndian32(quint32(width - 1)).left(3) +
                              littleEndian32(quint32(height - 1)).left(3);
    const QByteArray body = "WEBP" + canvas + alpha + frame;
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}

class WebpDirectTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;

    // The WebP file ImageMagick makes of `image` with the given options.
    QByteArray webp(const QImage& image, const QStringList& options) {
        const QString source =
            fixtures::writePng(dir.filePath(QStringLiteral("source.png")), image);
        const QString out = dir.filePath(QStringLiteral("out.webp"));
        QFile::remove(out);
        testsupport::runProgram("convert", QStringList{source} + options + QStringList{out});
        return fixtures::readAll(out);
    }

    struct Case {
        const char* name;
        QByteArray file;
        int bits;
    };

    // Still files of every kind, lossy and lossless, opaque and with alpha.
    std::vector<Case> everyKind() {
        const QImage opaque = photo(301, 203, false);
        const QImage translucent = photo(301, 203, true);
        const QByteArray lossy = webp(opaque, {"-quality", "80"});
        return {
            {"lossy", lossy, 24},
            {"lossless", webp(opaque, {"-define", "webp:lossless=true"}), 24},
            {"lossy with alpha", webp(translucent, {"-quality", "80"}), 32},
            {"lossless with alpha", webp(translucent, {"-define", "webp:lossless=true"}), 32},
            {"alpha that covers every pixel", withOpaqueAlpha(lossy, 301, 203), 32},
        };
    }
};

TEST_F(WebpDirectTest, FilesOfEveryKindReadAsTheLibraryReadsThem) {
    const std::vector<Case> cases = everyKind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedImage> direct = webpdirect::decode(c.file);
        ASSERT_TRUE(direct.has_value());
        ASSERT_TRUE(direct->ok()) << direct->error.toStdString();
        const DecodedImage library = freeimagecodec::decodeByLibrary(c.file, "a.webp");
        ASSERT_TRUE(library.ok()) << library.error.toStdString();
        EXPECT_EQ(direct->bitsPerPixel, c.bits);
        EXPECT_EQ(direct->bitsPerPixel, library.bitsPerPixel);
        EXPECT_EQ(direct->image.format(), library.image.format());
        EXPECT_TRUE(direct->image == library.image)
            << fixtures::dumpName(direct->image, "webp-direct")
            << fixtures::dumpName(library.image, "webp-library");
        // The general decoding takes our reading.
        EXPECT_TRUE(freeimagecodec::decodeInProcess(c.file, "a.webp").image == direct->image);
    }
    // Lossless is lossless.
    EXPECT_TRUE(webpdirect::decode(cases[1].file)->image == photo(301, 203, false));
}

// The batch loads a file by its name, and the library's loading hands alpha back straight.
TEST_F(WebpDirectTest, TheBatchReadsFilesAsTheLibraryLoadsThemByName) {
    for (const Case& c : everyKind()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("read.webp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.file), c.file.size());
        file.close();
        int format = FIF_UNKNOWN;
        const QImage batch =
            modFreeImage::fncFILoadPictureInProcess(path, {}, {}, false, FILTER_BICUBIC, format);
        FIBITMAP* loaded = FreeImage_Load(FIF_WEBP, QFile::encodeName(path).constData(), 0);
        ASSERT_NE(loaded, nullptr);
        const QImage library = modFreeImage::fncFIToPicture(loaded, true);
        EXPECT_EQ(format, FIF_WEBP);
        EXPECT_EQ(batch.format(), library.format());
        EXPECT_TRUE(batch == library) << fixtures::dumpName(batch, "webp-batch")
                                      << fixtures::dumpName(library, "webp-library-by-name");
    }
}

TEST_F(WebpDirectTest, DamagedAndHostileFilesAreRefusedWithAReason) {
    const QByteArray lossy = webp(photo(301, 203, false), {"-quality", "80"});
    const QByteArray lossless = webp(photo(301, 203, true), {"-define", "webp:lossless=true"});
    ASSERT_TRUE(lossy.startsWith("RIFF"));
    // The largest sides the format has (16383), over the 200 bytes of a small file: VP8's frame
    // header holds them in 14 bits after its start code.
    QByteArray huge = lossy.left(200);
    const qsizetype start = huge.indexOf(QByteArray("\x9d\x01\x2a", 3));
    ASSERT_GT(start, 0);
    qToLittleEndian<quint16>(0x3FFF, huge.data() + start + 3);
    qToLittleEndian<quint16>(0x3FFF, huge.data() + start + 5);
    QByteArray flipped = lossless;
    for (qsizetype i = 40; i < flipped.size(); i += 5)
        flipped[i] = char(flipped[i] ^ 0x5A);
    struct Case {
        const char* name;
        QByteArray file;
        const char* reason;
    };
    const Case cases[] = {
        {"lossy, cut at half", lossy.left(lossy.size() / 2), "ends early"},
        {"lossless, cut by 3 bytes", lossless.left(lossless.size() - 3), "ends early"},
        {"16383 x 16383 in 200 bytes", huge, "ends early"},
        {"lossless, bytes changed", flipped, "damaged"},
        {"a header cut off", lossy.left(20), "ends early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.webp");
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error.contains(QLatin1String(c.reason))) << read.error.toStdString();
    }
}

} // namespace
