// Camera blocks laid out as a few cameras and programs leave them, made from the corpus's photos:
// each photo goes through the batch with no task and comes out with every tag exiftool read in it,
// no validation warning it had not, or the loss named as the metadata panel names things.
#include "CameraPhotoFixture.h"
#include "JpegSegments.h"
#include "TestSupport.h"
#include "modMetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace {

using namespace cameraphotos;
using Outcome = BatchItemResult::Outcome;

class CameraBlocksTest : public CameraPhotoTest {
  protected:
    QByteArray corpusPhoto(const char* name) {
        QFile file(testsupport::corpusPath(QStringLiteral("exiv2-test-data/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString write(const QString& name, const QByteArray& jpeg) {
        const QString path = dir.filePath(name + QStringLiteral(".jpg"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        return path;
    }

    QString exiftool(const QStringList& arguments) {
        return testsupport::runProgram(QStringLiteral("exiftool"), arguments).trimmed();
    }

    // The size of the photo's EXIF block as the file stores it.
    static qsizetype blockSize(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? jpegsegments::exifBlock(file.readAll()).size() : 0;
    }
};

// An old camera's heap in APP0 ("II", its header's length, "HEAPJPGM"), its values counted from
// the heap's start: a version text, then the picture's size and colours (28 bytes) at `pictureAt`,
// make and model, then the directory and where it lies.
QByteArray cameraHeap(quint32 pictureAt) {
    constexpr quint32 kHeader = 26;
    const auto le32s = [](std::initializer_list<quint32> numbers) {
        QByteArray bytes;
        for (const quint32 n : numbers) {
            QByteArray four(4, '\0');
            qToLittleEndian(n, four.data());
            bytes += four;
        }
        return bytes;
    };
    QByteArray heap = QByteArray("II", 2) + le32s({kHeader}) + QByteArray("HEAPJPGM");
    heap += QByteArray(int(kHeader) - heap.size(), '\0');
    struct Value {
        quint16 tag;
        QByteArray data;
    };
    const float aspect = 1.0f;
    quint32 aspectBits;
    std::memcpy(&aspectBits, &aspect, 4);
    const QList<Value> values = {
        {0x080C, QByteArray(int(pictureAt - kHeader), 'd')},        // a version
        {0x1810, le32s({640, 480, aspectBits, 0, 8, 24, 1})},       // the picture
        {0x080A, QByteArray("Canon\0Canon PowerShot A5\0\0", 26)}}; // make and model
    QByteArray directory(2, '\0');
    qToLittleEndian(quint16(values.size()), directory.data());
    for (const Value& value : values) {
        QByteArray entry(10, '\0');
        qToLittleEndian(value.tag, entry.data());
        qToLittleEndian(quint32(value.data.size()), entry.data() + 2);
        qToLittleEndian(quint32(heap.size() - kHeader), entry.data() + 6);
        directory += entry;
        heap += value.data;
    }
    const quint32 directoryAt = quint32(heap.size()) - kHeader;
    heap += directory;
    return heap + le32s({directoryAt});
}

// Where the main directory of the JPEG's EXIF lies, from the file's start.
quint32 mainDirectoryAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray jpeg = file.readAll();
    const CraftedBlock block(jpeg);
    return quint32(jpeg.indexOf(QByteArray("Exif\0\0", 6)) + 6) + block.ifd0();
}

QByteArray app0(const QByteArray& payload) {
    QByteArray segment("\xFF\xE0", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return segment + payload;
}

} // namespace

// The blocks the batch once lost something of, or named it in the library's keys:
// - a thumbnail whose offset and length end one byte past the block (a camcorder's), in either
//   byte order: the thumbnail directory's entries stay and a new thumbnail is made;
// - an old camera's heap whose values lie where the new file's EXIF directories do: the heap is
//   put where a reader still reads it;
// - a list of sub-images (SubIFDs) that points at the camera settings: the settings stay, the list
//   goes, named;
// - a GPS directory without an entry, as two phones write it: nothing is lost, nothing named.
TEST_F(CameraBlocksTest, OddCameraBlocksKeepWhatAReaderSawOrNameIt) {
    const QByteArray sony = corpusPhoto("exiv2-sony-dsc-w7.jpg");
    const QByteArray nikon = corpusPhoto("exiv2-nikon-d70.jpg");
    const QByteArray canon = corpusPhoto("exiv2-canon-powershot-s40.jpg");
    const QByteArray panasonic = corpusPhoto("exiv2-panasonic-dmc-fz5.jpg");
    if (sony.isEmpty() || nikon.isEmpty() || canon.isEmpty() || panasonic.isEmpty())
        GTEST_SKIP() << "no corpus beside the checkout";
    QStringList photos;
    for (const auto& [name, jpeg] : {std::pair{"sony", sony}, std::pair{"nikon", nikon}}) {
        CraftedBlock crafted(jpeg);
        crafted.block.chop(1); // the thumbnail is the block's last bytes
        photos << write(QStringLiteral("thumbnail-past-block-%1").arg(name), crafted.jpeg());
    }
    // The heap leads the source, where nothing of the EXIF lies as far from the file's start as
    // a value of the heap from the heap's; the picture's values lie as far from the heap's start
    // as the new file's main directory from its start.
    {
        const QString plain = write(QStringLiteral("plain"), canon);
        const quint32 mainDirectory = mainDirectoryAt(rows({plain}).at(plain).output);
        ASSERT_GT(mainDirectory, 26u);
        photos << write(QStringLiteral("camera-heap"),
                        canon.left(2) + app0(cameraHeap(mainDirectory)) + canon.mid(2));
    }
    {
        CraftedBlock crafted(panasonic);
        crafted.pointerEntry(crafted.plainEntry(crafted.ifd0()), 0x014A, crafted.exifIfd());
        photos << write(QStringLiteral("sub-images-at-camera-settings"), crafted.jpeg());
    }
    {
        CraftedBlock crafted(sony);
        crafted.pointerEntry(crafted.plainEntry(crafted.ifd0()), 0x8825,
                             crafted.appendDirectory({}));
        photos << write(QStringLiteral("empty-gps"), crafted.jpeg());
    }
    const auto saved = rows(photos);
    expectEveryTagKeptOrNamed(saved);

    // A position that was never there is no loss.
    EXPECT_EQ(saved.at(photos.back()).reason, QString());
    photos.removeLast();
    const QString heapOutput = saved.at(photos[2]).output;
    EXPECT_EQ(exiftool({QStringLiteral("-s3"), QStringLiteral("-CIFF:ImageWidth"), heapOutput}),
              QStringLiteral("640"));
    const QString subImages = saved.at(photos.back()).reason;
    EXPECT_TRUE(subImages.contains(modMetadata::fncExifDisplayName(QStringLiteral("SubIFDs"))))
        << subImages.toStdString();
    EXPECT_FALSE(subImages.contains(QLatin1String("Exif."))) << subImages.toStdString();
    for (const QString& photo : photos.mid(0, 2)) {
        const QString output = saved.at(photo).output;
        EXPECT_GT(
            exiftool({QStringLiteral("-s3"), QStringLiteral("-ThumbnailLength"), output}).toInt(),
            0);
        EXPECT_EQ(exiftool({QStringLiteral("-s3"), QStringLiteral("-IFD1:Make"), output}),
                  exiftool({QStringLiteral("-s3"), QStringLiteral("-IFD1:Make"), photo}));
    }
}

// A block of 65,416 to 65,516 bytes without a thumbnail fits its segment: what the program would
// add of its own (Software, the resolution, the chroma siting) gives way, named, and the camera's
// all stays.
TEST_F(CameraBlocksTest, AFullBlockLeavesOutTheProgramsOwnEntriesFirst) {
    const QByteArray canon = corpusPhoto("exiv2-canon-powershot-s40.jpg");
    if (canon.isEmpty())
        GTEST_SKIP() << "no corpus beside the checkout";
    QStringList photos;
    for (const qsizetype target : {65416, 65516}) {
        const QString path = write(QStringLiteral("full-%1").arg(target), canon);
        // The comment grows until the block has the size wanted.
        qsizetype comment = 60000;
        for (int tries = 0; tries < 4 && blockSize(path) != target; ++tries) {
            exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                      QStringLiteral("-IFD1:all="), QStringLiteral("-IFD0:Software="),
                      QStringLiteral("-IFD0:XResolution="), QStringLiteral("-IFD0:YResolution="),
                      QStringLiteral("-IFD0:ResolutionUnit="),
                      QStringLiteral("-IFD0:YCbCrPositioning="),
                      QStringLiteral("-UserComment=") + QString(comment, QLatin1Char('x')), path});
            comment += target - blockSize(path);
        }
        ASSERT_EQ(blockSize(path), target);
        photos << path;
    }
    const auto saved = rows(photos);
    expectEveryTagKeptOrNamed(saved);
    for (const auto& [source, item] : saved) {
        EXPECT_TRUE(item.reason.contains(QLatin1String("Software")) &&
                    item.reason.contains(QLatin1String("X Resolution")))
            << item.reason.toStdString();
        EXPECT_FALSE(item.reason.contains(QLatin1String("Exif."))) << item.reason.toStdString();
        EXPECT_EQ(exiftool({QStringLiteral("-s3"), QStringLiteral("-UserComment"), item.output}),
                  exiftool({QStringLiteral("-s3"), QStringLiteral("-UserComment"), source}));
    }
}

// Readers find a maker's note by Make without the blanks and zeros that close it: a template
// that writes Make with a trailing blank over the camera's own keeps the note.
TEST_F(CameraBlocksTest, AMakeWithATrailingBlankKeepsTheNote) {
    const QString photo =
        testsupport::corpusPath(QStringLiteral("exiv2-test-data/exiv2-bug1202.jpg"));
    if (!QFileInfo::exists(photo))
        GTEST_SKIP() << "no corpus beside the checkout";
    useExifTemplate("\"Make\",\"Canon \"\r\n");
    const auto outputs = save({photo});
    ASSERT_EQ(outputs.size(), 1u);
    expectKeptAsTheCameraWroteThem(outputs);
}

// A converter's image resources besides IPTC (the print resolution, a thumbnail, the IPTC record's
// digest) stay: the thumbnail made anew from the picture, the digest that of the record written.
TEST_F(CameraBlocksTest, TheImageResourcesStayWithTheirDigestUpToDate) {
    const QByteArray canon = corpusPhoto("exiv2-canon-powershot-s40.jpg");
    if (canon.isEmpty())
        GTEST_SKIP() << "no corpus beside the checkout";
    const QString source = write(QStringLiteral("resources"), canon);
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    exiftool({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"),
              QStringLiteral("-w"), dir.filePath(QStringLiteral("%f-small.jpg")), source});
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("resources-small.jpg")), small));
    exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
              QStringLiteral("-IPTC:Keywords=harbour"),
              QStringLiteral("-PhotoshopThumbnail<=") + small, QStringLiteral("-IPTCDigest=new"),
              source});
    {
        // The print resolution, 300 pixels an inch each way, which exiftool does not add.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        file.close();
        const QByteArray resolution("8BIM\x03\xED\0\0\0\0\0\x10"
                                    "\x01\x2C\0\0\0\x01\0\x01\x01\x2C\0\0\0\x01\0\x01",
                                    28);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegsegments::withImageResources(jpeg, resolution +
                                                              jpegsegments::imageResources(jpeg)));
    }
    const auto value = [this](const char* tag, const QString& path) {
        return exiftool({QStringLiteral("-s3"), QStringLiteral("-b"), QLatin1String(tag), path});
    };
    ASSERT_EQ(value("-Photoshop:XResolution", source), QStringLiteral("300"));
    ASSERT_FALSE(value("-PhotoshopThumbnail", source).isEmpty());

    const auto saved = rows({source});
    const BatchItemResult& item = saved.at(source);
    ASSERT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
    EXPECT_TRUE(item.reason.isEmpty()) << item.reason.toStdString();
    EXPECT_EQ(value("-Photoshop:XResolution", item.output), QStringLiteral("300"));
    EXPECT_EQ(value("-IPTC:Keywords", item.output), QStringLiteral("harbour"));
    EXPECT_EQ(value("-IPTCDigest", item.output), value("-CurrentIPTCDigest", item.output));
    const QString thumbnail = value("-PhotoshopThumbnail", item.output);
    EXPECT_FALSE(thumbnail.isEmpty());
    EXPECT_NE(thumbnail, value("-PhotoshopThumbnail", source));
    expectEveryTagKeptOrNamed(saved);
}
