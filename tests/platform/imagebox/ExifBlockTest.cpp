// The EXIF block writer on blocks made here: the maker note, the bytes it points at and what did
// not change stay where the camera put them while the rest is laid out anew, in either byte order;
// damaged chains are walked once; the block goes into a JPEG where readers look for it.
#include "ExifBlock.h"

#include "JpegSegments.h"
#include "metadata/ExifEntries.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using exifblock::Directory;
using exifblock::Entry;

// Writes a little TIFF structure by hand, as a camera lays it out.
class BlockBuilder {
  public:
    explicit BlockBuilder(bool big) : m_big(big), m_bytes(big ? "MM\0*" : "II*\0", 4) { u32(0); }
    void u16(quint16 v) {
        char b[2];
        m_big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        m_big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void set32(qsizetype at, quint32 v) {
        m_big ? qToBigEndian(v, m_bytes.data() + at) : qToLittleEndian(v, m_bytes.data() + at);
    }
    quint32 at() const { return quint32(m_bytes.size()); }
    void raw(const QByteArray& bytes) { m_bytes += bytes; }
    // A directory of (tag, type, count, field) entries; returns where each field is.
    QList<qsizetype> directory(const QList<std::array<quint32, 4>>& entries, quint32 next = 0) {
        QList<qsizetype> fields;
        u16(quint16(entries.size()));
        for (const auto& e : entries) {
            u16(quint16(e[0]));
            u16(quint16(e[1]));
            u32(e[2]);
            fields << m_bytes.size();
            u32(e[3]);
        }
        u32(next);
        return fields;
    }
    QByteArray bytes() const { return m_bytes; }
    bool big() const { return m_big; }

  private:
    bool m_big;
    QByteArray m_bytes;
};

constexpr char kPreviewBytes[] = "\xFF\xD8 a preview the note points at \xFF\xD9";
const QByteArray kPreview(kPreviewBytes, sizeof kPreviewBytes - 1);
const QByteArray kGpsSecret("48/1 51/1 2944/100", 18);

struct CameraBlock {
    QByteArray bytes;
    quint32 makerNoteAt = 0;
    quint32 makerNoteSize = 0;
    quint32 previewAt = 0;
};

// IFD0 (Make, Exif and GPS pointers), the photo's directory with a headerless maker note whose
// one entry points past the note, counted from the TIFF header, at a preview that no standard
// directory names; then the GPS directory.
CameraBlock cameraBlock(bool big) {
    BlockBuilder b(big);
    b.set32(4, 8);
    const auto ifd0 = b.directory({{0x010F, 2, 6, 0}, {0x8769, 4, 1, 0}, {0x8825, 4, 1, 0}});
    const quint32 make = b.at();
    b.raw(QByteArray("Acme!\0", 6));
    b.set32(ifd0[0], make);
    b.set32(ifd0[1], b.at());
    const auto photo = b.directory({{0x829A, 5, 1, 0}, {0x927C, 7, 18, 0}});
    b.set32(photo[0], b.at());
    b.u32(1);
    b.u32(250);
    CameraBlock block;
    block.makerNoteAt = b.at();
    block.makerNoteSize = 18;
    b.set32(photo[1], block.makerNoteAt);
    const auto note = b.directory({{0x0001, 7, quint32(kPreview.size()), 0}});
    b.raw(QByteArray(2, '\0')); // the camera's padding
    block.previewAt = b.at();
    b.set32(note[0], block.previewAt);
    b.raw(kPreview);
    b.set32(ifd0[2], b.at());
    const auto gps = b.directory({{0x0002, 7, quint32(kGpsSecret.size()), 0}});
    b.set32(gps[0], b.at());
    b.raw(kGpsSecret);
    block.bytes = b.bytes();
    return block;
}

QByteArray text(const char* value, bool withZero = true) {
    return QByteArray(value, qsizetype(strlen(value)) + (withZero ? 1 : 0));
}

Entry asciiEntry(quint16 tag, const QByteArray& value) {
    return {tag, 2, quint32(value.size()), value};
}

} // namespace

