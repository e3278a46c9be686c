#pragma once
// Camera photos through the batch with no task, judged by another reader than ours: what exiftool
// reads in each output (tags, maker-note values and bytes, validation warnings) against what it
// reads in the source. The corpus lies beside the checkout (../shared/corpus); tests without it
// skip.
#include "BatchObserver.h"
#include "TaskEngineFixtures.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace cameraphotos {

// The rows of a batch run.
class Recorder : public BatchObserver {
  public:
    void itemFinished(const BatchItemResult& item) override { items.push_back(item); }
    std::vector<BatchItemResult> items;
};

// What exiftool says of each file, its lines by file, given the arguments before the files.
std::map<QString, QStringList> exiftoolLines(const QStringList& arguments,
                                             const QStringList& files);

// Every maker-note value of each file, "[group] Tag : value" a line; offsets into the file are
// told from the EXIF block's start, where they lead to the same data wherever the block lies.
std::map<QString, QStringList> makerNoteValues(const QStringList& files);

// The maker note of each file as exiftool takes it out whole.
std::map<QString, QByteArray> makerNoteBytes(const QStringList& files);

// The validation warnings of each file, and those of an output its source had not.
std::map<QString, QStringList> warnings(const QStringList& files);
QStringList newWarnings(const QStringList& had, QStringList added);

// Every EXIF tag of each file exiftool reads, unknown ones and maker notes included:
// "[group] 0xID Tag" a line, without the value.
std::map<QString, QSet<QString>> exifTagNames(const QStringList& files);

// Whether a row's reason names the lost tag ("[IFD0] 0x0131 Software") as the metadata panel
// would: a directory by what it holds ("the camera settings"), a tag alone by the panel's name.
bool namedIn(const QString& reason, const QString& tag);

// Whether the tag describes the source's own pixels or thumbnail, which the new file's replace.
bool describesOldPixels(const QString& tag);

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

// Runs the batch with no task over camera photos into a folder of its own and judges the outputs.
class CameraPhotoTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // The batch applies an EXIF template of these lines.
    void useExifTemplate(const QByteArray& lines);

    // Runs the batch on the photos; gives each source's row.
    std::map<QString, BatchItemResult> rows(const QStringList& photos);

    // Runs the batch on the photos; gives each source's output, failing the test for any photo
    // not saved.
    std::map<QString, QString> save(const QStringList& photos);

    // Every EXIF tag exiftool reads in a source it reads in the output, unless the row names it,
    // and no output has a warning its source had not. A table tells how each photo fared.
    void expectEveryTagKeptOrNamed(const std::map<QString, BatchItemResult>& saved);

    // Every source's maker note comes out alike, value by value and byte by byte, and no output
    // has a warning its source had not. A table of the photos, one a row, tells how each fared.
    void expectKeptAsTheCameraWroteThem(const std::map<QString, QString>& outputs);

    QTemporaryDir dir;
    QString out;
    std::unique_ptr<QStandardItemModel> tasks;
};

} // namespace cameraphotos
