// EXIF and IPTC through the image box, written and read back with the exiv2 command.
#include "EmbeddedProfile.h"
#include "ImageBox.h"
#include "ImageBoxTestSupport.h"
#include "JpegFixtures.h"
#include "JpegSegments.h"
#include "ScreenColours.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using imageboxtest::exiv2Value;
using imageboxtest::readAll;
using imageboxtest::run;

namespace {

struct MetadataTest : ::testing::Test {
    QTemporaryDir dir;
    ImageBox box;
    QString camera() {
        const QString copy = dir.filePath(QStringLiteral("camera.jpg"));
        QFile::copy(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
};

// The decoded entries of the maker note, as the exiv2 command reads them. Its raw bytes may move
// when the block around it is rewritten; its entries must not change.
QString makerNoteEntries(const QString& file) {
    return run(QStringLiteral("exiv2"),
               {QStringLiteral("-q"), QStringLiteral("-g"), QStringLiteral("Exif.Canon"),
                QStringLiteral("-Pkv"), file});
}

// The bytes of a JPEG from its first scan on: the compressed pixels. The marker is found by the
// segments' lengths, as a thumbnail inside the EXIF segment has one of its own.
QByteArray scanData(const QByteArray& jpeg) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        if (uchar(jpeg[at + 1]) == 0xDA)
            return jpeg.mid(at);
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return {};
}

} // namespace

TEST_F(MetadataTest, CameraAttributesAreListedByName) {
    ASSERT_TRUE(box.LoadFile(camera())) << box.LastError().description.toStdString();
    ASSERT_GT(box.ExifCount(), 10);
    QStringList names;
    for (int i = 0; i < box.ExifCount(); ++i)
        names << box.ExifName(i);
    EXPECT_EQ(names.first(), QStringLiteral("Make"));
    EXPECT_TRUE(names.contains(QStringLiteral("ExifOffset")));
    EXPECT_TRUE(names.contains(QStringLiteral("MakerNote")));
    EXPECT_EQ(box.ExifValue(int(names.indexOf(QStringLiteral("Model")))),
              QStringLiteral("Canon PowerShot A80"));

    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Make", "Canon"},              // text
        {"ExposureTime", "1/80"},       // rational
        {"ExifVersion", "30,32,32,30"}, // bytes as hex
        {"DateTimeOriginal", "2006:12:10 23:58:20"},
        {"Orientation", "1"}, // integer
        {"NoSuchTag", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.ExifValueByName(QLatin1String(c.name)), QLatin1String(c.value)) << c.name;
    EXPECT_EQ(box.ExifTextDate(box.ExifValueByName(QStringLiteral("DateTime"))),
              QDateTime(QDate(2006, 12, 10), QTime(23, 58, 20), Qt::UTC));
    EXPECT_EQ(box.ExifDateText(QDateTime(QDate(2024, 7, 3), QTime(14, 5, 9))),
              QStringLiteral("2024:07:03 14:05:09"));
    EXPECT_FALSE(box.ExifTextDate(QStringLiteral("not a date")).isValid());
}

// Stamping "Software" into the file in place keeps the maker note and the compressed pixels.
TEST_F(MetadataTest, WritingMetadataKeepsMakerNoteAndPixels) {
    const QString file = camera();
    const QByteArray before = readAll(file);
    const QString makerNote = makerNoteEntries(file);
    ASSERT_GT(makerNote.count(QLatin1Char('\n')), 20);

    ASSERT_TRUE(box.LoadFile(file));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Software"), QStringLiteral("Quillomar")));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
    ASSERT_TRUE(box.WriteMetadata(file)) << box.LastError().description.toStdString();

    EXPECT_EQ(exiv2Value(file, QStringLiteral("Exif.Image.Software")), QStringLiteral("Quillomar"));
    EXPECT_EQ(exiv2Value(file, QStringLiteral("Exif.Image.Artist")), QStringLiteral("Ann Example"));
    EXPECT_EQ(makerNoteEntries(file), makerNote);
    EXPECT_EQ(scanData(readAll(file)), scanData(before));

    // A new encode carries the metadata too, maker note included.
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(box.SaveFile(saved));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Software")),
              QStringLiteral("Quillomar"));
    EXPECT_EQ(makerNoteEntries(saved), makerNote);
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Model")),
              QStringLiteral("Canon PowerShot A80"));
}