TEST(ExifBlock, TheMakerNoteAndWhatItPointsAtStayWhereTheCameraPutThem) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const CameraBlock source = cameraBlock(big);
        const auto layout = exifblock::read(source.bytes);
        ASSERT_TRUE(layout);
        ASSERT_TRUE(layout->makerNote);
        EXPECT_EQ(layout->makerNote->offset, source.makerNoteAt);

        // The photo keeps Make and its exposure, gains a long artist and a thumbnail, and loses
        // its GPS position.
        exifblock::Contents contents;
        contents.bigEndian = big;
        for (const Entry& e : layout->directories[std::size_t(Directory::Image)])
            contents.directories[std::size_t(Directory::Image)] << e;
        for (const Entry& e : layout->directories[std::size_t(Directory::Photo)])
            contents.directories[std::size_t(Directory::Photo)] << e;
        const QByteArray artist(300, 'A');
        contents.directories[std::size_t(Directory::Image)]
            << asciiEntry(0x013B, artist + '\0') << asciiEntry(0x0131, text("Quillomar"));
        contents.thumbnail = QByteArray("\xFF\xD8 thumbnail \xFF\xD9", 15);
        contents.source = source.bytes;
        contents.makerNote = *layout->makerNote;

        QString why;
        const QByteArray written = exifblock::write(contents, &why);
        ASSERT_FALSE(written.isEmpty()) << why.toStdString();
        EXPECT_EQ(written.mid(source.makerNoteAt, source.makerNoteSize),
                  source.bytes.mid(source.makerNoteAt, source.makerNoteSize));
        EXPECT_EQ(written.mid(source.previewAt, kPreview.size()), kPreview);
        EXPECT_FALSE(written.contains(kGpsSecret)) << "a dropped value stays behind";

        const auto back = exifblock::read(written);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bigEndian, big);
        EXPECT_EQ(back->makerNote->offset, source.makerNoteAt);
        EXPECT_TRUE(back->directories[std::size_t(Directory::Gps)].isEmpty());
        // A value that did not change keeps its place: a note may point past its end into it.
        EXPECT_EQ(back->valuesAt[std::size_t(Directory::Photo)].front(),
                  layout->valuesAt[std::size_t(Directory::Photo)].front());
        QList<quint16> imageTags;
        for (const Entry& e : back->directories[std::size_t(Directory::Image)]) {
            imageTags << e.tag;
            if (e.tag == 0x013B) {
                EXPECT_EQ(e.value, artist + '\0');
            }
        }
        EXPECT_EQ(imageTags, (QList<quint16>{0x010F, 0x0131, 0x013B, 0x8769}));
        ASSERT_TRUE(back->thumbnail);
        EXPECT_EQ(written.mid(back->thumbnail->offset, back->thumbnail->size), contents.thumbnail);
        for (const exifblock::Region& r : back->structure)
            EXPECT_EQ(r.offset % 2, 0u) << "values start on a word";
    }
}

// Without a maker note to keep the block is laid out from its header on; a chain that points
// back at a directory already read ends there.
TEST(ExifBlock, AFreshBlockAndAChainRunningBackOnItself) {
    exifblock::Contents contents;
    contents.directories[std::size_t(Directory::Image)] << asciiEntry(0x010F, text("Acme"));
    contents.directories[std::size_t(Directory::Interop)] << asciiEntry(0x0001, text("R98"));
    QString why;
    QByteArray written = exifblock::write(contents, &why);
    ASSERT_FALSE(written.isEmpty()) << why.toStdString();
    const auto fresh = exifblock::read(written);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->directories[std::size_t(Directory::Interop)].size(), 1);
    EXPECT_EQ(fresh->directories[std::size_t(Directory::Photo)].size(), 1); // its pointer
    EXPECT_LT(written.size(), 100);

    // IFD0's next directory is IFD0 again, as some converters write it.
    const qsizetype nextAt = 8 + 2 + 12 * 2;
    qToLittleEndian<quint32>(8, written.data() + nextAt);
    const auto looped = exifblock::read(written);
    ASSERT_TRUE(looped);
    EXPECT_TRUE(looped->directories[std::size_t(Directory::Thumbnail)].isEmpty());
    EXPECT_FALSE(exifblock::read(QByteArray("II*\0", 4)));
    EXPECT_FALSE(exifblock::read(QByteArray("not a TIFF structure")));
}

