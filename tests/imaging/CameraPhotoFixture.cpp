#include "CameraPhotoFixture.h"

#include "ImageBox.h"
#include "metadata/ExifPartNames.h"
#include "modINI.h"
#include "modMetadata.h"
#include "modVessaro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <exiv2/exiv2.hpp>

namespace cameraphotos {

using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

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

// The warnings of an output its source had not.
QStringList newWarnings(const QStringList& had, QStringList added) {
    for (const QString& warning : had)
        added.removeOne(warning);
    // A damaged IPTC block stops exiftool's reading; written whole, the values it hid (as the
    // source stored them) are read and judged.
    if (had.filter(QStringLiteral("Bad IPTC data")).size() > 0)
        added.removeIf([](const QString& w) { return w.contains(QLatin1String("IPTC")); });
    return added;
}

std::map<QString, QSet<QString>> exifTagNames(const QStringList& files) {
    std::map<QString, QSet<QString>> names;
    for (auto& [file, lines] :
         exiftoolLines({QStringLiteral("-a"), QStringLiteral("-u"), QStringLiteral("-G1"),
                        QStringLiteral("-s"), QStringLiteral("-H"), QStringLiteral("-EXIF:all"),
                        QStringLiteral("-MakerNotes:all")},
                       files))
        for (const QString& line : lines)
            if (line.startsWith(QLatin1Char('[')))
                names[file] << line.left(line.indexOf(QLatin1String(" : "))).simplified();
    return names;
}

bool namedIn(const QString& reason, const QString& tag) {
    const QString group = tag.mid(1, tag.indexOf(QLatin1Char(']')) - 1);
    const QStringList idAndName =
        tag.mid(tag.indexOf(QLatin1Char(']')) + 2).split(QLatin1Char(' '));
    // exiftool's directories, the metadata library's groups of them and the words for them.
    struct Directory {
        const char* exiftool;
        const char* library;
        const char* words;
    };
    static const Directory kStandard[] = {{"IFD0", "Image", nullptr},
                                          {"ExifIFD", "Photo", "the camera settings"},
                                          {"GPS", "GPSInfo", "the GPS position"},
                                          {"InteropIFD", "Iop", "the interoperability information"},
                                          {"IFD1", "Thumbnail", "the thumbnail"}};
    for (const Directory& directory : kStandard) {
        if (group != QLatin1String(directory.exiftool))
            continue;
        if (directory.words && reason.contains(QLatin1String(directory.words)))
            return true;
        bool isNumber = false;
        const auto id = quint16(idAndName.value(0).toUInt(&isNumber, 16));
        if (!isNumber)
            return false;
        const QString shown = modMetadata::fncExifDisplayName(
            exifpartnames::programName(Exiv2::ExifKey(id, directory.library).tagName()));
        return reason.contains(group == QLatin1String("IFD1") ? QStringLiteral("Thumbnail ") + shown
                                                              : shown);
    }
    if (group.startsWith(QLatin1String("SubIFD")) ||
        QRegularExpression("^IFD[2-9]$").match(group).hasMatch())
        return reason.contains(QLatin1String("the extra pictures stored with the EXIF"));
    return reason.contains(QLatin1String("the maker note"));
}

// Whether the tag describes the source's own pixels or thumbnail, which the new file's replace:
// the batch means to change it.
bool describesOldPixels(const QString& tag) {
    static const QSet<QString> layout{"ImageWidth",
                                      "ImageHeight",
                                      "BitsPerSample",
                                      "Compression",
                                      "SamplesPerPixel",
                                      "PlanarConfiguration",
                                      "PhotometricInterpretation",
                                      "StripOffsets",
                                      "StripByteCounts",
                                      "RowsPerStrip",
                                      "SubfileType",
                                      "XResolution",
                                      "YResolution",
                                      "ResolutionUnit"};
    const QString name = tag.section(QLatin1Char(' '), -1);
    return layout.contains(name) && (tag.startsWith(QLatin1String("[IFD1]")) ||
                                     (tag.startsWith(QLatin1String("[IFD0]")) &&
                                      !name.contains(QLatin1String("Resolution"))));
}

void CameraPhotoTest::SetUp() {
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

// Runs the batch on the photos; gives each source's row.
void CameraPhotoTest::useExifTemplate(const QByteArray& lines) {
    const QString xiff = dir.filePath(QStringLiteral("template.xiff"));
    QFile file(xiff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportEXIF = 1;
    s.EXIFTemplate = xiff;
}

std::map<QString, BatchItemResult> CameraPhotoTest::rows(const QStringList& photos) {
    QStandardItemModel basket;
    for (const QString& photo : photos)
        addBasketRow(basket, QFileInfo(photo).completeBaseName(), photo);
    Recorder recorder;
    ImageBox box;
    modVessaro::fncSaveSinglePage(basket, *tasks, box, &recorder, nullptr, nullptr);
    std::map<QString, BatchItemResult> found;
    for (const BatchItemResult& item : recorder.items)
        found[item.source] = item;
    return found;
}

// Runs the batch on the photos; gives each source's output, failing the test for any photo
// not saved.
std::map<QString, QString> CameraPhotoTest::save(const QStringList& photos) {
    std::map<QString, QString> outputs;
    for (const auto& [source, item] : rows(photos)) {
        EXPECT_EQ(item.outcome, Outcome::Saved)
            << item.source.toStdString() << ": " << item.reason.toStdString();
        EXPECT_TRUE(item.reason.isEmpty())
            << item.source.toStdString() << ": " << item.reason.toStdString();
        if (item.outcome == Outcome::Saved)
            outputs[item.source] = item.output;
    }
    return outputs;
}

// Every EXIF tag exiftool reads in a source it reads in the output, unless the row names it;
// the maker note's values come out alike (asked of expectKeptAsTheCameraWroteThem) and no
// output has a warning its source had not. A table tells how each photo fared.
void CameraPhotoTest::expectEveryTagKeptOrNamed(const std::map<QString, BatchItemResult>& saved) {
    QStringList sources, written;
    for (const auto& [source, item] : saved) {
        EXPECT_EQ(item.outcome, Outcome::Saved)
            << source.toStdString() << ": " << item.reason.toStdString();
        if (item.outcome != Outcome::Saved)
            continue;
        sources << source;
        written << item.output;
    }
    const auto before = exifTagNames(sources);
    const auto after = exifTagNames(written);
    const auto warnedBefore = warnings(sources);
    const auto warnedAfter = warnings(written);
    std::printf("%-40s %5s %7s %5s %s\n", "photo", "tags", "missed", "named", "new warnings");
    for (const auto& [source, item] : saved) {
        if (item.outcome != Outcome::Saved)
            continue;
        SCOPED_TRACE(source.toStdString());
        const auto tagsOf = [](const auto& map, const QString& file) {
            const auto found = map.find(file);
            return found == map.end() ? typename std::decay_t<decltype(map)>::mapped_type()
                                      : found->second;
        };
        const QSet<QString> had = tagsOf(before, source);
        QStringList missed;
        for (const QString& tag : had)
            if (!tagsOf(after, item.output).contains(tag) && !describesOldPixels(tag))
                missed << tag;
        missed.sort();
        int named = 0;
        for (const QString& tag : missed) {
            EXPECT_TRUE(namedIn(item.reason, tag))
                << tag.toStdString() << " lost, the row says: " << item.reason.toStdString();
            named += namedIn(item.reason, tag);
        }
        const QStringList added =
            newWarnings(tagsOf(warnedBefore, source), tagsOf(warnedAfter, item.output));
        EXPECT_TRUE(added.isEmpty()) << added.join('\n').toStdString();
        std::printf("%-40s %5lld %7lld %5d %lld\n", qPrintable(QFileInfo(source).fileName()),
                    qlonglong(had.size()), qlonglong(missed.size()), named,
                    qlonglong(added.size()));
    }
}

// Every source's maker note comes out alike, value by value and byte by byte, and no output
// has a warning its source had not. A table of the photos, one a row, tells how each fared.
void CameraPhotoTest::expectKeptAsTheCameraWroteThem(const std::map<QString, QString>& outputs) {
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
        const bool kept = linesOf(after, output) == values && noteOf(notesAfter, output) == note;
        EXPECT_EQ(linesOf(after, output).join('\n').toStdString(), values.join('\n').toStdString());
        EXPECT_EQ(noteOf(notesAfter, output).toHex().toStdString(), note.toHex().toStdString());
        const QStringList added =
            newWarnings(linesOf(warnedBefore, source), linesOf(warnedAfter, output));
        EXPECT_TRUE(added.isEmpty()) << added.join('\n').toStdString();
        passed += kept && added.isEmpty();
        std::printf("%-36s %6lld %6lld %5s %lld\n", qPrintable(QFileInfo(source).fileName()),
                    qlonglong(note.size()), qlonglong(values.size()), kept ? "yes" : "NO",
                    qlonglong(added.size()));
    }
    std::printf("%d of %zu photos keep every maker-note value and gain no warning\n", passed,
                outputs.size());
}

} // namespace cameraphotos