TEST_F(MetadataTest, ExifSetTagRefusesWhatDoesNotFit) {
    ASSERT_TRUE(box.LoadFile(camera())) << box.LastError().description.toStdString();
    EXPECT_FALSE(box.ExifSetTag(QStringLiteral("NoSuchTag"), QStringLiteral("x")));
    EXPECT_FALSE(box.ExifSetTag(QStringLiteral("Orientation"), QStringLiteral("upside")));
    EXPECT_TRUE(box.ExifSetTag(QStringLiteral("UserComment"), QStringLiteral("Grüße")));
    EXPECT_EQ(box.ExifValueByName(QStringLiteral("UserComment")), QStringLiteral("Grüße"));
    EXPECT_FALSE(box.ExifDeleteTag(QStringLiteral("Artist")));
    EXPECT_TRUE(box.ExifDeleteTag(QStringLiteral("Make")));
    EXPECT_EQ(box.ExifValueByName(QStringLiteral("Make")), QString());
}

// What the exiv2 command writes, the box reads; what the box writes, the command reads.
// Metadata goes into the segments before a JPEG's first scan: from the scan on, every byte stays
// as it was (the scans of a progressive file and the tables between them, fill bytes before the
// first, what follows the picture's end), whether the file is written in place or through a save
// of its own bytes. A head that cannot be followed to its scan is written whole, as before.
TEST_F(MetadataTest, WritingMetadataKeepsEveryByteFromTheFirstScanOn) {
    QImage picture(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(picture));
    const QByteArray progressive = buffer.data();
    const qsizetype scan = jpegsegments::firstScanAt(progressive);
    ASSERT_GT(scan, 2);
    ASSERT_GT(progressive.count(QByteArrayView("\xFF\xDA", 2)), 1) << "a single scan";

    struct Case {
        const char* name;
        QByteArray bytes;
        bool followed; // the head leads to the scan
    };
    const Case cases[] = {
        {"progressive", progressive, true},
        {"fill bytes before the scan",
         QByteArray(progressive).insert(scan, QByteArray("\xFF\xFF\xFF", 3)), true},
        {"a trailer after the end", progressive + QByteArray("TRAILER after the picture"), true},
        {"a stray byte before the scan", QByteArray(progressive).insert(scan, '\x00'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegsegments::firstScanAt(c.bytes) == scan, c.followed);
        const QString file = dir.filePath(QStringLiteral("progressive.jpg"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();

        ASSERT_TRUE(box.LoadFile(file));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
        ASSERT_TRUE(box.WriteMetadata(file)) << box.LastError().description.toStdString();
        const QByteArray written = readAll(file);
        EXPECT_EQ(exiv2Value(file, QStringLiteral("Exif.Image.Artist")),
                  QStringLiteral("Ann Example"));
        EXPECT_EQ(QImage::fromData(written).convertToFormat(QImage::Format_RGB32),
                  QImage::fromData(progressive).convertToFormat(QImage::Format_RGB32));
        if (c.followed) {
            const qsizetype writtenScan = jpegsegments::firstScanAt(written);
            ASSERT_GT(writtenScan, scan);
            EXPECT_EQ(written.mid(writtenScan), c.bytes.mid(scan));
        }
    }
    EXPECT_EQ(jpegsegments::firstScanAt(QByteArray("\xFF\xD8\xFF\xDA", 4)), 2);
    EXPECT_EQ(jpegsegments::firstScanAt(progressive.left(scan - 5)), -1) << "cut in the head";
    EXPECT_EQ(jpegsegments::firstScanAt(QByteArray("GIF89a")), -1);
}

TEST_F(MetadataTest, IptcRoundTripsWithTheExiv2Command) {
    const QString file = camera();
    run(QStringLiteral("exiv2"),
        {QStringLiteral("-q"), QStringLiteral("-M"),
         QStringLiteral("set Iptc.Application2.Headline Harbour at dawn"), QStringLiteral("-M"),
         QStringLiteral("add Iptc.Application2.Keywords sea"), QStringLiteral("-M"),
         QStringLiteral("add Iptc.Application2.Keywords boats"), QStringLiteral("-M"),
         QStringLiteral("set Iptc.Application2.DateCreated 2024-07-03"), QStringLiteral("-M"),
         QStringLiteral("set Exif.Image.Artist Jo Example"), file});
    ASSERT_TRUE(box.LoadFile(file));
    EXPECT_TRUE(box.HasIptc());
    EXPECT_EQ(box.IptcHeadline(), QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(box.IptcKeywordCount(), 2);
    EXPECT_EQ(box.IptcKeyword(1), QStringLiteral("boats"));
    EXPECT_EQ(box.IptcDateCreated(), QDate(2024, 7, 3));
    EXPECT_EQ(box.ExifValueByName(QStringLiteral("Artist")), QStringLiteral("Jo Example"));

    box.setIptcCaption(QStringLiteral("Zwei Boote im Hafen, früh"));
    box.IptcClearKeywords();
    box.IptcAddKeyword(QStringLiteral("harbour"));
    box.IptcAddSupplementalCategory(QStringLiteral("travel"));
    box.setIptcUrgency(3);
    box.setIptcTimeCreated(QTime(6, 30, 0));
    box.setIptcImageUrl(QStringLiteral("https://example.org/boats"));
    box.setIptcCustomField(7, QStringLiteral("roll 12"));
    const QString saved = QFileInfo(file).absolutePath() + QStringLiteral("/saved.tif");
    for (const QString& target : {file, saved}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(target == file ? box.WriteMetadata(target) : box.SaveFile(target))
            << box.LastError().description.toStdString();
        EXPECT_EQ(exiv2Value(target, QStringLiteral("Iptc.Application2.Caption")),
                  QStringLiteral("Zwei Boote im Hafen, früh"));
        EXPECT_EQ(exiv2Value(target, QStringLiteral("Iptc.Application2.Keywords")),
                  QStringLiteral("harbour"));
        EXPECT_EQ(exiv2Value(target, QStringLiteral("Iptc.Application2.Urgency")),
                  QStringLiteral("3"));

        ImageBox reread;
        ASSERT_TRUE(reread.LoadFile(target));
        EXPECT_EQ(reread.IptcCaption(), QStringLiteral("Zwei Boote im Hafen, früh"));
        EXPECT_EQ(reread.IptcSupplementalCategory(0), QStringLiteral("travel"));
        EXPECT_EQ(reread.IptcTimeCreated(), QTime(6, 30, 0));
        EXPECT_EQ(reread.IptcImageUrl(), QStringLiteral("https://example.org/boats"));
        EXPECT_EQ(reread.IptcCustomField(7), QStringLiteral("roll 12"));
        EXPECT_EQ(reread.ExifValueByName(QStringLiteral("Model")),
                  QStringLiteral("Canon PowerShot A80"));
    }
}

// A .ffo file is the bare IPTC-IIM record, so any tool that writes one can make it.
TEST_F(MetadataTest, IptcFileIsTheRawRecord) {
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(20, 20)));
    box.setIptcHeadline(QStringLiteral("Template headline"));
    box.IptcAddKeyword(QStringLiteral("one"));
    const QString ffo = dir.filePath(QStringLiteral("template.ffo"));
    ASSERT_TRUE(box.IptcSaveFile(ffo));
    const QByteArray record = readAll(ffo);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(quint8(record[0]), 0x1C); // a dataset marker, nothing around the record
    EXPECT_TRUE(record.contains("Template headline"));

    ImageBox other;
    ASSERT_TRUE(other.LoadFile(camera()));
    other.setIptcCity(QStringLiteral("replaced"));
    ASSERT_TRUE(other.IptcLoadFile(ffo));
    EXPECT_EQ(other.IptcHeadline(), QStringLiteral("Template headline"));
    EXPECT_EQ(other.IptcKeyword(0), QStringLiteral("one"));
    EXPECT_EQ(other.IptcCity(), QString());

    const QString junk = dir.filePath(QStringLiteral("junk.ffo"));
    imageboxtest::writeAll(junk, "not a record");
    EXPECT_FALSE(other.IptcLoadFile(junk));
    EXPECT_EQ(other.IptcHeadline(), QStringLiteral("Template headline"));

    // A template saved from an image without IPTC loads back as "no fields".
    ImageBox empty;
    ASSERT_TRUE(empty.setBitmapHandle(testsupport::makePhoto(8, 8)));
    empty.setIptcCaption(QStringLiteral("Grüße"));
    empty.setIptcCaption(QString());
    EXPECT_FALSE(empty.HasIptc());
    const QString none = dir.filePath(QStringLiteral("none.ffo"));
    ASSERT_TRUE(empty.IptcSaveFile(none));
    ASSERT_TRUE(other.IptcLoadFile(none));
    EXPECT_FALSE(other.HasIptc());
}

// A picture never read from a file (scanned, pasted, new) shows empty IPTC fields, also those
// kept in our own XMP namespace. It runs in a process of its own, where no file was read before.
TEST(MetadataFirstUse, IptcFieldsOfAPictureNeverReadFromAFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ImageBox fresh;
            fresh.setBitmapHandle(testsupport::makePhoto(8, 8));
            try {
                std::exit(fresh.IptcImageUrl().isEmpty() ? 0 : 1);
            } catch (const std::exception&) {
                std::exit(2);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

// Annotating a multi-page TIFF, PNG or PSD in place keeps every page and the pixels.
TEST_F(MetadataTest, WritingMetadataKeepsPagesOfOtherFormats) {
    const QString tiff = dir.filePath(QStringLiteral("pages.tif"));
    for (unsigned page = 1; page <= 3; ++page) {
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(30 + int(page), 20, page)));
        ASSERT_TRUE(box.AppendTiffPage(tiff, QString(), 0));
    }
    const QString png = dir.filePath(QStringLiteral("one.png"));
    const QString psd = dir.filePath(QStringLiteral("one.psd"));
    ASSERT_TRUE(box.SaveFile(png));
    ASSERT_TRUE(box.SaveFile(psd));

    for (const QString& file : {tiff, png, psd}) {
        SCOPED_TRACE(file.toStdString());
        ImageBox annotated;
        ASSERT_TRUE(annotated.LoadFile(file));
        const QImage pixels = annotated.Picture();
        ASSERT_TRUE(annotated.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Pat")));
        annotated.setIptcHeadline(QStringLiteral("Pages"));
        ASSERT_TRUE(annotated.WriteMetadata(file))
            << annotated.LastError().description.toStdString();
        EXPECT_EQ(exiv2Value(file, QStringLiteral("Exif.Image.Artist")), QStringLiteral("Pat"));

        ImageBox reread;
        ASSERT_TRUE(reread.LoadFile(file));
        EXPECT_EQ(reread.Picture(), pixels);
        EXPECT_EQ(reread.IptcHeadline(), QStringLiteral("Pages"));
    }
    EXPECT_EQ(box.PageCount(tiff), 3);
    ImageBox third;
    third.PageIndex = 3;
    ASSERT_TRUE(third.LoadFile(tiff));
    EXPECT_EQ(third.Picture(), testsupport::makePhoto(33, 20, 3));

    // A format without metadata is refused, not reported as done.
    const QString bmp = dir.filePath(QStringLiteral("one.bmp"));
    ASSERT_TRUE(box.SaveFile(bmp));
    EXPECT_FALSE(box.WriteMetadata(bmp));
    EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::UnsupportedFormat));
}

// An edited image is saved with its own size in the EXIF block and the camera's other facts.
TEST_F(MetadataTest, EditedImageCarriesItsMetadataWithTheNewSize) {
    ASSERT_TRUE(box.LoadFile(camera()));
    ASSERT_TRUE(box.ResizeTo(80, 60));
    const QString saved = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(box.SaveFile(saved));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Photo.PixelXDimension")),
              QStringLiteral("80"));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Photo.PixelYDimension")),
              QStringLiteral("60"));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Model")),
              QStringLiteral("Canon PowerShot A80"));
}

