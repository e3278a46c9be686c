// Loading and saving through the image box, checked with second readers.
#include "ImageBox.h"
#include "ImageBoxTestSupport.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using imageboxtest::readAll;
using imageboxtest::run;
using imageboxtest::writeAll;

namespace {

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    ImageBox box;
    QString path(const QString& name) const { return dir.filePath(name); }
    void givePhoto(int w = 64, int h = 48, unsigned seed = 1) {
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(w, h, seed)));
    }
};

using FileTest = Fixture;

bool isGrey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                return false;
        }
    return true;
}

bool isBlackWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c != 0 && c != 0xFFFFFF)
                return false;
        }
    return true;
}

int pdfPages(const QString& file) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

// Every format and colour format reopens at its size, with the colours it promises, and the
// size asked for in advance is the size of the file written.
TEST_F(FileTest, EverySaveFormatReopensAndEncodedSizeMatchesTheFile) {
    struct Case {
        const char* extension;
        ImageFormatCode code;
        std::vector<int> colorFormats;
    };
    const std::vector<Case> cases = {
        {"bmp", ImageFormatCode::Bmp, {0, 1, 2, 3, 4, 5, 6}},
        {"gif", ImageFormatCode::Gif, {0, 1, 2, 3, 4, 5, 6}},
        {"jpg", ImageFormatCode::Jpg, {0, 2}},
        {"pcx", ImageFormatCode::Pcx, {0, 1, 2, 3, 4, 5, 6}},
        {"png", ImageFormatCode::Png, {0, 1, 2, 5}},
        {"wbmp", ImageFormatCode::Wbmp, {6}},
        {"psd", ImageFormatCode::Psd, {0}},
        {"tif", ImageFormatCode::Tif, {0, 1, 2, 3, 4, 5, 6}},
        {"pdf", ImageFormatCode::Pdf, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        for (const int colorFormat : c.colorFormats) {
            SCOPED_TRACE(std::string(c.extension) + " colour format " +
                         std::to_string(colorFormat));
            givePhoto(61, 47); // odd sizes exercise row padding
            box.ColorFormat = colorFormat;
            const QString file =
                path(QStringLiteral("out%1.%2").arg(colorFormat).arg(QLatin1String(c.extension)));
            const qint64 predicted = box.EncodedSize(int(c.code));
            ASSERT_TRUE(box.SaveFile(file)) << box.LastError().description.toStdString();
            EXPECT_EQ(predicted, QFileInfo(file).size());

            if (c.code == ImageFormatCode::Pdf) {
                EXPECT_EQ(pdfPages(file), 1);
                // A PDF reader draws the page at 96 dpi pixel for pixel.
                const QString rendered = path(QStringLiteral("rendered%1").arg(colorFormat));
                run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), file, rendered});
                EXPECT_EQ(QImage(rendered + QStringLiteral(".png")).size(), QSize(61, 47));
                continue;
            }
            ImageBox reopened;
            ASSERT_TRUE(reopened.LoadFile(file)) << reopened.LastError().description.toStdString();
            EXPECT_EQ(reopened.ImageWidth(), 61);
            EXPECT_EQ(reopened.ImageHeight(), 47);
            const QImage image = reopened.Picture();
            if (colorFormat == 2 || colorFormat == 4) {
                EXPECT_TRUE(isGrey(image));
            }
            if (colorFormat >= 5 || c.code == ImageFormatCode::Wbmp) {
                EXPECT_TRUE(isBlackWhite(image));
            }
            if (colorFormat == 0 && c.code != ImageFormatCode::Jpg &&
                c.code != ImageFormatCode::Gif) {
                // Lossless true colour keeps the pixels.
                EXPECT_EQ(image.pixel(30, 20) & 0xFFFFFF, box.Picture().pixel(30, 20) & 0xFFFFFF);
            }
        }
    }
    // Qt, a reader of its own, agrees on the formats it knows.
    for (const char* extension : {"bmp", "gif", "png", "jpg"}) {
        QImageReader reader(path(QStringLiteral("out0.%1").arg(QLatin1String(extension))));
        EXPECT_EQ(reader.size(), QSize(61, 47)) << extension;
    }
}

