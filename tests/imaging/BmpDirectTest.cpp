// Our own reading of uncompressed 24 and 32-bit BMPs gives the pixels the library's reading
// gives, for files of several writers, and leaves every other BMP, damaged ones among them, to
// the library.
#include "BmpDirect.h"

#include "FreeImageCodec.h"
#include "ImageBox.h"
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "modKindrel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every pixel differs from its neighbours; with alpha, fully clear, fully opaque and partly
// covered pixels all occur.
QImage noise(int width, int height, bool alpha) {
    // A fixed seed makes every run give the same picture for the same arguments, so a failing case
    // can be reproduced.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 colour = random.generate() & 0xFFFFFFu;
            // The third entry draws a number on every pixel, with or without alpha, so the draws
            // happen in the same order either way. An opaque and a translucent picture of the same
            // size therefore share their colours and differ only in alpha.
            const quint32 alphas[] = {0u, 255u, random.generate() & 0xFFu};
            // Alpha kinds repeat along diagonals by (x + y) % 3: pixel (0,0) is clear, (1,0)
            // opaque, (2,0) partly covered, (3,0) clear again.
            row[x] = colour | ((alpha ? alphas[(x + y) % 3] : 255u) << 24);
        }
    }
    return image;
}

// Overwrites four bytes in place and never grows the array, so the caller must already hold at
// least at + 4 bytes.
void putLe32(QByteArray& data, qsizetype at, quint32 value) {
    qToLittleEndian(value, data.data() + at);
}

// A BMP laid out by hand: a 40-byte info header (or a longer one, zero beyond the masks), the
// given masks after the 40 bytes, and the rows as given, with no padding added.
class Crafted {
  public:
    // Width and height are later written as their 32-bit two's complement, so a negative height
    // reaches the file as its signed value.
    Crafted& size(qint32 width, qint32 height) { // a negative height: top-down
        m_width = width;
        m_height = height;
        return *this;
    }
    Crafted& bits(quint16 bits) {
        m_bits = bits;
        return *this;
    }
    // Setting compression 3 (BI_BITFIELDS) here means a file without masks keeps compression 0;
    // masks are given in the order red, green, blue and then alpha.
    Crafted& bitFields(QList<quint32> masks) {
        m_compression = 3;
        m_masks = std::move(masks);
        return *this;
    }
    Crafted& headerSize(quint32 bytes) {
        m_headerSize = bytes;
        return *this;
    }
    Crafted& rows(QByteArray rows) {
        m_rows = std::move(rows);
        return *this;
    }
    // Builds the 14-byte file header and the info header using the standard BMP offsets: 18 for
    // width, 22 for height, 26 for planes, 28 for bits and 30 for compression.
    QByteArray file() const {
        // The header starts all zero, so every field not set below stays 0, such as image size,
        // resolution and palette count.
        QByteArray data(14 + qsizetype(m_headerSize), '\0');
        data[0] = 'B';
        data[1] = 'M';
        putLe32(data, 14, m_headerSize);
        putLe32(data, 18, quint32(m_width));
        putLe32(data, 22, quint32(m_height));
        qToLittleEndian<quint16>(1, data.data() + 26);
        qToLittleEndian<quint16>(m_bits, data.data() + 28);
        putLe32(data, 30, m_compression);
        for (qsizetype i = 0; i < m_masks.size(); ++i) {
            // With a 40-byte header the masks lie past its end, so each one first grows the file
            // by four bytes; with a longer header they go into zeroed header bytes from offset 54.
            // For example, three masks after a 40-byte header take the file from 54 to 66 bytes,
            // while a 52-byte header already spans offsets 54 to 66.
            if (m_headerSize == 40)
                data.append(QByteArray(4, '\0'));
            putLe32(data, 14 + 40 + 4 * i, m_masks[i]);
        }
        // The pixel offset is set to everything written so far, so rows start right after the
        // header and masks, with no palette between.
        putLe32(data, 10, quint32(data.size()));
        data += m_rows;
        // The file size at offset 2 is written last, once the rows are in.
        putLe32(data, 2, quint32(data.size()));
        return data;
    }