// Tags whose names differ from the metadata library's are written and read under the program's
// names, which the metadata lists and the template files use.
TEST_F(MetadataTest, AliasedTagNamesRoundTrip) {
    ASSERT_TRUE(box.LoadFile(camera()));
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"RelatedAudioFile", "SND00001.WAV"}, {"Threshholding", "2"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(box.ExifSetTag(QLatin1String(c.name), QLatin1String(c.value))) << c.name;
        EXPECT_EQ(box.ExifValueByName(QLatin1String(c.name)), QLatin1String(c.value)) << c.name;
    }
    QStringList names;
    for (int i = 0; i < box.ExifCount(); ++i)
        names << box.ExifName(i);
    EXPECT_TRUE(names.contains(QStringLiteral("RelatedAudioFile")));
    EXPECT_TRUE(names.contains(QStringLiteral("Threshholding")));
    EXPECT_FALSE(names.contains(QStringLiteral("RelatedSoundFile")));
}

// Pixels decoded elsewhere at a reduced scale go out with the camera's metadata, read from the
// file's bytes; pixels the box cannot take leave it empty with the reason.
TEST_F(MetadataTest, DecodedPixelsTakeTheFilesMetadata) {
    const QString file = camera();
    const QByteArray bytes = readAll(file);
    QImageReader reader(file);
    const QSize half = reader.size() / 2;
    reader.setScaledSize(half);
    const QImage pixels = reader.read();
    ASSERT_EQ(pixels.size(), half);

    ASSERT_TRUE(box.LoadDecoded(file, bytes, pixels)) << box.LastError().description.toStdString();
    EXPECT_FALSE(box.LoadFailed());
    EXPECT_EQ(QSize(box.ImageWidth(), box.ImageHeight()), half);
    EXPECT_EQ(box.BitsPerPixel(), 24);
    const QString saved = dir.filePath(QStringLiteral("half.jpg"));
    ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Model")),
              QStringLiteral("Canon PowerShot A80"));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Photo.PixelXDimension")),
              QString::number(half.width()));
    const QString makerNote = makerNoteEntries(file);
    ASSERT_GT(makerNote.count(QLatin1Char('\n')), 20);
    EXPECT_EQ(makerNoteEntries(saved), makerNote);

    const struct {
        QImage pixels;
        ImageBoxErrorCode code;
    } refused[] = {
        {QImage(), ImageBoxErrorCode::DecodeFailed},
        {QImage(70000, 1, QImage::Format_RGB32), ImageBoxErrorCode::ImageTooLarge},
    };
    for (const auto& c : refused) {
        ASSERT_TRUE(box.LoadDecoded(file, bytes, pixels));
        EXPECT_FALSE(box.LoadDecoded(file, bytes, c.pixels));
        EXPECT_EQ(box.LastError().number, long(c.code));
        EXPECT_TRUE(box.LastError().description.contains(file));
        EXPECT_TRUE(box.LoadFailed());
        EXPECT_FALSE(box.HasImage());
        EXPECT_EQ(box.ExifCount(), 0);
    }
}

