// The header probe against files made here and headers cut or damaged on purpose.
#include "clsImageHeaderInfo.h"

#include "ImagingFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

enum class Reader { GifBmp, JpegTiffPng };

struct Expected {
    bool result;
    int width;
    int height;
    int bitsPerPixel;
    int dpi;
    bool isGray;
};

struct ProbeCase {
    const char* name;
    Reader reader;
    std::function<QByteArray(const QString& dir)> bytes;
    Expected expected;
};

QByteArray le16(int v) {
    QByteArray b;
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    return b;
}
QByteArray le32(qint64 v) {
    return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF));
}

QByteArray gifHeader(int width, int height, int packed) {
    return QByteArray("GIF89a") + le16(width) + le16(height) + char(packed) + QByteArray(2, '\0');
}

QByteArray bmpHeader(qint64 width, qint64 height, int bpp) {
    return QByteArray("BM") + le32(0) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) +
           le16(1) + le16(bpp) + QByteArray(24, '\0');
}

QByteArray coreBmpHeader(int width, int height, int bpp) {
    return QByteArray("BM") + le32(0) + le32(0) + le32(26) + le32(12) + le16(width) + le16(height) +
           le16(1) + le16(bpp);
}

QByteArray made(const QString& path) {
    return fixtures::readAll(path);
}

QByteArray jpeg(const QString& dir, bool progressive, int unit, int density,
                QImage::Format format = QImage::Format_RGB32) {
    return made(fixtures::writeJpeg(dir + "/f.jpg",
                                    fixtures::quadrants(64, 48).convertToFormat(format),
                                    progressive, unit, density));
}

QByteArray tiff(const QString& dir, bool bigEndian, std::optional<double> xres,
                std::optional<int> unit) {
    return made(
        fixtures::writeTiff(dir + "/f.tif", fixtures::quadrants(50, 40), bigEndian, xres, unit));
}

QByteArray png(const QString& dir, const QImage& image) {
    return made(fixtures::writePng(dir + "/f.png", image));
}

QImage withDpm(QImage image, int dotsPerMetre) {
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

const std::vector<ProbeCase>& cases() {
    static const std::vector<ProbeCase> table = {
        {"gif 640x480 packed F7",
         Reader::GifBmp,
         [](const QString&) { return gifHeader(640, 480, 0xF7); },
         {true, 640, 480, 8, 0, false}},
        {"gif written by a library",
         Reader::GifBmp,
         [](const QString& d) {
             return made(fixtures::writeGif(d + "/f.gif", fixtures::quadrants(33, 21)));
         },
         {true, 33, 21, 8, 0, false}},
        {"gif cut inside its screen descriptor",
         Reader::GifBmp,
         [](const QString&) { return gifHeader(640, 480, 0xF7).left(9); },
         {false, 0, 0, 0, 0, false}},
        {"bmp 800x600 24-bit bottom-up",
         Reader::GifBmp,
         [](const QString&) { return bmpHeader(800, 600, 24); },
         {true, 800, 600, 24, 0, false}},
        {"bmp top-down gives the absolute height",
         Reader::GifBmp,
         [](const QString& d) {
             return made(fixtures::writeBmp(d + "/f.bmp", fixtures::quadrants(80, 60), true));
         },
         {true, 80, 60, 24, 0, false}},
        {"bmp 70000 wide keeps all 32 bits",
         Reader::GifBmp,
         [](const QString&) { return bmpHeader(70000, 2, 8); },
         {true, 70000, 2, 8, 0, false}},
        {"bmp with the old core header",
         Reader::GifBmp,
         [](const QString&) { return coreBmpHeader(300, 200, 4); },
         {true, 300, 200, 4, 0, false}},
        {"bmp cut before its depth",
         Reader::GifBmp,
         [](const QString&) { return bmpHeader(800, 600, 24).left(28); },
         {false, 0, 0, 0, 0, false}},
        {"unknown bytes",
         Reader::GifBmp,
         [](const QString&) { return QByteArray("hello world"); },
         {false, 0, 0, 0, 0, false}},

        {"jpeg baseline, 118 dots per cm",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, false, 2, 118); },
         {true, 64, 48, 24, 300, false}},
        {"jpeg baseline, 96 dots per inch",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, false, 1, 96); },
         {true, 64, 48, 24, 96, false}},
        {"jpeg without a density unit",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, false, 0, 72); },
         {true, 64, 48, 24, 1, false}},
        {"jpeg progressive has its size",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, true, 1, 300); },
         {true, 64, 48, 24, 300, false}},
        {"jpeg greyscale",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, false, 1, 72, QImage::Format_Grayscale8); },
         {true, 64, 48, 24, 72, true}},
        {"jpeg whose segment runs past the end",
         Reader::JpegTiffPng,
         [](const QString& d) { return jpeg(d, false, 1, 150).left(40); },
         {true, 0, 0, 24, 150, false}},
        {"jpeg segment with a length below two",
         Reader::JpegTiffPng,
         [](const QString&) { return QByteArray("\xFF\xD8\xFF\xE1\x00\x01\xFF\xC0", 8); },
         {true, 0, 0, 24, 1, false}},

        {"tiff II, 300 per inch",
         Reader::JpegTiffPng,
         [](const QString& d) { return tiff(d, false, 300, 2); },
         {true, 50, 40, 24, 300, false}},
        {"tiff II, 118 per cm keeps the whole part",
         Reader::JpegTiffPng,
         [](const QString& d) { return tiff(d, false, 118, 3); },
         {true, 50, 40, 24, 299, false}},
        {"tiff II without a unit counts inches",
         Reader::JpegTiffPng,
         [](const QString& d) { return tiff(d, false, 300, {}); },
         {true, 50, 40, 24, 300, false}},
        {"tiff II without a resolution",
         Reader::JpegTiffPng,
         [](const QString& d) { return tiff(d, false, {}, {}); },
         {true, 50, 40, 24, 0, false}},
        {"tiff MM, 300 per inch",
         Reader::JpegTiffPng,
         [](const QString& d) { return tiff(d, true, 300, 2); },
         {true, 50, 40, 24, 300, false}},
        {"tiff whose directory lies past the end",
         Reader::JpegTiffPng,
         [](const QString&) {
             return QByteArray("II\x2A\x00", 4) + le32(1000) + QByteArray(8, '\0');
         },
         {false, 0, 0, 0, 0, false}},
        {"tiff whose entries run past the end",
         Reader::JpegTiffPng,
         [](const QString&) {
             return QByteArray("II\x2A\x00", 4) + le32(8) + le16(50) + QByteArray(20, '\0');
         },
         {false, 0, 0, 0, 0, false}},

        {"png with pHYs 11811 per metre",
         Reader::JpegTiffPng,
         [](const QString& d) { return png(d, withDpm(fixtures::quadrants(70, 30), 11811)); },
         {true, 70, 30, 24, 300, false}},
        {"png 16 bits per channel",
         Reader::JpegTiffPng,
         [](const QString& d) {
             return png(d, fixtures::quadrants(20, 10).convertToFormat(QImage::Format_RGBX64));
         },
         {true, 20, 10, 16, 96, false}},
        {"png 8-bit grey",
         Reader::JpegTiffPng,
         [](const QString& d) {
             return png(d, fixtures::quadrants(20, 10).convertToFormat(QImage::Format_Grayscale8));
         },
         {true, 20, 10, 8, 96, true}},
        {"png that ends after its header chunk",
         Reader::JpegTiffPng,
         [](const QString& d) { return png(d, fixtures::quadrants(20, 10)).left(33); },
         {false, 20, 10, 24, 0, false}},
        {"png with a chunk longer than the file",
         Reader::JpegTiffPng,
         [](const QString& d) {
             QByteArray data = png(d, fixtures::quadrants(20, 10)).left(33);
             return data + QByteArray("\x7F\xFF\xFF\xF0tEXt", 8);
         },
         {false, 20, 10, 24, 0, false}},
        {"empty file",
         Reader::JpegTiffPng,
         [](const QString&) { return QByteArray(); },
         {false, 0, 0, 0, 0, false}},
    };
    return table;
}

