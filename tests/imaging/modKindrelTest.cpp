// The image loader: box arithmetic, the kind a file is read as, and every kind of reader loading a
// file made here.
#include "modKindrel.h"

#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "ReaderTable.h"
#include "ReportRecorder.h"
#include "TestSupport.h"
#include "modAppPaths.h"
#include "modFreeImage.h"
#include "modGlobalErrorHandling.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr modConvert::OleColor kWhite = 0xFFFFFF;
constexpr int kUntouched = -7;

using fixtures::ReportRecorder;

TEST(modKindrelTest, FitSizeKeepsProportionsAndNeverEnlarges) {
    struct Case {
        int w, h, maxW, maxH, fittedW, fittedH;
    };
    const Case cases[] = {
        {1000, 500, 120, 90, 120, 60}, {500, 1000, 120, 90, 45, 90}, {40, 30, 120, 90, 40, 30},
        {120, 90, 120, 90, 120, 90},   {400, 100, 120, 90, 120, 30}, {100, 400, 120, 90, 22, 90},
        {0, 200, 120, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " into " << c.maxW << "x" << c.maxH);
        int w = kUntouched;
        int h = kUntouched;
        modKindrel::subFitSize(c.w, c.h, c.maxW, c.maxH, w, h);
        EXPECT_EQ(w, c.fittedW);
        EXPECT_EQ(h, c.fittedH);
    }
}

// A file is read as what its bytes say it is; only a kind that has no signature is known by its
// name. A PNG named .apng and a PCX named .bmp were refused, taken for what their names said.
TEST(modKindrelTest, AFileIsReadAsItsBytesSayAndByItsNameOnlyWithoutASignature) {
    QByteArray tgaHeader(18, '\0');
    tgaHeader[1] = 1;  // a colour map
    tgaHeader[2] = 1;  // colour-mapped
    tgaHeader[5] = 16; // 16 entries
    tgaHeader[7] = 16; // of 16 bits
    tgaHeader[16] = 8; // 8-bit indices
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 4;
    QByteArray emf(44, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    const struct {
        QByteArray head;
        const char* extension;
        const char* row; // null: no row
    } cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "apng", "PNG picture"},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "ppm", "PNG picture"},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "png", "JPEG picture"},
        {pcx, "bmp", "PCX picture"},
        {QByteArray("P1\n1 1\n1"), "jpg", "Netpbm picture"},
        {tgaHeader, "tga", "TGA picture"},
        {tgaHeader, "TGA", "TGA picture"},
        {tgaHeader, "dat", nullptr},
        {tgaHeader, "jpg", nullptr},
        {QByteArray("\x00\x00\x81\x9C"), "wbmp", "WBMP picture"},
        {QByteArray("some text"), "WBM", "WBMP picture"},
        {QByteArray("some text"), "png", nullptr},
        {QByteArray("some text"), "", nullptr},
        {emf, "emf", "Windows enhanced metafile"},
        {QByteArray("\xD7\xCD\xC6\x9A", 4), "dat", "Windows metafile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.head.left(8).toHex().constData() << " ." << c.extension);
        const readertable::FormatRow* row =
            readertable::rowOf(c.head, QString::fromLatin1(c.extension));
        EXPECT_EQ(row ? std::string(row->name.data(), row->name.size()) : std::string("none"),
                  c.row ? c.row : "none");
    }
    // A kind known but not read is refused with its name.
    EXPECT_EQ(imageclaim::refusal(emf, u"emf").why,
              imageclaim::kindNotRead(QLatin1StringView("Windows enhanced metafile")));
}