// What other programs put beside EXIF stays with the photo: a new encode keeps the XMP packet
// (as it was, when it cannot be parsed), every comment and the colour profile, and gets an EXIF
// thumbnail of its own pixels; writing metadata back into the file keeps them as well.
TEST_F(MetadataTest, SavedImageKeepsXmpCommentsAndProfile) {
    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    ASSERT_FALSE(icc.isEmpty());
    testsupport::JpegExtras extras;
    extras.xmpPacket = testsupport::keywordsXmpPacket(true);
    extras.iccProfile = icc;
    extras.comments = {"Licence: CC BY 4.0, Ann Example", "Second note"};
    const QString source = dir.filePath(QStringLiteral("extras.jpg"));
    ASSERT_TRUE(
        imageboxtest::writeAll(source, testsupport::withJpegExtras(readAll(camera()), extras)));

    const auto expectProfile = [&](const QString& file, const QByteArray& expected) {
        QProcess exiv2;
        exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-pC"), file});
        ASSERT_TRUE(exiv2.waitForFinished(30000));
        EXPECT_TRUE(exiv2.readAllStandardOutput() == expected)
            << "the colour profile, byte for byte";
    };
    auto expectExtras = [&](const QString& file, const QByteArray& profile) {
        const QString xmp = run(QStringLiteral("exiv2"), {QStringLiteral("-pX"), file});
        EXPECT_TRUE(xmp.contains(QLatin1String("<rdf:li>holiday</rdf:li>"))) << xmp.toStdString();
        EXPECT_EQ(xmp.count(QLatin1String("<xmp:Rating>5</xmp:Rating>")), 2);
        const QString structure = run(QStringLiteral("exiv2"), {QStringLiteral("-pS"), file});
        EXPECT_TRUE(structure.contains(QLatin1String("Licence: CC BY 4.0")))
            << structure.toStdString();
        EXPECT_TRUE(structure.contains(QLatin1String("Second note")));
        expectProfile(file, profile);
    };

    ASSERT_TRUE(box.LoadFile(source)) << box.LastError().description.toStdString();
    ASSERT_TRUE(box.ResizeTo(200, 150));
    const QString colour = dir.filePath(QStringLiteral("colour.jpg"));
    ASSERT_TRUE(box.SaveFile(colour)) << box.LastError().description.toStdString();
    {
        SCOPED_TRACE("new encode");
        expectExtras(colour, icc);
    }
    // In grey, the RGB profile fits no pixel and is left out; the rest is kept.
    box.ColorFormat = int(ColorFormatCode::Greys256);
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
    {
        SCOPED_TRACE("new encode in grey");
        expectExtras(saved, QByteArray());
    }
    // Other formats keep it in their own place where it fits; the exiv2 command reads no PSD,
    // which is written in colour whatever is asked.
    const std::pair<const char*, int> others[] = {{"saved.png", int(ColorFormatCode::TrueColor24)},
                                                  {"grey.png", -1},
                                                  {"saved.tif", int(ColorFormatCode::TrueColor24)},
                                                  {"saved.psd", -1}};
    for (const auto& [other, format] : others) {
        SCOPED_TRACE(other);
        box.ColorFormat = format < 0 ? int(ColorFormatCode::Greys256) : format;
        const bool grey = QByteArray(other).startsWith("grey");
        ASSERT_TRUE(box.SaveFile(dir.filePath(QLatin1String(other))))
            << box.LastError().description.toStdString();
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
                       {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"),
                        dir.filePath(QLatin1String(other))});
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        EXPECT_TRUE(exiftool.readAllStandardOutput() == (grey ? QByteArray() : icc))
            << "the colour profile, byte for byte";
    }
    box.ColorFormat = int(ColorFormatCode::Greys256);
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Photo.PixelXDimension")),
              QStringLiteral("200"));
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Model")),
              QStringLiteral("Canon PowerShot A80"));

    // The thumbnail shows the saved picture: its shape, in grey.
    ASSERT_TRUE(run(QStringLiteral("exiv2"),
                    {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-et"),
                     QStringLiteral("-l"), dir.path(), saved})
                    .isEmpty());
    const QImage thumbnail(dir.filePath(QStringLiteral("saved-thumb.jpg")));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(160, 120));
    EXPECT_TRUE(thumbnail.isGrayscale());

    // Metadata written back into the file in place.
    ASSERT_TRUE(box.LoadFile(source));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
    ASSERT_TRUE(box.WriteMetadata(source)) << box.LastError().description.toStdString();
    {
        SCOPED_TRACE("written in place");
        expectExtras(source, icc);
    }
    EXPECT_EQ(exiv2Value(source, QStringLiteral("Exif.Image.Artist")),
              QStringLiteral("Ann Example"));
}