TEST_F(FileTest, JpegOptionsShowInTheFile) {
    givePhoto(320, 240);
    box.JpegQuality = 30;
    const qint64 low = box.EncodedSize(int(ImageFormatCode::Jpg));
    box.JpegQuality = 95;
    const qint64 high = box.EncodedSize(int(ImageFormatCode::Jpg));
    EXPECT_LT(low * 2, high);

    box.ColorFormat = int(ColorFormatCode::Greys256);
    ASSERT_TRUE(box.SaveFile(path(QStringLiteral("grey.jpg"))));
    EXPECT_TRUE(run(QStringLiteral("file"), {path(QStringLiteral("grey.jpg"))})
                    .contains(QLatin1String("components 1")));

    box.ColorFormat = int(ColorFormatCode::TrueColor24);
    box.JpegProgressive = true;
    ASSERT_TRUE(box.SaveFile(path(QStringLiteral("progressive.jpg"))));
    const QString described =
        run(QStringLiteral("file"), {path(QStringLiteral("progressive.jpg"))});
    EXPECT_TRUE(described.contains(QLatin1String("progressive"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QLatin1String("components 3")));
    ImageBox reopened;
    EXPECT_TRUE(reopened.LoadFile(path(QStringLiteral("progressive.jpg"))));
}

// Pages go to the end of existing files; a page is loaded by its index.
TEST_F(FileTest, MultiPageTiffAndPdf) {
    const QString tiff = path(QStringLiteral("pages.tif"));
    const QString pdf = path(QStringLiteral("pages.pdf"));
    const QSize sizes[] = {{40, 30}, {50, 20}, {24, 60}};
    for (unsigned page = 0; page < 3; ++page) {
        givePhoto(sizes[page].width(), sizes[page].height(), page + 1);
        box.TiffCompression =
            int(page == 1 ? TiffCompressionCode::PackBits : TiffCompressionCode::None);
        ASSERT_TRUE(box.AppendTiffPage(tiff, QString(), 0))
            << box.LastError().description.toStdString();
        ASSERT_TRUE(box.AppendPdfPage(pdf, QString(), 0))
            << box.LastError().description.toStdString();
    }
    EXPECT_EQ(box.PageCount(tiff), 3);
    EXPECT_EQ(pdfPages(pdf), 3);

    ImageBox reader;
    reader.PageIndex = 2;
    ASSERT_TRUE(reader.LoadFile(tiff));
    EXPECT_EQ(QSize(reader.ImageWidth(), reader.ImageHeight()), sizes[1]);
    EXPECT_EQ(reader.Picture().pixel(10, 10), testsupport::makePhoto(50, 20, 2).pixel(10, 10));

    reader.PageIndex = 4;
    EXPECT_FALSE(reader.LoadFile(tiff));
    EXPECT_TRUE(reader.LoadFailed());
    EXPECT_FALSE(reader.HasImage());
}

// A page joins a PDF as an update at the end of the file, earlier bytes untouched; a file whose
// structure an update cannot extend (object and cross-reference streams) still gets its page.
TEST_F(FileTest, PdfPagesAreAddedAtTheEndAndTheFileStaysValid) {
    const QString own = path(QStringLiteral("own.pdf"));
    const QString packed = path(QStringLiteral("packed.pdf"));
    givePhoto(40, 30, 1);
    ASSERT_TRUE(box.AppendPdfPage(own, QString(), 0));
    run(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), own, packed});
    ASSERT_EQ(pdfPages(packed), 1);
    for (const QString& file : {own, packed}) {
        SCOPED_TRACE(file.toStdString());
        for (unsigned page = 2; page <= 6; ++page) {
            const QByteArray before = readAll(file);
            givePhoto(30 + 4 * int(page), 20, page);
            ASSERT_TRUE(box.AppendPdfPage(file, QString(), 0))
                << box.LastError().description.toStdString();
            if (file == own) {
                EXPECT_TRUE(readAll(file).startsWith(before)) << "page " << page;
            }
            EXPECT_EQ(pdfPages(file), int(page));
        }
        const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
        EXPECT_TRUE(check.contains(QLatin1String("No syntax or stream encoding errors")))
            << check.toStdString();
        // The last page is the last picture, at its own size.
        const QString last = path(QStringLiteral("last"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-f"), QStringLiteral("6"), QStringLiteral("-r"), QStringLiteral("96"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), file, last});
        const QImage shown(last + QStringLiteral(".png"));
        EXPECT_EQ(shown.size(), QSize(54, 20));
    }
}

TEST_F(FileTest, Group4TiffIsBlackAndWhite) {
    givePhoto(100, 80);
    box.TiffCompression = int(TiffCompressionCode::CcittGroup4);
    ASSERT_TRUE(box.SaveFile(path(QStringLiteral("fax.tif"))));
    ImageBox reopened;
    ASSERT_TRUE(reopened.LoadFile(path(QStringLiteral("fax.tif"))));
    EXPECT_EQ(reopened.BitsPerPixel(), 1);
    EXPECT_TRUE(isBlackWhite(reopened.Picture()));
}

TEST_F(FileTest, TransparentColourOfGifAndPng) {
    QImage image = testsupport::makePhoto(40, 40);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(255, 0, 255));
    ASSERT_TRUE(box.setBitmapHandle(image));
    box.TransparentFlag = true;
    box.BackColor = 0x00FF00FF; // magenta as an OLE colour
    for (const QString& name : {QStringLiteral("clear.gif"), QStringLiteral("clear.png")}) {
        ASSERT_TRUE(box.SaveFile(path(name)));
        const QImage reopened(path(name));
        ASSERT_FALSE(reopened.isNull()) << name.toStdString();
        EXPECT_EQ(qAlpha(reopened.pixel(5, 5)), 0) << name.toStdString();
        EXPECT_EQ(qAlpha(reopened.pixel(25, 25)), 255) << name.toStdString();
    }
}