QImage solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(modKindrelTest, BoxModeCentresTheImageBetweenBandsOfTheBackColour) {
    QTemporaryDir dir;
    const QString path = fixtures::writePng(dir.filePath("red.png"), solid(400, 100, Qt::red));
    int w = kUntouched;
    int h = kUntouched;
    const QImage picture = modKindrel::LoadPic(path, LoadMode::Box, 120, 90, kWhite, w, h);
    ASSERT_EQ(picture.size(), QSize(120, 90));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 100);
    for (int y = 0; y < 90; ++y) {
        const QRgb want = (y >= 30 && y < 60) ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
        for (int x : {0, 60, 119})
            ASSERT_EQ(picture.pixel(x, y), want) << "x " << x << " y " << y;
    }
}

TEST(modKindrelTest, FitModeShrinksToTheBoxAndModeZeroKeepsTheSize) {
    QTemporaryDir dir;
    const QString large =
        fixtures::writePng(dir.filePath("large.png"), fixtures::quadrants(1000, 500));
    const QString small =
        fixtures::writePng(dir.filePath("small.png"), fixtures::quadrants(40, 30));
    struct Case {
        QString path;
        LoadMode mode;
        int boxW, boxH;
        QSize picture;
    };
    const Case cases[] = {
        {large, LoadMode::FitInside, 120, 90, {120, 60}},
        {small, LoadMode::FitInside, 120, 90, {40, 30}},
        {small, LoadMode::Box, 120, 90, {120, 90}},
        {small, LoadMode::FullSize, -1, -1, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.toStdString() << " mode " << int(c.mode));
        int w = kUntouched;
        int h = kUntouched;
        const QImage picture = modKindrel::LoadPic(c.path, c.mode, c.boxW, c.boxH, kWhite, w, h);
        EXPECT_EQ(picture.size(), c.picture);
        EXPECT_TRUE(fixtures::showsQuadrants(picture));
        EXPECT_EQ(QSize(w, h), c.path == large ? QSize(1000, 500) : QSize(40, 30));
    }
}

struct KindFixture {
    const char* name;
    QString path;
};

// One file per kind of reader and per format variant, all 64 x 32 quadrants.
std::vector<KindFixture> makeKindFixtures(const QTemporaryDir& dir) {
    const QImage image = fixtures::quadrants(64, 32);
    return {
        {"png", fixtures::writePng(dir.filePath("q.png"), image)},
        {"baseline jpeg", fixtures::writeJpeg(dir.filePath("q.jpg"), image, false)},
        {"progressive jpeg", fixtures::writeJpeg(dir.filePath("p.jpeg"), image, true)},
        {"tiff II", fixtures::writeTiff(dir.filePath("le.tif"), image, false)},
        {"tiff MM", fixtures::writeTiff(dir.filePath("be.tiff"), image, true)},
        {"gif", fixtures::writeGif(dir.filePath("q.gif"), image)},
        {"top-down bmp", fixtures::writeBmp(dir.filePath("q.bmp"), image, true)},
        {"pix (DevIL)", fixtures::writePix(dir.filePath("q.pix"), image)},
        {"jp2", fixtures::writeJpeg2000(dir.filePath("q.jp2"), image, false)},
        {"wmf", fixtures::writeWmf(dir.filePath("q.wmf"), 64, 32)},
        {"tga (FreeImage)",
         [&] {
             int format = FIF_TARGA;
             const QString path = dir.filePath("q.tga");
             modFreeImage::fncFISavePicture(image, path, format, 0);
             return path;
         }()},
    };
}

QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TEST(modKindrelTest, EveryKindLoadsItsFixtureInEveryModeAndReportsTheSourceSize) {
    QTemporaryDir dir;
    QTemporaryDir systemTemp;
    qputenv("TMPDIR", systemTemp.path().toUtf8());
    ReportRecorder recorder;
    const auto kindFixtures = makeKindFixtures(dir);
    const QStringList before = filesBelow(dir.path()) + filesBelow(systemTemp.path()) +
                               filesBelow(modAppPaths::fncTempFolder());

    for (const KindFixture& f : kindFixtures) {
        SCOPED_TRACE(f.name);
        for (LoadMode mode : {LoadMode::FullSize, LoadMode::FitInside, LoadMode::Box}) {
            SCOPED_TRACE(int(mode));
            int w = kUntouched;
            int h = kUntouched;
            const QImage picture = modKindrel::LoadPic(f.path, mode, 40, 40, kWhite, w, h);
            EXPECT_EQ(picture.size(), mode == LoadMode::FullSize    ? QSize(64, 32)
                                      : mode == LoadMode::FitInside ? QSize(40, 20)
                                                                    : QSize(40, 40));
            const QImage shown = mode == LoadMode::Box ? picture.copy(0, 10, 40, 20) : picture;
            EXPECT_TRUE(fixtures::showsQuadrants(shown)) << fixtures::dumpName(picture, f.name);
            EXPECT_EQ(QSize(w, h), QSize(64, 32));
        }
    }
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(filesBelow(dir.path()) + filesBelow(systemTemp.path()) +
                  filesBelow(modAppPaths::fncTempFolder()),
              before);
    qunsetenv("TMPDIR");
}

// The picture saved as a PNG with a gAMA chunk of 1.0 behind its header.
QByteArray pngWithGamma(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    QByteArray chunk = QByteArrayLiteral("gAMA") + QByteArray("\x00\x01\x86\xA0", 4);
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : chunk) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray whole(4, '\0');
    qToBigEndian(quint32(4), whole.data());
    whole += chunk;
    whole.append(4, '\0');
    qToBigEndian(crc, whole.data() + whole.size() - 4);
    return png.insert(8 + 25, whole);
}

// A PNG's gamma was corrected on the image box's road (edit view, interactive save) and left
// alone on the preview's and the batch's: one file gave two pictures. Every road leaves it alone.
TEST(modKindrelTest, APngWithAGammaGivesTheStoredPixelsOnEveryRoad) {
    QImage colours = testsupport::makePhoto(61, 37, 5).convertToFormat(QImage::Format_RGB32);
    QImage translucent = colours.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < translucent.width(); ++x)
        translucent.setPixel(x, 3, qRgba(200, 120, 40, 128 + x));
    const struct {
        const char* name;
        QImage stored;
    } cases[] = {
        {"RGB", colours},
        {"RGBA", translucent},
        {"palette", colours.convertToFormat(QImage::Format_Indexed8)},
        {"grey", colours.convertToFormat(QImage::Format_Grayscale8)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("gamma.png"));
        fixtures::writeAll(path, pngWithGamma(c.stored));
        const QImage want = c.stored.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path)) << box.LastError().description.toStdString();
        EXPECT_EQ(box.BitmapHandle().convertToFormat(QImage::Format_ARGB32_Premultiplied), want);
        // The preview's and the batch's loader lays a picture on its back colour: the file
        // without its gamma shows what it must give.
        const QString plain = dir.filePath(QStringLiteral("plain.png"));
        ASSERT_TRUE(c.stored.save(plain));
        int w = -1, h = -1;
        const QImage loaded = modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, kWhite, w, h);
        EXPECT_EQ(loaded, modKindrel::LoadPic(plain, LoadMode::FullSize, -1, -1, kWhite, w, h));
        if (!c.stored.hasAlphaChannel()) {
            EXPECT_EQ(loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied), want);
        }
    }
}