// An XMP packet larger than one JPEG segment continues in segments of its own, which a new encode
// keeps with the main packet; a PNG or a TIFF, which hold any packet whole, gets it joined, and a
// JPEG made from that PNG splits it again.
TEST_F(MetadataTest, XmpLargerThanOneSegmentIsKept) {
    QString description;
    for (int i = 0; description.size() < 90000; ++i)
        description += QStringLiteral("Harbour at dawn, frame %1. ").arg(i);
    const QString text = dir.filePath(QStringLiteral("description.txt"));
    ASSERT_TRUE(imageboxtest::writeAll(text, description.toUtf8()));
    const QString source = camera();
    run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                     QStringLiteral("-XMP-dc:Title=Harbour"),
                                     QStringLiteral("-XMP-dc:Description<=") + text, source});
    ASSERT_TRUE(run(QStringLiteral("exiv2"), {QStringLiteral("-pS"), source})
                    .contains(QLatin1String("http://ns.adobe.com/xmp/extensio")));

    ASSERT_TRUE(box.LoadFile(source)) << box.LastError().description.toStdString();
    for (const char* extension : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(extension);
        const QString saved = dir.filePath(QStringLiteral("saved.") + QLatin1String(extension));
        ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
        EXPECT_EQ(run(QStringLiteral("exiftool"),
                      {QStringLiteral("-b"), QStringLiteral("-XMP-dc:Description"), saved}),
                  description);
        EXPECT_EQ(run(QStringLiteral("exiftool"),
                      {QStringLiteral("-b"), QStringLiteral("-XMP-dc:Title"), saved}),
                  QStringLiteral("Harbour"));
        const QString warnings =
            run(QStringLiteral("exiftool"), {QStringLiteral("-warning"), saved}).trimmed();
        EXPECT_EQ(warnings, QString()) << warnings.toStdString();
    }
    ASSERT_TRUE(box.LoadFile(dir.filePath(QStringLiteral("saved.png"))));
    const QString again = dir.filePath(QStringLiteral("again.jpg"));
    ASSERT_TRUE(box.SaveFile(again)) << box.LastError().description.toStdString();
    EXPECT_EQ(run(QStringLiteral("exiftool"),
                  {QStringLiteral("-b"), QStringLiteral("-XMP-dc:Description"), again}),
              description);
    EXPECT_EQ(run(QStringLiteral("exiftool"), {QStringLiteral("-warning"), again}).trimmed(),
              QString());
}