// Bad files and impossible sizes give a clear error and no image, and never reach an allocation.
TEST_F(FileTest, BadInputIsRefusedWithAReason) {
    // A JPEG header claiming 60,000 x 60,000 pixels (3.6 gigapixels), then nothing.
    const QByteArray hugeJpeg =
        QByteArray::fromHex("FFD8FFDB004300" + QByteArray(64 * 2, '1') +
                            "FFC0000B08EA60EA6001011100FFC4001F000001050101010101010000000000000000"
                            "0102030405060708090A0BFFDA0008010100003F00");
    // A PNG whose header claims 100,000 x 1 pixels.
    const QByteArray hugePng =
        QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000186A0000000010802000000D21C81820000"
                            "00004944415435AF061E0000000049454E44AE426082");
    QByteArray truncatedJpeg =
        readAll(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")));
    truncatedJpeg.chop(truncatedJpeg.size() / 8); // into the compressed pixels

    struct Case {
        const char* name;
        QByteArray bytes;
        ImageBoxErrorCode expected;
    };
    const Case cases[] = {
        {"huge.jpg", hugeJpeg, ImageBoxErrorCode::ImageTooLarge},
        {"huge.png", hugePng, ImageBoxErrorCode::ImageTooLarge},
        {"noise.bmp", QByteArray(500, '\x5A'), ImageBoxErrorCode::DecodeFailed},
        {"empty.jpg", QByteArray(), ImageBoxErrorCode::DecodeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(path(QLatin1String(c.name)), c.bytes));
        givePhoto();
        EXPECT_FALSE(box.LoadFile(path(QLatin1String(c.name))));
        EXPECT_EQ(box.LastError().number, long(c.expected));
        EXPECT_FALSE(box.LastError().description.isEmpty());
        EXPECT_TRUE(box.LoadFailed());
        EXPECT_FALSE(box.HasImage());
    }
    EXPECT_FALSE(box.LoadFile(path(QStringLiteral("missing.jpg"))));
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::FileNotFound));

    // A cut-off JPEG is damaged: the box, whose picture may be saved over the photo, refuses it.
    ASSERT_TRUE(writeAll(path(QStringLiteral("cut.jpg")), truncatedJpeg));
    EXPECT_FALSE(box.LoadFile(path(QStringLiteral("cut.jpg"))));
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::DecodeFailed));
    EXPECT_TRUE(box.LastError().description.contains(QLatin1String("data ends early")));
}

TEST_F(FileTest, AFailedSaveLeavesTheOldFileWhole) {
    const QString file = path(QStringLiteral("keep.jpg"));
    ASSERT_TRUE(writeAll(file, "old contents"));
    EXPECT_FALSE(box.SaveFile(file)); // no image
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::NoImage));
    givePhoto();
    EXPECT_FALSE(box.SaveFile(path(QStringLiteral("keep.xyz"))));
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::UnsupportedFormat));
    EXPECT_FALSE(box.SaveFile(path(QStringLiteral("no/such/folder/x.jpg"))));
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::WriteFailed));
    EXPECT_EQ(readAll(file), QByteArray("old contents"));
    EXPECT_FALSE(box.AppendPdfPage(file, QString(), 0)); // not a PDF
    EXPECT_EQ(readAll(file), QByteArray("old contents"));
}

