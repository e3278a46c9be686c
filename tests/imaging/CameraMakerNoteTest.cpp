// Camera photos nobody here made, through the batch with no task: each is saved with every value
// of its maker note as exiftool reads it and no validation warning its source did not have. The
// corpus lies beside the checkout (../shared/corpus); without it the test skips.
#include "CameraPhotoFixture.h"
#include "ConvertedPng.h"
#include "ImageBox.h"
#include "JpegSegments.h"
#include "TestSupport.h"
#include "modVessaro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace cameraphotos;
using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

class CameraMakerNoteTest : public CameraPhotoTest {};

} // namespace

// The camera JPEGs of the corpus that decode, among them notes the metadata library cannot read
// back in full (a Nikon preview directory of thousands of entries) and notes it rewrites with other
// values (Canon arrays, Pentax colour matrices).
TEST_F(CameraMakerNoteTest, EveryCameraPhotoIsSavedWithItsMakerNoteAsWritten) {
    QStringList photos;
    for (const char* folder : {"exiv2-test-data", "makernote-faults"}) {
        const QDir corpus(testsupport::corpusPath(QLatin1String(folder)));
        for (const QFileInfo& file : corpus.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files)) {
            ImageBox box;
            if (box.LoadFile(file.absoluteFilePath()) &&
                !box.ExifValueByName(QStringLiteral("Make")).isEmpty())
                photos << file.absoluteFilePath();
        }
    }
    if (photos.isEmpty())
        GTEST_SKIP() << "no corpus beside the checkout";
    EXPECT_GE(photos.size(), 40);
    const auto saved = rows(photos);
    expectEveryTagKeptOrNamed(saved);
    std::map<QString, QString> outputs;
    for (const auto& [source, item] : saved)
        if (item.outcome == Outcome::Saved && !item.reason.contains(QLatin1String("maker note")))
            outputs[source] = item.output;
    expectKeptAsTheCameraWroteThem(outputs);
}

// Camera blocks made odd as some cameras and programs leave them: an entry of a type no reader
// takes (0, 16, 99) in the main or the photo's directory, a directory after the thumbnail's,
// sub-images, a private directory only its maker reads, Make's value stored over the header. Each
// photo is saved with every tag a reader saw, its maker note as the camera wrote it, or the row
// names what went.
TEST_F(CameraMakerNoteTest, OddBlocksKeepWhatAReaderSawOrNameIt) {
    QStringList photos;
    // Two bodies with maker notes, in either byte order, and a block without one.
    for (const char* base : {"exiv2-bug1202.jpg", "exiv2-bug495.jpg", "exiv2-bug501.jpg"}) {
        QFile file(testsupport::corpusPath(QStringLiteral("exiv2-test-data/") + base));
        if (!file.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no corpus beside the checkout";
        const QByteArray jpeg = file.readAll();
        const auto write = [&](const QString& name, const CraftedBlock& crafted) {
            const QString path = dir.filePath(QFileInfo(base).completeBaseName() + '-' + name +
                                              QStringLiteral(".jpg"));
            QFile variant(path);
            ASSERT_TRUE(variant.open(QIODevice::WriteOnly));
            variant.write(crafted.jpeg());
            photos << path;
        };
        const CraftedBlock original(jpeg);
        ASSERT_TRUE(original.valid());
        for (const quint16 type : {0, 16, 99}) {
            for (const bool inPhoto : {false, true}) {
                CraftedBlock crafted = original;
                const quint32 entry =
                    crafted.plainEntry(inPhoto ? crafted.exifIfd() : crafted.ifd0());
                ASSERT_NE(entry, 0u);
                crafted.put(entry + 2, type, 2);
                write(QStringLiteral("type%1-%2").arg(type).arg(inPhoto ? "exif" : "ifd0"),
                      crafted);
            }
        }
        {
            CraftedBlock crafted = original;
            const quint32 ifd1 = crafted.get(crafted.nextOf(crafted.ifd0()), 4);
            ASSERT_NE(ifd1, 0u);
            const quint32 ifd2 = crafted.appendDirectory({{0x0100, 64}, {0x0101, 48}});
            crafted.put(crafted.nextOf(ifd1), ifd2, 4);
            write(QStringLiteral("ifd2"), crafted);
        }
        for (const quint16 tag : {0x014A, 0x8290}) { // sub-images; a maker's private directory
            CraftedBlock crafted = original;
            const quint32 at = crafted.appendDirectory({{0x0001, 7}, {0x0100, 64}});
            crafted.pointerEntry(crafted.plainEntry(crafted.ifd0()), tag, at);
            write(QStringLiteral("pointer%1").arg(tag, 0, 16), crafted);
        }
        {
            CraftedBlock crafted = original;
            const quint32 make = crafted.find(crafted.ifd0(), 0x010F);
            ASSERT_NE(make, 0u);
            crafted.put(make + 4, 6, 4);
            crafted.put(make + 8, 2, 4);
            write(QStringLiteral("make-over-header"), crafted);
        }
    }
    const auto saved = rows(photos);
    expectEveryTagKeptOrNamed(saved);
    std::map<QString, QString> outputs;
    for (const auto& [source, item] : saved)
        if (item.outcome == Outcome::Saved)
            outputs[source] = item.output;
    expectKeptAsTheCameraWroteThem(outputs);
}

// Readers find a maker's note by Make: a template that changes Make refuses every photo with a
// note, one the metadata library reads and one it calls invalid alike, with the reason.
TEST_F(CameraMakerNoteTest, AMakeATemplateChangesRefusesEveryNote) {
    QStringList photos;
    for (const char* name : {"exiv2-bug1202.jpg", "exiv2-bug443.jpg", "exiv2-bug1026.jpg",
                             "exiv2-bug884a.jpg", "exiv2-panasonic-dmc-fz5.jpg"}) {
        const QString path = testsupport::corpusPath(QStringLiteral("exiv2-test-data/") + name);
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << "no corpus beside the checkout";
        photos << path;
    }
    {
        // A Canon note whose entry count the library takes for damage.
        QFile file(photos.front());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        CraftedBlock crafted(file.readAll());
        const quint32 note = crafted.find(crafted.exifIfd(), 0x927C);
        ASSERT_NE(note, 0u);
        crafted.put(crafted.get(note + 8, 4), 9472, 2);
        const QString path = dir.filePath(QStringLiteral("unread-note.jpg"));
        QFile variant(path);
        ASSERT_TRUE(variant.open(QIODevice::WriteOnly));
        variant.write(crafted.jpeg());
        photos << path;
    }
    useExifTemplate("\"Make\",\"Acme\"\r\n");
    const auto saved = rows(photos);
    ASSERT_EQ(saved.size(), std::size_t(photos.size()));
    for (const auto& [source, item] : saved) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(item.outcome, Outcome::Failed);
        EXPECT_TRUE(item.reason.contains(QLatin1String("maker note")) &&
                    item.reason.contains(QLatin1String("another maker's name")) &&
                    item.reason.contains(QLatin1String("Acme")))
            << item.reason.toStdString();
    }
}