// The block goes after a leading JFIF header, in place of every EXIF segment the JPEG had.
TEST(ExifBlock, GoesIntoAJpegWhereReadersLook) {
    const auto segment = [](char marker, const QByteArray& payload) {
        const int length = int(payload.size()) + 2;
        return QByteArray("\xFF", 1) + marker + char(length >> 8) + char(length & 0xFF) + payload;
    };
    const QByteArray jfif = segment('\xE0', QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const QByteArray tables = segment('\xDB', QByteArray(10, '\1'));
    const QByteArray rest = QByteArray("\xFF\xDA\0\2scan\xFF\xD9", 10);
    const QByteArray old = segment('\xE1', QByteArray("Exif\0\0", 6) + "old");
    const QByteArray jpeg = QByteArray("\xFF\xD8", 2) + jfif + old + tables + old + rest;
    const QByteArray block("II*\0new", 7);

    const QByteArray written = jpegsegments::withExifBlock(jpeg, block);
    EXPECT_EQ(written, QByteArray("\xFF\xD8", 2) + jfif +
                           segment('\xE1', QByteArray("Exif\0\0", 6) + block) + tables + rest);
    EXPECT_EQ(jpegsegments::exifBlock(written), block);
    EXPECT_EQ(jpegsegments::withExifBlock(jpeg, {}),
              QByteArray("\xFF\xD8", 2) + jfif + tables + rest);
}

// A Minolta note names its preview by start and length from the TIFF header; one that lies past
// the block's end (after the picture's, in the camera's file) is told, one inside it is not.
TEST(ExifBlock, APreviewPastTheBlockIsTold) {
    const struct {
        const char* make;
        bool pastTheEnd;
        bool told;
    } cases[] = {
        {"KONICA MINOLTA", true, true}, {"Minolta Co., Ltd.", false, false}, {"Acme", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        for (const bool big : {false, true}) {
            BlockBuilder b(big);
            b.set32(4, 8);
            const QByteArray make = text(c.make);
            const auto ifd0 =
                b.directory({{0x010F, 2, quint32(make.size()), 0}, {0x8769, 4, 1, 0}});
            b.set32(ifd0[0], b.at());
            b.raw(make);
            b.set32(ifd0[1], b.at());
            const auto photo = b.directory({{0x927C, 7, 2 + 2 * 12 + 4, 0}});
            b.set32(photo[0], b.at());
            const auto note = b.directory({{0x0088, 4, 1, 0}, {0x0089, 4, 1, 4000}});
            const quint32 start = c.pastTheEnd ? b.at() + 5000 : b.at();
            b.set32(note[0], start);
            b.raw(QByteArray(c.pastTheEnd ? 16 : 4000, 'p'));
            EXPECT_EQ(exifentries::previewPastBlock(b.bytes()), c.told);
        }
    }
}

// A main directory that grows (the program adds its chroma siting) no longer fits its place,
// which the thumbnail's directory would fit: readers take the thumbnail's directory to end where
// the block does counted from the main one, so the chain keeps its order, the main one first.
TEST(ExifBlock, TheDirectoriesStayInChainOrderWhenTheMainOneGrows) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        BlockBuilder b(big);
        b.set32(4, 8);
        const QByteArray make = text("Panasonic");
        const QByteArray model = text("NV-GX7");
        const auto ifd0 = b.directory({{0x010F, 2, quint32(make.size()), 0},
                                       {0x0110, 2, quint32(model.size()), 0},
                                       {0x0112, 3, 1, 1}});
        b.set32(ifd0[0], b.at());
        b.raw(make);
        b.set32(ifd0[1], b.at());
        b.raw(model + '\0');
        b.set32(ifd0.back() + 4, b.at()); // the next directory: the thumbnail's
        const auto ifd1 = b.directory({{0x0201, 4, 1, 0}, {0x0202, 4, 1, 64}});
        b.set32(ifd1[0], b.at());
        b.raw(QByteArray(64, 't'));
        const QByteArray source = b.bytes();
        const auto layout = exifblock::read(source);
        ASSERT_TRUE(layout && layout->thumbnail);

        exifblock::Contents contents;
        contents.bigEndian = big;
        contents.source = source;
        auto& image = contents.directories[std::size_t(Directory::Image)];
        image = layout->directories[std::size_t(Directory::Image)];
        QByteArray centred(2, '\0');
        big ? qToBigEndian<quint16>(1, centred.data())
            : qToLittleEndian<quint16>(1, centred.data());
        image << Entry{0x0213, 3, 1, centred};
        contents.thumbnail = QByteArray(200, 'n');
        QString why;
        const QByteArray written = exifblock::write(contents, &why);
        ASSERT_FALSE(written.isEmpty()) << why.toStdString();
        const auto back = exifblock::read(written);
        ASSERT_TRUE(back);
        const auto& mainTable = back->tables[std::size_t(Directory::Image)];
        const auto& thumbnailTable = back->tables[std::size_t(Directory::Thumbnail)];
        ASSERT_TRUE(mainTable && thumbnailTable);
        EXPECT_LT(mainTable->offset, thumbnailTable->offset);
        EXPECT_EQ(back->directories[std::size_t(Directory::Image)].size(), 4);
        EXPECT_EQ(written.mid(back->thumbnail->offset, back->thumbnail->size), contents.thumbnail);
    }
}