TEST_F(FileTest, SnapshotsRestoreTheImage) {
    givePhoto(30, 20, 1);
    const ImageSnapshot saved = box.ImageData(7);
    givePhoto(10, 10, 2);
    ASSERT_TRUE(box.LoadImageData(7, saved));
    EXPECT_EQ(box.Picture(), testsupport::makePhoto(30, 20, 1));
    EXPECT_TRUE(box.ImageData(3).isNull());
    EXPECT_FALSE(box.LoadImageData(3, saved));
}

// A GIF stored without compression is larger and decodes to the same pixels, in both readers.
TEST_F(FileTest, GifWithoutLzwDecodesLikeTheCompressedOne) {
    for (const int colorFormat : {1, 3, 6}) {
        SCOPED_TRACE(colorFormat);
        givePhoto(53, 41);
        box.ColorFormat = colorFormat;
        box.UseLZW = true;
        ASSERT_TRUE(box.SaveFile(path(QStringLiteral("lzw.gif"))));
        box.UseLZW = false;
        ASSERT_TRUE(box.SaveFile(path(QStringLiteral("plain.gif"))));
        EXPECT_EQ(box.EncodedSize(int(ImageFormatCode::Gif)),
                  QFileInfo(path(QStringLiteral("plain.gif"))).size());
        EXPECT_GT(QFileInfo(path(QStringLiteral("plain.gif"))).size(),
                  QFileInfo(path(QStringLiteral("lzw.gif"))).size());
        const QImage qtPlain(path(QStringLiteral("plain.gif")));
        const QImage qtLzw(path(QStringLiteral("lzw.gif")));
        ASSERT_FALSE(qtPlain.isNull());
        EXPECT_EQ(qtPlain.convertToFormat(QImage::Format_RGB32),
                  qtLzw.convertToFormat(QImage::Format_RGB32));
        ImageBox reopened;
        ASSERT_TRUE(reopened.LoadFile(path(QStringLiteral("plain.gif"))));
        EXPECT_EQ(reopened.Picture(), qtLzw.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(FileTest, SaveWithDialogSavesWhereTheDialogSays) {
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(box.setBitmapHandle(white));
    box.TransparentFlag = true; // as the preview box keeps it; the dialog has no transparency
    QString chosen = path(QStringLiteral("chosen.png"));
    ImageBox::setSaveDialog([&chosen](const QString&) { return chosen; });
    EXPECT_TRUE(box.SaveWithDialog());
    EXPECT_EQ(qAlpha(QImage(chosen).pixel(3, 3)), 255);
    EXPECT_TRUE(box.TransparentFlag);
    chosen.clear();
    EXPECT_FALSE(box.SaveWithDialog());
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::Cancelled));
    ImageBox::setSaveDialog(nullptr);
}

// Cut-off files of every format fail with a reason or show what could be read; none crashes.
TEST_F(FileTest, TruncatedFilesOfEveryFormatAreHandled) {
    givePhoto(64, 48);
    for (const char* extension : {"bmp", "gif", "jpg", "pcx", "png", "wbmp", "psd", "tif"}) {
        const QString whole = path(QStringLiteral("whole.%1").arg(QLatin1String(extension)));
        ASSERT_TRUE(box.SaveFile(whole));
        const QByteArray bytes = readAll(whole);
        for (const qsizetype keep :
             {qsizetype(8), bytes.size() / 10, bytes.size() / 2, bytes.size() - 1}) {
            SCOPED_TRACE(std::string(extension) + " cut to " + std::to_string(keep));
            const QString cut = path(QStringLiteral("cut.%1").arg(QLatin1String(extension)));
            ASSERT_TRUE(writeAll(cut, bytes.left(keep)));
            ImageBox reader;
            if (reader.LoadFile(cut)) {
                EXPECT_EQ(reader.ImageWidth(), 64);
                EXPECT_EQ(reader.ImageHeight(), 48);
            } else {
                EXPECT_FALSE(reader.LastError().description.isEmpty());
                EXPECT_FALSE(reader.HasImage());
            }
        }
    }
}

// Another program rewriting a file in place (same size, other content) between the box's open
// and its check after the read: read into memory or mapped, by every road that reads it whole,
// the file is refused with the reason and the box holds no picture.
TEST_F(FileTest, AFileRewrittenInPlaceWhileItIsReadFailsWithItsReason) {
    givePhoto(1600, 1200);
    const QString small = path(QStringLiteral("small.jpg"));
    const QString large = path(QStringLiteral("large.bmp"));
    ASSERT_TRUE(box.SaveFile(large));
    ASSERT_GE(QFileInfo(large).size(), mappedfile::kMapFromBytes);
    givePhoto();
    ASSERT_TRUE(box.SaveFile(small));
    // A comment after the start marker: a byte of it changes the file, not its picture.
    const QByteArray jpeg = readAll(small);
    ASSERT_TRUE(
        writeAll(small, jpeg.left(2) + QByteArrayLiteral("\xFF\xFE\x00\x06note") + jpeg.mid(2)));
    ASSERT_LT(QFileInfo(small).size(), mappedfile::kMapFromBytes);
    struct Case {
        QString file;
        qint64 offset;
    };
    for (const Case& c : {Case{small, 6}, Case{large, QFileInfo(large).size() - 1}}) {
        SCOPED_TRACE(c.file.toStdString());
        ImageBox reader;
        ASSERT_TRUE(reader.LoadFile(c.file)) << reader.LastError().description.toStdString();
        const testsupport::RewrittenWhileRead rewritten(c.file, c.offset);
        EXPECT_FALSE(reader.LoadFile(c.file));
        EXPECT_EQ(reader.LastError().description, mappedfile::changedMessage(c.file));
        EXPECT_FALSE(reader.HasImage());
        EXPECT_FALSE(reader.ReadMetadata(c.file));
        EXPECT_EQ(reader.LastError().description, mappedfile::changedMessage(c.file));
        EXPECT_EQ(rewritten.rewrites(), 2);
    }
}

// The same through a shared writable mapping, which leaves the file's times as they were: read
// into memory (43 KB) or mapped (9.7 MB), the picture and the metadata are refused with the reason.
TEST_F(FileTest, AFileRewrittenThroughASharedMappingWithoutATraceFailsWithItsReason) {
    const std::unique_ptr<QTemporaryDir> folder = testsupport::tmpfsFolder();
    if (!folder)
        GTEST_SKIP() << "no tmpfs at /dev/shm, where such a write never moves the times";
    for (const int side : {120, 1800}) {
        SCOPED_TRACE(side);
        givePhoto(side, side);
        const QString file = folder->filePath(QStringLiteral("photo-%1.bmp").arg(side));
        ASSERT_TRUE(box.SaveFile(file));
        ASSERT_EQ(QFileInfo(file).size() >= mappedfile::kMapFromBytes, side == 1800);
        const testsupport::RewrittenWhileRead rewritten(
            file, QFileInfo(file).size() - 1,
            testsupport::RewrittenWhileRead::Writer::SharedMapping);
        ImageBox reader;
        EXPECT_FALSE(reader.LoadFile(file));
        EXPECT_EQ(reader.LastError().description, mappedfile::changedMessage(file));
        EXPECT_FALSE(reader.HasImage());
        EXPECT_FALSE(reader.ReadMetadata(file));
        EXPECT_EQ(reader.LastError().description, mappedfile::changedMessage(file));
        EXPECT_EQ(rewritten.rewritesWithoutATrace(), 2);
    }
}

// A large file is read through its mapping; another program shortening it before the box has
// read its metadata fails that load with the reason, and the next file loads as ever.
TEST_F(FileTest, ALargeFileShortenedWhileItIsReadFailsWithItsReasonAndTheNextLoads) {
    givePhoto(1600, 1200);
    for (const char* extension : {"tif", "bmp"}) {
        SCOPED_TRACE(extension);
        const QString big = path(QStringLiteral("big.") + QLatin1String(extension));
        ASSERT_TRUE(box.SaveFile(big));
        ASSERT_GE(QFileInfo(big).size(), mappedfile::kMapFromBytes);
        ImageBox::PreparedFile prepared = ImageBox::PrepareFile(big, 1);
        ASSERT_FALSE(prepared.image.isNull()) << prepared.why.toStdString();
        ASSERT_TRUE(prepared.mapping);
        ASSERT_TRUE(QFile::resize(big, 0));
        ImageBox reader;
        EXPECT_FALSE(reader.LoadPrepared(std::move(prepared)));
        EXPECT_EQ(reader.LastError().description, mappedfile::changedMessage(big));
        EXPECT_FALSE(reader.HasImage());

        const QString next = path(QStringLiteral("next.") + QLatin1String(extension));
        ASSERT_TRUE(box.SaveFile(next));
        EXPECT_TRUE(reader.LoadFile(next)) << reader.LastError().description.toStdString();
        EXPECT_EQ(reader.ImageWidth(), 1600);
    }
}