// A PNG whose eXIf chunk carries a camera's EXIF as a converter writes it: the main directory's
// chain leads back to itself. The photo is saved with the note as the PNG holds it.
TEST_F(CameraMakerNoteTest, APngWithACamerasExifIsSavedWithIt) {
    const QByteArray png =
        fixtures::convertedCameraPng(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")),
                                     testsupport::makePhoto(160, 120));
    ASSERT_FALSE(png.isEmpty());
    const QString source = dir.filePath(QStringLiteral("converted.png"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();

    ImageBox box;
    ASSERT_TRUE(box.ReadMetadata(source));
    EXPECT_EQ(box.ExifValueByName(QStringLiteral("Model")), QStringLiteral("Canon PowerShot A80"));
    const auto outputs = save({source});
    ASSERT_EQ(outputs.size(), 1u);
    ASSERT_GT(makerNoteValues({source})[source].size(), 20);
    expectKeptAsTheCameraWroteThem(outputs);
}

// A TIFF keeps its maker note where its own offsets say, so the metadata library lays the note
// out again for the JPEG; what of it the library cannot write back (a preview directory it cannot
// read) is left out, and the photo is saved with that named, not refused.
TEST_F(CameraMakerNoteTest, WhatTheLibraryCannotWriteBackOfATiffsNoteIsNamed) {
    const QString camera =
        testsupport::corpusPath(QStringLiteral("makernote-faults/Nikon_COOLPIX_P1.jpg"));
    if (!QFileInfo::exists(camera))
        GTEST_SKIP() << "no corpus beside the checkout";
    const QString source = dir.filePath(QStringLiteral("p1.tif"));
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(100, 75)));
    ASSERT_TRUE(box.SaveFile(source));
    testsupport::runProgram(QStringLiteral("exiftool"),
                            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                             QStringLiteral("-tagsFromFile"), camera, QStringLiteral("-all:all"),
                             source});
    ASSERT_GT(makerNoteValues({source})[source].size(), 20);

    QStandardItemModel basket;
    addBasketRow(basket, QStringLiteral("p1"), source);
    Recorder recorder;
    ImageBox working;
    modVessaro::fncSaveSinglePage(basket, *tasks, working, &recorder, nullptr, nullptr);
    ASSERT_EQ(recorder.items.size(), 1u);
    const BatchItemResult& item = recorder.items.front();
    EXPECT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
    EXPECT_TRUE(item.reason.contains(QLatin1String("maker note was saved without")))
        << item.reason.toStdString();
    EXPECT_FALSE(item.reason.contains(QLatin1String("Nikon3"))) << "the library's name of it";
}

