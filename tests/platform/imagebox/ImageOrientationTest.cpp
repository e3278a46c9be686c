// Photos held sideways by the camera: the box holds them upright, keeps the stored tag for the
// metadata, and what it encodes says Orientation 1 with a thumbnail of the upright picture.
#include "ImageOrientation.h"

#include "ImageBox.h"
#include "ImageBoxTestSupport.h"
#include "JpegFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using imageboxtest::exiv2Value;
using imageboxtest::readAll;
using imageboxtest::run;
using imageboxtest::writeAll;
using testsupport::orientedPng;

namespace {

const QSize kUpright(96, 64);

// The pixels as the file stores them, whatever its tag says.
QImage storedPixels(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace

TEST(ImageOrientationTest, EveryOrientationLoadsUprightAndSavesUpright) {
    QTemporaryDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString source = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
        ASSERT_TRUE(writeAll(source, testsupport::orientedJpeg(
                                         testsupport::quarteredPicture(kUpright), orientation)));
        EXPECT_EQ(imageorientation::readFile(source), orientation);

        ImageBox box;
        ASSERT_TRUE(box.LoadFile(source)) << box.LastError().description.toStdString();
        EXPECT_EQ(box.Picture().size(), kUpright);
        EXPECT_EQ(testsupport::quartersWrong(box.Picture()).toStdString(), "");
        // The metadata shows the tag the file stores.
        EXPECT_EQ(box.ExifValueByName(QStringLiteral("Orientation")).toInt(), orientation);

        const QString saved = dir.filePath(QStringLiteral("saved%1.jpg").arg(orientation));
        ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
        EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Orientation")), "1");
        EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Make")), "Canon");
        EXPECT_EQ(testsupport::quartersWrong(storedPixels(saved)).toStdString(), "");
    }
}

// A TIFF says its orientation in its own directory; the decoder leaves the rows as stored so that
// every orientation is turned once, by the box.
TEST(ImageOrientationTest, TiffOrientationIsTurnedOnce) {
    QTemporaryDir dir;
    for (int orientation : {3, 6, 7}) {
        SCOPED_TRACE(orientation);
        const QString jpeg = dir.filePath(QStringLiteral("o.jpg"));
        ASSERT_TRUE(writeAll(
            jpeg, testsupport::orientedJpeg(testsupport::quarteredPicture(kUpright), orientation)));
        const QString tiff = dir.filePath(QStringLiteral("o%1.tif").arg(orientation));
        ImageBox writer;
        ASSERT_TRUE(writer.setBitmapHandle(storedPixels(jpeg)));
        ASSERT_TRUE(writer.SaveFile(tiff)) << writer.LastError().description.toStdString();
        run(QStringLiteral("tiffset"),
            {QStringLiteral("-s"), QStringLiteral("274"), QString::number(orientation), tiff});
        ASSERT_EQ(imageorientation::readFile(tiff), orientation);

        ImageBox box;
        ASSERT_TRUE(box.LoadFile(tiff)) << box.LastError().description.toStdString();
        EXPECT_EQ(testsupport::quartersWrong(box.Picture()).toStdString(), "");
    }
}

// A PNG says its orientation in an eXIf chunk, as cameras and phones write it, and keeps it there
// when its metadata is written.
TEST(ImageOrientationTest, PngOrientationIsTurnedOnce) {
    QTemporaryDir dir;
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const QString jpeg = dir.filePath(QStringLiteral("o.jpg"));
        ASSERT_TRUE(writeAll(
            jpeg, testsupport::orientedJpeg(testsupport::quarteredPicture(kUpright), orientation)));
        const QString png = dir.filePath(QStringLiteral("o%1.png").arg(orientation));
        ASSERT_TRUE(storedPixels(jpeg).save(png));
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
             QStringLiteral("-Orientation=%1").arg(orientation), png});
        ASSERT_EQ(imageorientation::readFile(png), orientation);

        ImageBox box;
        ASSERT_TRUE(box.LoadFile(png)) << box.LastError().description.toStdString();
        EXPECT_EQ(testsupport::quartersWrong(box.Picture()).toStdString(), "");
        const QString saved = dir.filePath(QStringLiteral("saved%1.jpg").arg(orientation));
        ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
        EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Orientation")), "1");
        EXPECT_EQ(testsupport::quartersWrong(storedPixels(saved)).toStdString(), "");

        // Written back in place, the EXIF stays in its eXIf chunk, where readers look for it.
        box.setIptcHeadline(QStringLiteral("Harbour"));
        ASSERT_TRUE(box.WriteMetadata(png)) << box.LastError().description.toStdString();
        EXPECT_EQ(imageorientation::readFile(png), orientation);
        EXPECT_EQ(exiv2Value(png, QStringLiteral("Iptc.Application2.Headline")), "Harbour");
        const std::string validation =
            run(QStringLiteral("exiftool"), {QStringLiteral("-validate"),
                                             QStringLiteral("-warning"), QStringLiteral("-a"), png})
                .trimmed()
                .toStdString();
        EXPECT_EQ(validation, "Validate                        : OK");
    }
}