TEST(modKindrelTest, Jpeg2000FilesAndCodestreamsAreDecodedAndRefusedWhenCut) {
    QTemporaryDir dir;
    const QImage image = fixtures::quadrants(64, 32);
    for (bool codestream : {false, true}) {
        SCOPED_TRACE(codestream ? "j2k" : "jp2");
        const QString path = fixtures::writeJpeg2000(dir.filePath(codestream ? "q.j2k" : "q.jp2"),
                                                     image, codestream);
        for (LoadMode mode : {LoadMode::FullSize, LoadMode::Box}) {
            int w = kUntouched;
            int h = kUntouched;
            const QImage picture = modKindrel::LoadPic(path, mode, 64, 64, kWhite, w, h);
            EXPECT_EQ(picture.size(), QSize(64, mode == LoadMode::Box ? 64 : 32));
            EXPECT_EQ(QSize(w, h), QSize(64, 32));
            EXPECT_TRUE(fixtures::showsQuadrants(mode == LoadMode::Box ? picture.copy(0, 16, 64, 32)
                                                                       : picture));
        }
        // Cut short, the same file decodes to nothing, whichever part is missing.
        const QByteArray whole = fixtures::readAll(path);
        for (qsizetype length : {qsizetype(0), qsizetype(20), whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(length);
            const QString cut = dir.filePath(codestream ? "cut.j2k" : "cut.jp2");
            fixtures::writeAll(cut, whole.left(length));
            int w = kUntouched;
            int h = kUntouched;
            EXPECT_TRUE(modKindrel::LoadPic(cut, LoadMode::Box, 64, 64, kWhite, w, h).isNull());
            EXPECT_EQ(w, kUntouched);
        }
    }
}

// The bytes this process has read through system calls so far.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST(modKindrelTest, AThumbnailOfAProgressiveJpegReadsTheFileOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progressive.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(testsupport::makePhoto(1600, 1200)));
    const qint64 fileSize = QFileInfo(path).size();
    ASSERT_GT(fileSize, 40000);

    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    int w = kUntouched;
    int h = kUntouched;
    ASSERT_FALSE(modKindrel::LoadPic(path, LoadMode::Box, 160, 120, kWhite, w, h).isNull());
    EXPECT_EQ(QSize(w, h), QSize(1600, 1200));
    // The check that counts its scans and the decoder share one read; headers read apart from it
    // are a few kilobytes.
    EXPECT_LT(bytesReadSoFar() - before, fileSize + fileSize / 4);
}

TEST(modKindrelTest, FilesNoDecoderReadsGiveNothingWithoutAReport) {
    QTemporaryDir dir;
    ReportRecorder recorder;
    const QByteArray noise("this is not an image, only some text that goes on for a while");
    const QImage image = fixtures::quadrants(64, 32);
    const QByteArray png = fixtures::readAll(fixtures::writePng(dir.filePath("good.png"), image));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"noise.xyz", noise},
        {"noise.png", noise},
        {"noise.wmf", noise},
        {"noise.emf", noise},
        {"noise.pix", noise},
        {"noise.jp2", noise},
        {"cut.png", png.left(60)},
        {"cut.jp2",
         fixtures::readAll(fixtures::writeJpeg2000(dir.filePath("whole.jp2"), image, false))
             .left(200)},
        {"empty.jpg", QByteArray()},
        // A DevIL picture whose header claims 60000 x 60000 pixels, with one run behind it.
        {"huge.pix", QByteArray("\xEA\x60\xEA\x60\0\0\0\0\0\x18\x01\0\0\xFF", 14)},
        // A 41-byte metafile whose header claims a largest record of 2.7 GB, which the library
        // allocates before it reads any record.
        {"huge-record.wmf",
         QByteArray::fromHex("d7cdc69a000000000000640064000000"
                             "00a00005b15201000900000318000000000007520150000300")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        fixtures::writeAll(path, c.bytes);
        int w = kUntouched;
        int h = kUntouched;
        EXPECT_TRUE(modKindrel::LoadPic(path, LoadMode::Box, 40, 40, kWhite, w, h).isNull());
        EXPECT_EQ(QSize(w, h), QSize(kUntouched, kUntouched));
    }
    int w = kUntouched;
    int h = kUntouched;
    EXPECT_TRUE(
        modKindrel::LoadPic(dir.filePath("missing.png"), LoadMode::FullSize, -1, -1, kWhite, w, h)
            .isNull());
    EXPECT_TRUE(recorder.reports.empty());
}

} // namespace