// A photo whose EXIF nearly fills its segment with a small thumbnail: the new encode's thumbnail
// would not fit, so a smaller one is made; the thumbnail directory's own date stays.
TEST_F(CameraMakerNoteTest, AThumbnailThatDoesNotFitIsMadeSmallerAndKeepsItsDate) {
    const QString source = dir.filePath(QStringLiteral("full.jpg"));
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(640, 480, 3)));
        ASSERT_TRUE(box.SaveFile(source));
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(40, 30, 3)));
        ASSERT_TRUE(box.SaveFile(small));
    }
    const auto fill = [&](int comment) {
        testsupport::runProgram(
            QStringLiteral("exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
             QStringLiteral("-ThumbnailImage<=") + small,
             QStringLiteral("-IFD1:ModifyDate=2021:05:06 07:08:09"),
             QStringLiteral("-UserComment=") + QString(comment, QLatin1Char('x')), source});
    };
    const auto blockOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? CraftedBlock(file.readAll()).block : QByteArray();
    };
    const auto value = [](const QString& tag, const QString& path) {
        return testsupport::runProgram(QStringLiteral("exiftool"),
                                       {QStringLiteral("-s3"), QStringLiteral("-n"), tag, path})
            .trimmed();
    };
    // A first save tells the size of the thumbnail the batch makes; the comment then grows until
    // that thumbnail would overflow the segment by a quarter of it.
    fill(10);
    auto saved = rows({source});
    ASSERT_EQ(saved[source].outcome, Outcome::Saved);
    const int made = value(QStringLiteral("-ThumbnailLength"), saved[source].output).toInt();
    ASSERT_GT(made, 2000);
    const int comment = 10 + (0xFFFF - 8 - int(blockOf(saved[source].output).size())) + made / 4;
    fill(comment);
    ASSERT_EQ(value(QStringLiteral("-IFD1:ModifyDate"), source), "2021:05:06 07:08:09");
    QFile::remove(saved[source].output);

    saved = rows({source});
    const BatchItemResult& item = saved[source];
    ASSERT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
    EXPECT_TRUE(item.reason.isEmpty()) << item.reason.toStdString();
    const int kept = value(QStringLiteral("-ThumbnailLength"), item.output).toInt();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, made);
    EXPECT_EQ(value(QStringLiteral("-IFD1:ModifyDate"), item.output), "2021:05:06 07:08:09");
    EXPECT_EQ(value(QStringLiteral("-UserComment"), item.output).size(), comment);
}

// An XMP packet nothing changed goes out byte for byte, as the photo stored it, however its
// writer laid it out.
TEST_F(CameraMakerNoteTest, AnUnchangedXmpPacketIsKeptByteForByte) {
    const QString source = dir.filePath(QStringLiteral("xmp.jpg"));
    {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(64, 48, 5)));
        ASSERT_TRUE(box.SaveFile(source));
    }
    const QString packetPath = dir.filePath(QStringLiteral("packet.xmp"));
    QFile packet(packetPath);
    ASSERT_TRUE(packet.open(QIODevice::WriteOnly));
    packet.write("<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                 "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                 "<rdf:Description rdf:about='' xmlns:MicrosoftPhoto="
                 "'http://ns.microsoft.com/photo/1.0' MicrosoftPhoto:Rating='50' "
                 "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt><rdf:li "
                 "xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title>"
                 "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>");
    packet.close();
    testsupport::runProgram(QStringLiteral("exiftool"),
                            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                             QStringLiteral("-XMP<=") + packetPath, source});
    const auto packetOf = [](const QString& path) {
        return testsupport::runProgram(QStringLiteral("exiftool"),
                                       {QStringLiteral("-b"), QStringLiteral("-XMP"), path});
    };
    ASSERT_TRUE(packetOf(source).contains(QLatin1String("Harbour")));
    const auto saved = rows({source});
    const BatchItemResult& item = saved.at(source);
    ASSERT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
    EXPECT_EQ(packetOf(item.output).toStdString(), packetOf(source).toStdString());
}

// An old camera's heap of its own (APP0 "HEAPJPGM", offsets counted from its start) goes into the
// new picture as it was.
TEST_F(CameraMakerNoteTest, AnOldCamerasHeapSegmentIsKept) {
    const QString source = dir.filePath(QStringLiteral("heap.jpg"));
    {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(64, 48, 7)));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Canon")));
        ASSERT_TRUE(box.SaveFile(source));
    }
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray jpeg = file.readAll();
    file.close();
    const QByteArray heap = QByteArray("II\x1a\0\0\0HEAPJPGM", 14) + QByteArray(40, '\x5a');
    const QByteArray segment = QByteArray("\xFF\xE0", 2) + char((heap.size() + 2) >> 8) +
                               char((heap.size() + 2) & 0xFF) + heap;
    jpeg.insert(2, segment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    ASSERT_EQ(jpegsegments::cameraHeap(jpeg), heap);

    const auto saved = rows({source});
    const BatchItemResult& item = saved.at(source);
    ASSERT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
    QFile output(item.output);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    const QByteArray written = output.readAll();
    EXPECT_EQ(jpegsegments::cameraHeap(written), heap);
    EXPECT_FALSE(jpegsegments::exifBlock(written).isEmpty());
}