TEST(clsImageHeaderInfoTest, ReadsTheTableOfHeaders) {
    QTemporaryDir dir;
    for (const ProbeCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("probe.bin");
        fixtures::writeAll(path, c.bytes(dir.path()));
        clsImageHeaderInfo probe;
        const bool result = c.reader == Reader::GifBmp ? probe.ReadGIF_BMP_Header(path)
                                                       : probe.ReadJPEG_TIFF_PNG_Header(path);
        EXPECT_EQ(result, c.expected.result);
        EXPECT_EQ(probe.Width(), c.expected.width);
        EXPECT_EQ(probe.Height(), c.expected.height);
        EXPECT_EQ(probe.BitsPerPixel(), c.expected.bitsPerPixel);
        EXPECT_EQ(probe.dpi(), c.expected.dpi);
        EXPECT_EQ(probe.IsGray(), c.expected.isGray);
    }
}

TEST(clsImageHeaderInfoTest, MissingFilesAndPipesAreNotReadAndTheNextFileStartsAfresh) {
    QTemporaryDir dir;
    const QString jpegPath =
        fixtures::writeJpeg(dir.filePath("a.jpg"), fixtures::quadrants(64, 48), false, 1, 200);
    clsImageHeaderInfo probe;
    ASSERT_TRUE(probe.ReadJPEG_TIFF_PNG_Header(jpegPath));
    EXPECT_FALSE(probe.ReadJPEG_TIFF_PNG_Header(dir.filePath("missing.jpg")));
    EXPECT_EQ(probe.Width(), 64);
    EXPECT_EQ(probe.dpi(), 200);

    const QString pipe = dir.filePath("pipe.gif");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(probe.ReadGIF_BMP_Header(pipe));
    EXPECT_FALSE(probe.ReadJPEG_TIFF_PNG_Header(pipe));

    const QString pngPath = fixtures::writePng(dir.filePath("b.png"), fixtures::quadrants(8, 4));
    ASSERT_TRUE(probe.ReadJPEG_TIFF_PNG_Header(pngPath));
    EXPECT_EQ(probe.Width(), 8);
    EXPECT_FALSE(probe.IsGray());
}

} // namespace