// The other places readers find a PNG's or a WebP's EXIF: the hexadecimal text of a raw profile
// chunk, compressed or not, and a WebP's EXIF chunk. Each is turned once, and the new file says
// Orientation 1 over upright pixels.
TEST(ImageOrientationTest, WebpAndPngTextExifAreTurnedOnce) {
    using testsupport::PngExif;
    const QImage upright = testsupport::quarteredPicture(kUpright);
    const struct {
        const char* name;
        std::function<QByteArray(int)> make;
    } carriers[] = {
        {"raw.png", [&](int o) { return orientedPng(upright, o, PngExif::CompressedText); }},
        {"plain.png", [&](int o) { return orientedPng(upright, o, PngExif::PlainText); }},
        {"intl.png", [&](int o) { return orientedPng(upright, o, PngExif::InternationalText); }},
        {"camera.webp", [&](int o) { return testsupport::orientedWebp(upright, o); }},
    };
    QTemporaryDir dir;
    for (const auto& carrier : carriers)
        for (int orientation : {3, 6}) {
            SCOPED_TRACE(std::string(carrier.name) + " " + std::to_string(orientation));
            const QString source = dir.filePath(QLatin1String(carrier.name));
            ASSERT_TRUE(writeAll(source, carrier.make(orientation)));
            EXPECT_EQ(imageorientation::readFile(source), orientation);

            ImageBox box;
            ASSERT_TRUE(box.LoadFile(source)) << box.LastError().description.toStdString();
            EXPECT_EQ(testsupport::quartersWrong(box.Picture()).toStdString(), "");
            const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
            ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
            EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Orientation")), "1");
            EXPECT_EQ(testsupport::quartersWrong(storedPixels(saved)).toStdString(), "");
        }
}

// Some converters write a PNG's EXIF twice; readers take the first chunk, and so do the listing
// (each row once) and the turn. A raw profile after it counts no more than a second eXIf.
TEST(ImageOrientationTest, FirstExifChunkOfAPngCounts) {
    const QImage upright = testsupport::quarteredPicture(kUpright);
    const QByteArray first = orientedPng(upright, 6, testsupport::PngExif::ExifChunk);
    const QByteArray withText = orientedPng(upright, 3, testsupport::PngExif::CompressedText);
    const qsizetype text = withText.indexOf("zTXt");
    const QByteArray textData =
        withText.mid(text + 4, qFromBigEndian<quint32>(withText.constData() + text - 4));
    const std::pair<QByteArray, QByteArray> seconds[] = {
        {"eXIf", testsupport::orientationExif(3).mid(6)}, {"zTXt", textData}};
    QTemporaryDir dir;
    for (const auto& [type, data] : seconds) {
        SCOPED_TRACE(type.toStdString());
        const QByteArray png = testsupport::withPngChunk(first, type, data);
        const QString path = dir.filePath(QStringLiteral("twice.png"));
        ASSERT_TRUE(writeAll(path, png));
        EXPECT_EQ(imageorientation::readFile(path), 6);
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path)) << box.LastError().description.toStdString();
        EXPECT_EQ(testsupport::quartersWrong(box.Picture()).toStdString(), "");
        QStringList names;
        for (int i = 0; i < box.ExifCount(); ++i)
            names << box.ExifName(i);
        EXPECT_EQ(names.count(QStringLiteral("Orientation")), 1) << names.join(' ').toStdString();
        EXPECT_EQ(names.count(QStringLiteral("Make")), 1);
        EXPECT_EQ(box.ExifValueByName(QStringLiteral("Orientation")).toInt(), 6);
    }
}