  private:
    // Defaults give one pixel at 24 bits, uncompressed, behind a 40-byte header.
    qint32 m_width = 1;
    qint32 m_height = 1;
    quint16 m_bits = 24;
    quint32 m_compression = 0;
    quint32 m_headerSize = 40;
    QList<quint32> m_masks;
    QByteArray m_rows;
};

// Rows of a 32-bit picture as a BMP stores them, bottom-up unless told, each pixel's fourth byte
// given by `fourth`.
QByteArray rows32(const QImage& image, bool topDown, const std::function<uchar(QRgb)>& fourth) {
    // Each pixel is stored as blue, green, red, then the fourth byte, as a 32-bit BMP lays it out.
    // Four bytes a pixel keep every row a multiple of four, so no padding is needed.
    QByteArray rows;
    for (int row = 0; row < image.height(); ++row) {
        // Bottom-up storage puts the picture's last row first.
        const int y = topDown ? row : image.height() - 1 - row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            rows += char(qBlue(p));
            rows += char(qGreen(p));
            rows += char(qRed(p));
            rows += char(fourth(p));
        }
    }
    return rows;
}

// Each test gets its own temporary directory, so the files of one test never reach another.
class BmpDirectTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // The file `tool` (convert or gm) makes of `image` with the arguments before the output.
    QByteArray written(const QString& tool, const QImage& image, const QStringList& arguments,
                       const QString& output) {
        // The old out.bmp is removed first so that a run in which the tool writes nothing cannot
        // return a file from an earlier case.
        const QString source = fixtures::writePng(path(QStringLiteral("source.png")), image);
        QFile::remove(path(QStringLiteral("out.bmp")));
        QStringList all{source};
        // GraphicsMagick takes the same command line behind a "convert" subcommand.
        if (tool == QLatin1String("gm"))
            all.prepend(QStringLiteral("convert"));
        // The output prefix, such as "BMP3:", is joined to the path and chooses the writer's BMP
        // variant.
        all << arguments << output + path(QStringLiteral("out.bmp"));
        testsupport::runProgram(tool, all);
        return fixtures::readAll(path(QStringLiteral("out.bmp")));
    }
};

TEST_F(BmpDirectTest, FilesOfSeveralWritersReadAsTheLibraryReadsThem) {
    const QImage opaque = noise(333, 301, false); // 999 bytes a row: one byte of padding
    const QImage translucent = noise(333, 301, true);
    // The fourth byte carries the pixel's alpha unchanged.
    const auto keep = [](QRgb p) { return uchar(qAlpha(p)); };
    struct Case {
        const char* name;
        QByteArray file;
        int bits;
    };
    // Each case carries the depth the direct reader must report: 24 for opaque files, and 32 for
    // files with alpha or the all-opaque alpha of -matte.
    const Case cases[] = {
        {"ImageMagick BMP3", written("convert", opaque, {}, "BMP3:"), 24},
        {"ImageMagick BMP, 124-byte header", written("convert", opaque, {}, "BMP:"), 24},
        {"ImageMagick BMP3 with alpha",
         written("convert", translucent, {"-define", "bmp3:alpha=true"}, "BMP3:"), 32},
        {"ImageMagick BMP with alpha, bit fields", written("convert", translucent, {}, "BMP:"), 32},
        {"ImageMagick BMP4 with alpha, 108-byte header",
         written("convert", translucent, {"-define", "bmp:format=bmp4"}, "BMP:"), 32},
        {"GraphicsMagick BMP3", written("gm", opaque, {}, "BMP3:"), 24},
        {"GraphicsMagick BMP with alpha", written("gm", translucent, {}, "BMP:"), 32},
        {"GraphicsMagick BMP, alpha all opaque", written("gm", opaque, {"-matte"}, "BMP:"), 32},
        {"one pixel wide, three bytes of padding",
         fixtures::readAll(fixtures::writeBmp(path("1.bmp"), noise(1, 5, false), false)), 24},
        {"two pixels wide, two bytes of padding",
         fixtures::readAll(fixtures::writeBmp(path("2.bmp"), noise(2, 5, false), false)), 24},
        {"top-down", fixtures::readAll(fixtures::writeBmp(path("t.bmp"), opaque, true)), 24},
        {"top-down with alpha",
         Crafted().size(333, -301).bits(32).rows(rows32(translucent, true, keep)).file(), 32},
    };
    // For every file, the direct reader must accept it and agree with the library on depth, image
    // format and every pixel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedImage> direct = bmpdirect::decode(c.file);
        ASSERT_TRUE(direct.has_value());
        const DecodedImage library = freeimagecodec::decodeByLibrary(c.file, "a.bmp");
        ASSERT_TRUE(library.ok()) << library.error.toStdString();
        EXPECT_EQ(direct->bitsPerPixel, c.bits);
        EXPECT_EQ(direct->bitsPerPixel, library.bitsPerPixel);
        EXPECT_EQ(direct->image.format(), library.image.format());
        EXPECT_TRUE(direct->image == library.image)
            << fixtures::dumpName(direct->image, "bmp-direct")
            << fixtures::dumpName(library.image, "bmp-library");
    }
}

