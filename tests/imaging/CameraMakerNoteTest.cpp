// Camera photos nobody here made, through the batch with no task: each is saved with every value
// of its maker note as exiftool reads it and no validation warning its source did not have. The
// corpus lies beside the checkout (../shared/corpus); without it the test skips.
#include "ConvertedPng.h"
#include "ImageBox.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

class Recorder : public BatchObserver {
  public:
    void itemFinished(const BatchItemResult& item) override { items.push_back(item); }
    std::vector<BatchItemResult> items;
};

// What exiftool says of each file: "======== path" opens a file's lines.
std::map<QString, QStringList> exiftoolLines(const QStringList& arguments,
                                             const QStringList& files) {
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), arguments + files);
    exiftool.waitForFinished(240000);
    std::map<QString, QStringList> lines;
    QString file = files.size() == 1 ? files.front() : QString();
    for (const QString& line : QString::fromUtf8(exiftool.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("======== ")))
            file = line.mid(9).trimmed();
        else if (!line.trimmed().isEmpty() && !file.isEmpty())
            lines[file] << line.trimmed();
    }
    return lines;
}

// Where a JPEG's EXIF block (its TIFF header) lies in the file; 0 for other files.
qint64 exifBlockAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray jpeg = file.read(1 << 20);
    qsizetype at = 2;
    while (jpeg.startsWith("\xFF\xD8") && at + 10 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        if (uchar(jpeg[at + 1]) == 0xE1 && jpeg.mid(at + 4, 6) == QByteArray("Exif\0\0", 6))
            return at + 10;
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return 0;
}

// Every maker-note value of each file, "[group] Tag : value" a line. exiftool gives the offsets a
// note holds (a preview's start) from the start of the file: they are told from the EXIF block's
// start, where they lead to the same data wherever the block lies.
std::map<QString, QStringList> makerNoteValues(const QStringList& files) {
    std::map<QString, QStringList> values =
        exiftoolLines({QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                       QStringLiteral("-MakerNotes:all")},
                      files);
    for (auto& [file, lines] : values) {
        const qint64 blockAt = exifBlockAt(file);
        lines.removeIf([](const QString& line) { return !line.startsWith(QLatin1Char('[')); });
        for (QString& line : lines) {
            const qsizetype colon = line.indexOf(QLatin1String(" : "));
            const QString name = line.left(colon).trimmed();
            bool number = false;
            const qint64 offset = line.mid(colon + 3).toLongLong(&number);
            if (colon > 0 && number && offset != 0 &&
                (name.endsWith(QLatin1String("Start")) || name.endsWith(QLatin1String("Offset"))))
                line = name + QStringLiteral(" : block + ") + QString::number(offset - blockAt);
        }
    }
    return values;
}

// The maker note of each file as exiftool takes it out whole: the bytes of a note it cannot read
// value by value (a Sony compact's, say) are compared too.
std::map<QString, QByteArray> makerNoteBytes(const QStringList& files) {
    QProcess exiftool;
    exiftool.start(
        QStringLiteral("exiftool"),
        QStringList{QStringLiteral("-j"), QStringLiteral("-b"), QStringLiteral("-MakerNotes")} +
            files);
    exiftool.waitForFinished(240000);
    std::map<QString, QByteArray> notes;
    const QJsonArray found = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
    for (const QJsonValue& file : found) {
        // Named for the maker: MakerNoteCanon, MakerNoteSony, ...
        const QJsonObject tags = file.toObject();
        for (auto tag = tags.begin(); tag != tags.end(); ++tag) {
            const QString note = tag.value().toString();
            if (tag.key().startsWith(QLatin1String("MakerNote")) &&
                note.startsWith(QLatin1String("base64:")))
                notes[tags[QLatin1String("SourceFile")].toString()] =
                    QByteArray::fromBase64(note.mid(7).toLatin1());
        }
    }
    return notes;
}

// The validation warnings of each file.
std::map<QString, QStringList> warnings(const QStringList& files) {
    std::map<QString, QStringList> found =
        exiftoolLines({QStringLiteral("-validate"), QStringLiteral("-warning"),
                       QStringLiteral("-a"), QStringLiteral("-s")},
                      files);
    for (auto& [file, lines] : found)
        lines.removeIf(
            [](const QString& line) { return !line.startsWith(QLatin1String("Warning")); });
    return found;
}

class CameraMakerNoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        auto& s = modINI::gSetup.BatchSaveSettings;
        s = {};
        s.JPEGQuality = 85;
        s.UseDestinationFolder = 1;
        s.DestinationFolder = out;
        s.Overwrite = 1;
        tasks = taskList({});
    }

    // Runs the batch on the photos; gives each source's output, failing the test for any photo
    // not saved.
    std::map<QString, QString> save(const QStringList& photos) {
        QStandardItemModel basket;
        for (const QString& photo : photos)
            addBasketRow(basket, QFileInfo(photo).completeBaseName(), photo);
        Recorder recorder;
        ImageBox box;
        modVessaro::fncSaveSinglePage(basket, *tasks, box, &recorder, nullptr, nullptr);
        std::map<QString, QString> outputs;
        for (const BatchItemResult& item : recorder.items) {
            EXPECT_EQ(item.outcome, Outcome::Saved)
                << item.source.toStdString() << ": " << item.reason.toStdString();
            EXPECT_TRUE(item.reason.isEmpty())
                << item.source.toStdString() << ": " << item.reason.toStdString();
            if (item.outcome == Outcome::Saved)
                outputs[item.source] = item.output;
        }
        return outputs;
    }

    // Every source's maker note comes out alike, value by value and byte by byte, and no output
    // has a warning its source had not. A table of the photos, one a row, tells how each fared.
    void expectKeptAsTheCameraWroteThem(const std::map<QString, QString>& outputs) {
        QStringList sources, written;
        for (const auto& [source, output] : outputs) {
            sources << source;
            written << output;
        }
        const auto before = makerNoteValues(sources);
        const auto after = makerNoteValues(written);
        const auto notesBefore = makerNoteBytes(sources);
        const auto notesAfter = makerNoteBytes(written);
        const auto warnedBefore = warnings(sources);
        const auto warnedAfter = warnings(written);
        const auto linesOf = [](const std::map<QString, QStringList>& map, const QString& file) {
            const auto found = map.find(file);
            return found == map.end() ? QStringList() : found->second;
        };
        const auto noteOf = [](const std::map<QString, QByteArray>& map, const QString& file) {
            const auto found = map.find(file);
            return found == map.end() ? QByteArray() : found->second;
        };
        std::printf("%-36s %6s %6s %5s %s\n", "photo", "bytes", "values", "kept", "new warnings");
        int passed = 0;
        for (const auto& [source, output] : outputs) {
            SCOPED_TRACE(source.toStdString());
            const QStringList values = linesOf(before, source);
            const QByteArray note = noteOf(notesBefore, source);
            const bool kept =
                linesOf(after, output) == values && noteOf(notesAfter, output) == note;
            EXPECT_EQ(linesOf(after, output).join('\n').toStdString(),
                      values.join('\n').toStdString());
            EXPECT_EQ(noteOf(notesAfter, output).toHex().toStdString(), note.toHex().toStdString());
            QStringList added = linesOf(warnedAfter, output);
            const QStringList had = linesOf(warnedBefore, source);
            for (const QString& warning : had)
                added.removeOne(warning);
            // A damaged IPTC block stops exiftool's reading; written whole, the values it hid
            // (as the source stored them) are read and judged.
            if (had.filter(QStringLiteral("Bad IPTC data")).size() > 0)
                added.removeIf([](const QString& w) { return w.contains(QLatin1String("IPTC")); });
            EXPECT_TRUE(added.isEmpty()) << added.join('\n').toStdString();
            passed += kept && added.isEmpty();
            std::printf("%-36s %6lld %6lld %5s %lld\n", qPrintable(QFileInfo(source).fileName()),
                        qlonglong(note.size()), qlonglong(values.size()), kept ? "yes" : "NO",
                        qlonglong(added.size()));
        }
        std::printf("%d of %zu photos keep every maker-note value and gain no warning\n", passed,
                    outputs.size());
    }

    QTemporaryDir dir;
    QString out;
    std::unique_ptr<QStandardItemModel> tasks;
};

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
    expectKeptAsTheCameraWroteThem(save(photos));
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
    EXPECT_TRUE(item.reason.contains(QLatin1String("Nikon3"))) << item.reason.toStdString();
}