// A new file's EXIF is valid for its own format, whatever format the photo came from: a camera's
// JPEG saved as TIFF, and a TIFF without a resolution and with a colour profile saved as JPEG.
TEST_F(MetadataTest, NewFilesValidateInTheirOwnFormat) {
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(64, 48, 3)));
    ASSERT_TRUE(box.SaveFile(tiff)) << box.LastError().description.toStdString();
    const QString icc = dir.filePath(QStringLiteral("profile.icc"));
    ASSERT_TRUE(imageboxtest::writeAll(icc, QColorSpace(QColorSpace::SRgb).iccProfile()));
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
         QStringLiteral("-XResolution="), QStringLiteral("-YResolution="),
         QStringLiteral("-ResolutionUnit="), QStringLiteral("-Artist=Ann Example"),
         QStringLiteral("-ICC_Profile<=") + icc, tiff});
    const struct {
        QString source;
        QString saved;
    } cases[] = {{camera(), QStringLiteral("camera.tif")}, {tiff, QStringLiteral("scan.jpg")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        ASSERT_TRUE(box.LoadFile(c.source)) << box.LastError().description.toStdString();
        const QString saved = dir.filePath(c.saved);
        ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
        const std::string validation = run(QStringLiteral("exiftool"),
                                           {QStringLiteral("-validate"), QStringLiteral("-warning"),
                                            QStringLiteral("-a"), saved})
                                           .trimmed()
                                           .toStdString();
        EXPECT_EQ(validation, "Validate                        : OK");
    }
    const QString scan = dir.filePath(QStringLiteral("scan.jpg"));
    EXPECT_EQ(exiv2Value(scan, QStringLiteral("Exif.Image.Artist")), QStringLiteral("Ann Example"));
    // The TIFF's profile tag becomes the JPEG's profile segment, not a copy inside its EXIF.
    EXPECT_EQ(exiv2Value(scan, QStringLiteral("Exif.Image.InterColorProfile")), QString());
    EXPECT_EQ(run(QStringLiteral("exiv2"), {QStringLiteral("-pS"), scan})
                  .count(QLatin1String("ICC_PROFILE")),
              1);
}