TEST_F(BmpDirectTest, OtherAndDamagedFilesAreLeftToTheLibraryWithItsPixelsAndMessages) {
    const QImage picture = noise(61, 40, false);
    const QByteArray plain = written("convert", picture, {}, "BMP3:");
    // 61 pixels at three bytes are 183 bytes, padded to 184; 40 such rows follow a 54-byte header
    // with no palette, giving 7414 bytes.
    ASSERT_EQ(plain.size(), 54 + 184 * 40);
    QByteArray beyondEnd = plain;
    // The pixel offset points one byte past the end of the file.
    putLe32(beyondEnd, 10, quint32(plain.size() + 1));
    QByteArray intoHeader = plain;
    // An offset of 40 lands inside the 54 bytes of header.
    putLe32(intoHeader, 10, 40);
    QByteArray moreRows = plain;
    // The height claims 41 rows while the data holds 40.
    putLe32(moreRows, 22, 41);
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Cutting 100 bytes stays within the last stored row of 184 bytes.
    const Case cases[] = {
        {"cut in its last row", plain.left(plain.size() - 100)},
        {"pixels said to start past its end", beyondEnd},
        {"pixels said to start inside the header", intoHeader},
        {"a row more than it holds", moreRows},
        {"OS/2 header", written("convert", picture, {}, "BMP2:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file must reach past offset 26 so that the width field is present and each case
        // tests only the damage it names.
        ASSERT_GT(c.file.size(), 26);
        // The direct reader must decline each file. The in-process read must then give the
        // library's result, agreeing on success, error text and pixels.
        EXPECT_FALSE(bmpdirect::decode(c.file).has_value());
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        const DecodedImage library = freeimagecodec::decodeByLibrary(c.file, "a.bmp");
        EXPECT_EQ(read.ok(), library.ok());
        EXPECT_EQ(read.error, library.error);
        EXPECT_TRUE(read.image == library.image);
    }
}

TEST_F(BmpDirectTest, AFourthByteLeftUnusedIsPaddingAndThePictureOpaque) {
    const QImage picture = noise(5, 3, false);
    // Whatever the fourth bytes hold, the expected result is the opaque picture.
    const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
    const auto zero = [](QRgb) { return uchar(0); };
    // This fourth byte changes from pixel to pixel with red, so it can be neither a constant nor a
    // real alpha.
    const auto anything = [](QRgb p) { return uchar(qRed(p) ^ 0x5A); };
    // Red, green and blue masks plus an alpha mask of 0; mid(0, 3) keeps only the colour masks.
    const QList<quint32> noAlpha{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u};
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        // The library reads these as wholly transparent: a black picture.
        {"every fourth byte 0",
         Crafted().size(5, 3).bits(32).rows(rows32(picture, false, zero)).file()},
        {"colour masks after a 40-byte header", Crafted()
                                                    .size(5, 3)
                                                    .bits(32)
                                                    .bitFields(noAlpha.mid(0, 3))
                                                    .rows(rows32(picture, false, anything))
                                                    .file()},
        {"colour masks in a 52-byte header", Crafted()
                                                 .size(5, 3)
                                                 .bits(32)
                                                 .headerSize(52)
                                                 .bitFields(noAlpha.mid(0, 3))
                                                 .rows(rows32(picture, false, anything))
                                                 .file()},
        {"a header whose alpha mask is 0", Crafted()
                                               .size(5, 3)
                                               .bits(32)
                                               .headerSize(124)
                                               .bitFields(noAlpha)
                                               .rows(rows32(picture, false, anything))
                                               .file()},
    };
    // Every case must read as an opaque RGB32 image equal to the picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(read.image == expected) << fixtures::dumpName(read.image, "bmp-padding");
    }
}

