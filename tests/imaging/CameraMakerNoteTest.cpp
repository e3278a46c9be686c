// Camera photos nobody here made, through the batch with no task: each is saved with every value
// of its maker note as exiftool reads it and no validation warning its source did not have. The
// corpus lies beside the checkout (../shared/corpus); without it the test skips.
#include "ConvertedPng.h"
#include "ImageBox.h"
#include "JpegSegments.h"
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
#include <QSet>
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

// Every EXIF tag of each file exiftool reads, unknown ones too, maker notes included: "[group] Tag"
// a line, without the value.
std::map<QString, QSet<QString>> exifTagNames(const QStringList& files) {
    std::map<QString, QSet<QString>> names;
    for (auto& [file, lines] : exiftoolLines(
             {QStringLiteral("-a"), QStringLiteral("-u"), QStringLiteral("-G1"),
              QStringLiteral("-s"), QStringLiteral("-EXIF:all"), QStringLiteral("-MakerNotes:all")},
             files))
        for (const QString& line : lines)
            if (line.startsWith(QLatin1Char('[')))
                names[file] << line.left(line.indexOf(QLatin1String(" : "))).simplified();
    return names;
}

// Whether the row's reason names the tag ("[IFD0] Software"): by its name, or a directory of its
// own by the metadata library's name of it.
bool namedIn(const QString& reason, const QString& tag) {
    const QString group = tag.mid(1, tag.indexOf(QLatin1Char(']')) - 1);
    const QString name = tag.mid(tag.indexOf(QLatin1Char(']')) + 2);
    return (!name.isEmpty() && reason.contains(name)) ||
           (group == QLatin1String("SubIFD") && reason.contains(QLatin1String("SubImage"))) ||
           (group == QLatin1String("IFD2") && reason.contains(QLatin1String("Image2")));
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
    const QString name = tag.mid(tag.indexOf(QLatin1Char(']')) + 2);
    return layout.contains(name) && (tag.startsWith(QLatin1String("[IFD1]")) ||
                                     (tag.startsWith(QLatin1String("[IFD0]")) &&
                                      !name.contains(QLatin1String("Resolution"))));
}

// A JPEG's EXIF block, to be changed as a test needs it and put back.
class CraftedBlock {
  public:
    explicit CraftedBlock(const QByteArray& jpeg) : m_jpeg(jpeg) {
        qsizetype at = 2;
        while (at + 10 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
            const qsizetype length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
            if (uchar(jpeg[at + 1]) == 0xE1 && jpeg.mid(at + 4, 6) == QByteArray("Exif\0\0", 6)) {
                m_segment = at;
                block = jpeg.mid(at + 10, length - 8);
                break;
            }
            at += 2 + length;
        }
        big = block.startsWith("MM");
    }
    bool valid() const { return !block.isEmpty(); }

    quint32 get(quint32 at, int bytes) const {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint32 byte = uchar(block[at + (big ? i : bytes - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }
    void put(quint32 at, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            block[at + (big ? bytes - 1 - i : i)] = char(value >> (8 * i));
    }
    quint32 ifd0() const { return get(4, 4); }
    quint32 entryAt(quint32 ifd, quint32 i) const { return ifd + 2 + 12 * i; }
    quint32 count(quint32 ifd) const { return get(ifd, 2); }
    quint32 nextOf(quint32 ifd) const { return entryAt(ifd, count(ifd)); }
    // The entry of the directory with the tag, or 0.
    quint32 find(quint32 ifd, quint16 tag) const {
        for (quint32 i = 0; i < count(ifd); ++i)
            if (get(entryAt(ifd, i), 2) == tag)
                return entryAt(ifd, i);
        return 0;
    }
    quint32 exifIfd() const { return get(find(ifd0(), 0x8769) + 8, 4); }
    // An entry in the middle of the directory that points nowhere and holds no maker note.
    quint32 plainEntry(quint32 ifd) const {
        for (quint32 i = count(ifd) / 2; i < count(ifd); ++i) {
            const quint32 tag = get(entryAt(ifd, i), 2);
            if (tag != 0x8769 && tag != 0x8825 && tag != 0xA005 && tag != 0x927C)
                return entryAt(ifd, i);
        }
        return 0;
    }
    // A small directory of SHORT entries (tag, value) after the block's end; where it lies.
    quint32 appendDirectory(const QList<std::pair<quint16, quint16>>& entries) {
        if (block.size() % 2)
            block.append('\0');
        const quint32 at = quint32(block.size());
        block.append(QByteArray(2 + 12 * entries.size() + 4, '\0'));
        put(at, entries.size(), 2);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            put(entryAt(at, i), entries[i].first, 2);
            put(entryAt(at, i) + 2, 3, 2);
            put(entryAt(at, i) + 4, 1, 4);
            put(entryAt(at, i) + 8, entries[i].second, 2);
        }
        return at;
    }
    // The entry made one LONG pointer of the tag to `to`.
    void pointerEntry(quint32 entry, quint16 tag, quint32 to) {
        put(entry, tag, 2);
        put(entry + 2, 4, 2);
        put(entry + 4, 1, 4);
        put(entry + 8, to, 4);
    }
    QByteArray jpeg() const {
        const qsizetype length = uchar(m_jpeg[m_segment + 2]) << 8 | uchar(m_jpeg[m_segment + 3]);
        QByteArray header = m_jpeg.mid(m_segment, 10);
        header[2] = char((block.size() + 8) >> 8);
        header[3] = char((block.size() + 8) & 0xFF);
        return m_jpeg.left(m_segment) + header + block + m_jpeg.mid(m_segment + 2 + length);
    }

    QByteArray block;
    bool big = false;

  private:
    QByteArray m_jpeg;
    qsizetype m_segment = 0;
};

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

    // Runs the batch on the photos; gives each source's row.
    std::map<QString, BatchItemResult> rows(const QStringList& photos) {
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
    std::map<QString, QString> save(const QStringList& photos) {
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
    void expectEveryTagKeptOrNamed(const std::map<QString, BatchItemResult>& saved) {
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
    const QString xiff = dir.filePath(QStringLiteral("make.xiff"));
    QFile file(xiff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"Make\",\"Acme\"\r\n");
    file.close();
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportEXIF = 1;
    s.EXIFTemplate = xiff;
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
    EXPECT_TRUE(item.reason.contains(QLatin1String("Nikon3"))) << item.reason.toStdString();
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