// A JPEG holds its EXIF in one segment of 64 KB. A block near that size keeps every attribute in a
// new encode (the thumbnail made for it is made smaller, or gives way and is named), and an edit
// that would outgrow the segment is refused with its reason, the file left as it was, instead of
// losing the largest tag.
TEST_F(MetadataTest, ExifNearTheSegmentLimitLosesNoAttribute) {
    const QString comment = dir.filePath(QStringLiteral("comment.txt"));
    ASSERT_TRUE(imageboxtest::writeAll(comment, QByteArray(56800, 'c')));
    const QString source = camera();
    run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                     QStringLiteral("-UserComment<=") + comment, source});
    const auto commentLength = [](const QString& file) {
        return run(QStringLiteral("exiftool"),
                   {QStringLiteral("-b"), QStringLiteral("-UserComment"), file})
            .size();
    };
    ASSERT_EQ(commentLength(source), 56800);

    // With a long artist the block fits only with a smaller thumbnail, or none.
    ASSERT_TRUE(box.LoadFile(source)) << box.LastError().description.toStdString();
    const QString artist(2000, QLatin1Char('B'));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), artist));
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
    EXPECT_EQ(commentLength(saved), 56800);
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Artist")), artist);
    EXPECT_FALSE(makerNoteEntries(saved).isEmpty());
    const qsizetype thumbnail =
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), saved})
            .size();
    EXPECT_TRUE(thumbnail > 0 ? thumbnail < 4000
                              : box.MetadataLeftOut().contains(QLatin1String("thumbnail")))
        << thumbnail << " " << box.MetadataLeftOut().toStdString();

    ASSERT_TRUE(box.LoadFile(source));

    const QByteArray before = readAll(source);
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QString(9000, QLatin1Char('A'))));
    EXPECT_FALSE(box.WriteMetadata(source));
    // Named as the photographer meets it, not by the metadata library's key.
    const QString refused = box.LastError().description;
    EXPECT_TRUE(refused.contains(QLatin1String("UserComment")) &&
                !refused.contains(QLatin1String("Exif.")))
        << refused.toStdString();
    EXPECT_TRUE(readAll(source) == before);

    // Written back in place, a block that still fits keeps every attribute and the maker note.
    const QString makerNote = makerNoteEntries(source);
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QString(100, QLatin1Char('C'))));
    ASSERT_TRUE(box.WriteMetadata(source)) << box.LastError().description.toStdString();
    EXPECT_EQ(commentLength(source), 56800);
    EXPECT_EQ(exiv2Value(source, QStringLiteral("Exif.Image.Artist")),
              QString(100, QLatin1Char('C')));
    EXPECT_EQ(makerNoteEntries(source), makerNote);
}