// ImageMagick codes each row up to its stored width, padding included, which the library took
// for damage; our own reader of run-length codes reads them as ImageMagick does.
TEST_F(BmpDirectTest, RunLengthCodedFilesOfOtherWritersReadAsTheyWereWritten) {
    // Enlarging the 61 by 40 noise repeats neighbouring pixels, giving runs for the run-length
    // coder to use.
    const QImage colour = noise(61, 40, false).scaled(128, 128);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"colour", written("convert", colour, {"-colors", "200", "-compress", "RLE"}, "BMP3:")},
        {"grey", written("convert", grey, {"-colors", "64", "-compress", "RLE"}, "BMP3:")},
        {"sixteen colours",
         written("convert", colour, {"-colors", "16", "-compress", "RLE"}, "BMP3:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checking the compression field confirms the writer really produced RLE8, so the case
        // does not silently test an uncompressed file.
        ASSERT_EQ(qFromLittleEndian<quint32>(c.file.constData() + 30), 1u); // RLE8
        const QString file = path(QStringLiteral("rle.bmp"));
        fixtures::writeAll(file, c.file);
        const QString png = path(QStringLiteral("rle.png"));
        // ImageMagick's own reading of the file, turned into a 24-bit PNG, serves as the
        // reference.
        testsupport::runProgram(QStringLiteral("convert"), {file, QStringLiteral("PNG24:") + png});
        const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.bitsPerPixel, 8);
        // A largest channel difference of 0 means every pixel matches exactly.
        EXPECT_EQ(fixtures::largestChannelDifference(read.image, expected), 0)
            << fixtures::dumpName(read.image, "bmp-rle");
    }
}