// A tag the loader cannot read as one (a LONG where EXIF wants a SHORT) turns nothing; the new
// file keeps it over the pixels as stored rather than call them upright.
TEST(ImageOrientationTest, OnlyTurnedPicturesAreCalledUpright) {
    const QImage upright = testsupport::quarteredPicture(kUpright);
    QByteArray jpeg = testsupport::orientedJpeg(upright, 6);
    const qsizetype entry = jpeg.indexOf(QByteArray::fromHex("011200030000000100060000"));
    ASSERT_GT(entry, 0);
    jpeg.replace(entry, 12, QByteArray::fromHex("011200040000000100000006"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("long.jpg"));
    ASSERT_TRUE(writeAll(source, jpeg));
    ASSERT_EQ(imageorientation::readFile(source), 1);

    ImageBox box;
    ASSERT_TRUE(box.LoadFile(source));
    EXPECT_EQ(box.Picture().size(), kUpright.transposed());
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Image.Orientation")), "6");
}

// Metadata written back into the file leaves its pixels as stored, so the tag stays (and its XMP
// copy follows it when it is changed); a new encode of a camera photo gets a thumbnail directory
// that says its resolution, as EXIF requires.
TEST(ImageOrientationTest, TagStaysInPlaceAndThumbnailDirectoryIsComplete) {
    QTemporaryDir dir;
    const QString sideways = dir.filePath(QStringLiteral("sideways.jpg"));
    ASSERT_TRUE(
        writeAll(sideways, testsupport::orientedJpeg(testsupport::quarteredPicture(kUpright), 6)));
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(sideways));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
    ASSERT_TRUE(box.WriteMetadata(sideways)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(sideways, QStringLiteral("Exif.Image.Orientation")), "6");

    // A tag set or removed on purpose (a template may name it) changes its XMP copy alike.
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
         QStringLiteral("-XMP-tiff:Orientation=6"), sideways});
    ASSERT_TRUE(box.LoadFile(sideways));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Orientation"), QStringLiteral("3")));
    ASSERT_TRUE(box.WriteMetadata(sideways)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(sideways, QStringLiteral("Exif.Image.Orientation")), "3");
    EXPECT_EQ(exiv2Value(sideways, QStringLiteral("Xmp.tiff.Orientation")), "3");
    ASSERT_TRUE(box.ExifDeleteTag(QStringLiteral("Orientation")));
    ASSERT_TRUE(box.WriteMetadata(sideways)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(sideways, QStringLiteral("Exif.Image.Orientation")), "");
    EXPECT_EQ(exiv2Value(sideways, QStringLiteral("Xmp.tiff.Orientation")), "");

    const QString camera = dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(
        writeAll(camera, readAll(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")))));
    ASSERT_TRUE(box.LoadFile(camera));
    ASSERT_TRUE(box.ResizeTo(400, 300));
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(box.SaveFile(saved)) << box.LastError().description.toStdString();
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Thumbnail.XResolution")), "180/1");
    EXPECT_EQ(exiv2Value(saved, QStringLiteral("Exif.Thumbnail.ResolutionUnit")), "2");
    const QString validation =
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"), saved})
            .trimmed();
    EXPECT_EQ(validation, QStringLiteral("Validate                        : OK"))
        << validation.toStdString();
}

// A damaged EXIF block, cut anywhere or pointing anywhere, gives "upright" and nothing worse.
TEST(ImageOrientationTest, DamagedTagsReadAsUpright) {
    const QByteArray jpeg =
        testsupport::orientedJpeg(testsupport::quarteredPicture(QSize(16, 16)), 6);
    ASSERT_EQ(imageorientation::read(jpeg), 6);
    for (int cut = 0; cut < 80; ++cut) {
        const int got = imageorientation::read(jpeg.left(cut));
        EXPECT_TRUE(got == 1 || got == 6) << cut;
    }
    const qsizetype tiffStart = jpeg.indexOf("MM");
    QByteArray wild = jpeg;
    wild[tiffStart + 7] = char(0xF0); // the first directory far beyond the segment
    EXPECT_EQ(imageorientation::read(wild), 1);
    QByteArray nine = jpeg;
    const qsizetype value = nine.indexOf(QByteArray::fromHex("0112000300000001")) + 8;
    nine[value + 1] = 9;
    EXPECT_EQ(imageorientation::read(nine), 1);
}