// A profile whose size field (its first four bytes) is not its length: the metadata library
// refuses it, and every other field of the file with it. The box reads the profile as the
// thumbnails do, so both show the photo alike, and the photo keeps its EXIF.
TEST_F(MetadataTest, AProfileWithAWrongSizeFieldIsReadAsTheThumbnailsReadIt) {
    const QByteArray good = testsupport::proPhotoProfile(2);
    const auto withSizeField = [&good](quint32 size) {
        QByteArray profile = good;
        qToBigEndian(size, profile.data());
        return profile;
    };
    // A size field past the end is read up to the end; one short of it cuts the tags off.
    const struct {
        const char* what;
        QByteArray profile;
        bool shownConverted;
    } cases[] = {{"absurd", withSizeField(0x7FFFFFFF), true},
                 {"too small", withSizeField(200), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::JpegExtras extras;
        extras.iccProfile = c.profile;
        const QString file = dir.filePath(QStringLiteral("profile.jpg"));
        ASSERT_TRUE(
            imageboxtest::writeAll(file, testsupport::withJpegExtras(readAll(camera()), extras)));
        QFile thumbnails(file);
        ASSERT_TRUE(thumbnails.open(QIODevice::ReadOnly));
        EXPECT_EQ(embeddedprofile::of(thumbnails), c.profile);

        ImageBox loaded;
        ASSERT_TRUE(loaded.LoadFile(file)) << loaded.LastError().description.toStdString();
        EXPECT_EQ(loaded.colourProfile(), c.profile);
        EXPECT_EQ(screencolours::changesColours(loaded.colourProfile()), c.shownConverted);
        EXPECT_EQ(loaded.ExifValueByName(QStringLiteral("Make")), QStringLiteral("Canon"));
    }
}

namespace {

// A little-endian RGB TIFF of 8 x 8 grey pixels in one strip whose main directory holds an image
// editor's layers (ImageSourceData, tag 0x935C) of `layerBytes` bytes.
QByteArray layeredTiff(int layerBytes) {
    constexpr int kSide = 8;
    QByteArray file("II*\0", 4);
    const auto put16 = [&file](quint16 v) { file += char(v & 0xFF), file += char(v >> 8); };
    const auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)), put16(quint16(v >> 16)); };
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint32 pixels = 8;
    const quint32 bitsAt = pixels + kSide * kSide * 3;
    const quint32 layersAt = bitsAt + 6;
    const quint32 directoryAt = layersAt + quint32(layerBytes);
    const Entry entries[] = {
        {256, 3, 1, kSide},
        {257, 3, 1, kSide},
        {258, 3, 3, bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, 1, pixels},
        {277, 3, 1, 3},
        {278, 3, 1, kSide},
        {279, 4, 1, kSide * kSide * 3},
        {0x935C, 7, quint32(layerBytes), layersAt},
    };
    put32(directoryAt);
    file += QByteArray(kSide * kSide * 3, char(0x80));
    put16(8), put16(8), put16(8);
    file += QByteArray(layerBytes, char(0x5A));
    put16(quint16(std::size(entries)));
    for (const Entry& e : entries) {
        put16(e.tag), put16(e.type), put32(e.count);
        put32(e.value);
    }
    put32(0);
    return file;
}

} // namespace

// A layered TIFF from an image editor was refused as JPEG: its 188 kB of layers were counted into
// an EXIF block larger than a JPEG holds. The layers are left out of every saved file and named.
TEST_F(MetadataTest, AnImageEditorsLayersAreLeftOutAndNamed) {
    const QString layered = dir.filePath(QStringLiteral("layered.tif"));
    QFile file(layered);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(layeredTiff(188 * 1024));
    file.close();
    ASSERT_TRUE(box.LoadFile(layered)) << box.LastError().description.toStdString();
    for (const char* name : {"saved.jpg", "saved.tif"}) {
        SCOPED_TRACE(name);
        const QString saved = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
        EXPECT_TRUE(box.MetadataLeftOut().contains(QLatin1String("0x935C")))
            << box.MetadataLeftOut().toStdString();
        EXPECT_LT(QFileInfo(saved).size(), 64 * 1024);
    }
}