// Colour masks of any order and width are read through the masks, each channel scaled to eight
// bits exactly; masks that cannot describe the pixels are refused with that cause, where the
// library ignored them and gave other colours.
TEST_F(BmpDirectTest, ColourMasksOfAnyLayoutAreReadThroughTheMasks) {
    // Appends each value's in-memory bytes, two per pixel; le32 below does the same with four.
    const auto le16 = [](std::initializer_list<quint16> values) {
        QByteArray rows;
        for (quint16 v : values)
            rows += QByteArray(reinterpret_cast<const char*>(&v), 2);
        return rows;
    };
    const auto le32 = [](std::initializer_list<quint32> values) {
        QByteArray rows;
        for (quint32 v : values)
            rows += QByteArray(reinterpret_cast<const char*>(&v), 4);
        return rows;
    };
    struct Case {
        const char* name;
        QByteArray file;
        QList<QRgb> pixels; // the first row, left to right
    };
    // In 5-6-5, 0x8410 splits into red 16, green 32 and blue 16. Red and blue scale to 16 * 255 /
    // 31 = 132, and green to 32 * 255 / 63 = 129.5, read as 130. With ten-bit channels, 512 scales
    // to 512 * 255 / 1023 = 127.6, read as 128. In 4-4-4-4, 0xFF00 is alpha 15 and red 15, an
    // opaque red. In 0x0FFF alpha is 0, and the pixel is expected as all zero, its colour bits
    // dropped.
    const Case cases[] = {
        // 5-5-5 without masks: 31 is 255, 16 is 132 (16 * 255 / 31 = 131.6).
        {"16 bits, no masks",
         Crafted().size(2, 1).bits(16).rows(le16({0x7FFF, 0x4210})).file(),
         {qRgb(255, 255, 255), qRgb(132, 132, 132)}},
        {"5-6-5",
         Crafted()
             .size(2, 1)
             .bits(16)
             .bitFields({0xF800, 0x07E0, 0x001F})
             .rows(le16({0xFFFF, 0x8410}))
             .file(),
         {qRgb(255, 255, 255), qRgb(132, 130, 132)}},
        {"blue, green, red from the top of 32 bits",
         Crafted()
             .bits(32)
             .bitFields({0x0000FF00u, 0x00FF0000u, 0xFF000000u})
             .rows(le32({0x30201000u}))
             .file(),
         {qRgb(0x10, 0x20, 0x30)}},
        {"ten bits a colour",
         Crafted()
             .bits(32)
             .bitFields({0x3FF00000u, 0x000FFC00u, 0x000003FFu})
             .rows(le32({(1023u << 20) | (512u << 10)}))
             .file(),
         {qRgb(255, 128, 0)}},
        {"4-4-4-4 with alpha, after a 56-byte header",
         Crafted()
             .size(2, 1)
             .bits(16)
             .headerSize(56)
             .bitFields({0x0F00, 0x00F0, 0x000F, 0xF000})
             .rows(le16({0xFF00, 0x0FFF}))
             .file(),
         {qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        // The width is checked first so that pixel() below is never asked for a column that does
        // not exist.
        ASSERT_EQ(read.image.width(), c.pixels.size());
        for (int x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(read.image.pixel(x, 0), c.pixels[x]) << x;
    }

    // The blue mask shares green's bits; the red mask is in two separate pieces; the red mask lies
    // above the 16 bits a pixel holds.
    const Case broken[] = {
        {"overlapping",
         Crafted()
             .bits(32)
             .bitFields({0x00FF0000u, 0x0000FF00u, 0x0000FFFFu})
             .rows(le32({0}))
             .file(),
         {}},
        {"in pieces",
         Crafted()
             .bits(32)
             .bitFields({0x00F0F000u, 0x0000000Fu, 0x000000F0u})
             .rows(le32({0}))
             .file(),
         {}},
        {"past 16 bits",
         Crafted()
             .size(2, 1)
             .bits(16)
             .bitFields({0x1F0000u, 0x07E0, 0x001F})
             .rows(le16({0, 0}))
             .file(),
         {}},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        EXPECT_FALSE(read.ok());
        // The refusal must name the colour masks as its cause.
        EXPECT_TRUE(read.error.contains("colour masks")) << read.error.toStdString();
    }
}

// A BMP whose pixels end before its header says gave a picture black (or white) where they were
// missing, counted as read. Whatever the kind, it is refused; one that lacks only its last row's
// padding is read with its pixels.
TEST_F(BmpDirectTest, AFileThatEndsBeforeItsPixelsIsRefusedWhateverItsKind) {
    const QImage picture = noise(64, 40, false); // rows of every depth need no padding
    struct Case {
        const char* name;
        QByteArray file;
    };
    const QByteArray plain = written("convert", picture, {}, "BMP3:");
    QByteArray beyondEnd = plain;
    putLe32(beyondEnd, 10, quint32(plain.size() + 1));
    // With no padding in any row, the three bytes cut are always pixel bytes.
    const auto cut = [](const QByteArray& file) { return file.left(file.size() - 3); };
    const Case cases[] = {
        {"24 bits", cut(plain)},
        {"24 bits, pixels said to start past its end", beyondEnd},
        {"32 bits, 124-byte header", cut(written("convert", noise(64, 40, true), {}, "BMP:"))},
        {"a palette", cut(written("convert", picture, {"-colors", "200"}, "BMP3:"))},
        {"run-length coded",
         cut(written("convert", picture, {"-colors", "16", "-compress", "RLE"}, "BMP3:"))},
        {"16 bits", cut(written("convert", picture, {"-define", "bmp:subtype=RGB565"}, "BMP:"))},
        {"OS/2 header", cut(written("convert", picture, {}, "BMP2:"))},
    };
    // All seven refusals together must finish within a second.
    QElapsedTimer timer;
    timer.start();
    // Every kind of file must be refused with the same cause, whichever reader handles it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage read = freeimagecodec::decodeInProcess(c.file, "a.bmp");
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error.contains("data ends early")) << read.error.toStdString();
    }
    EXPECT_LT(timer.elapsed(), 1000);

    // The box, as the batch reads a photo, says why.
    const QString damaged = path(QStringLiteral("damaged.bmp"));
    fixtures::writeAll(damaged, cut(plain));
    // The same refusal must reach ImageBox's error description when it loads the cut file from
    // disk.
    ImageBox box;
    EXPECT_FALSE(box.LoadFile(damaged));
    EXPECT_TRUE(box.LastError().description.contains("data ends early"))
        << box.LastError().description.toStdString();
    // Nor does the preview show it.
    int w = -1, h = -1;
    // The preview loader must give a null image for the cut file.
    EXPECT_TRUE(modKindrel::LoadPic(damaged, LoadMode::FullSize, -1, -1, 0xFFFFFF, w, h).isNull());

    const QImage odd = noise(61, 40, false); // 183 bytes a row and one of padding
    const QByteArray whole = written("convert", odd, {}, "BMP3:");
    // Dropping one byte removes only the padding of the last stored row, so every pixel is still
    // present and the file must read in full.
    const DecodedImage read =
        freeimagecodec::decodeInProcess(whole.left(whole.size() - 1), "a.bmp");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.image == odd.convertToFormat(QImage::Format_RGB32));
}

TEST_F(BmpDirectTest, AHostileHeaderIsRefusedBeforeAnyPictureIsMade) {
    // 48 bytes of pixels, far fewer than any of these headers claims.
    const QByteArray pixels(48, '\x7F');
    struct Case {
        const char* name;
        QByteArray file;
    };
    // 20000 by 20000 at 24 bits would need 60000 bytes a row and 1.2 billion bytes in all.
    // 0x7FFFFFFF pixels at four bytes would need 8589934588 bytes a row, more than 32 bits hold.
    // INT32_MIN has no positive counterpart in 32 bits. The last case's 124-byte header is cut off
    // after 60 bytes.
    const Case cases[] = {
        {"the largest picture allowed, in 48 bytes",
         Crafted().size(20000, 20000).rows(pixels).file()},
        {"the widest rows there are", Crafted().size(0x7FFFFFFF, 1).bits(32).rows(pixels).file()},
        {"the most top-down rows there are", Crafted().size(1, INT32_MIN).rows(pixels).file()},
        {"no width", Crafted().size(0, 1).rows(pixels).file()},
        {"a negative width", Crafted().size(-4, 4).rows(pixels).file()},
        {"an info header longer than the file", Crafted().headerSize(124).file().left(14 + 60)},
    };
    QElapsedTimer timer;
    timer.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each header must be refused from its fields alone.
        EXPECT_FALSE(bmpdirect::decode(c.file).has_value());
    }
    // The one-second bound would be hard to keep if a picture of the claimed size were made or
    // filled before the refusal.
    EXPECT_LT(timer.elapsed(), 1000);
}

} // namespace
