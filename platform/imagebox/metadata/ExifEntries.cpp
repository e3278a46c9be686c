#include "ExifEntries.h"

#include "JpegSegments.h"
#include "PngExifChunk.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace exifentries {

namespace {

using exifblock::Directory;

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

std::optional<Directory> directoryOf(const std::string& group) {
    if (group == "Image")
        return Directory::Image;
    if (group == "Photo")
        return Directory::Photo;
    if (group == "GPSInfo")
        return Directory::Gps;
    if (group == "Iop")
        return Directory::Interop;
    if (group == "Thumbnail")
        return Directory::Thumbnail;
    return std::nullopt;
}

// The value of the main directory's Make entry as readers take it to tell whose a maker note is:
// the blanks and zeros that close it are no part of the name.
QByteArray makeOf(const QByteArray& block) {
    const auto layout = exifblock::read(block);
    if (!layout)
        return {};
    for (const exifblock::Entry& entry : layout->directories[std::size_t(Directory::Image)])
        if (entry.tag == 0x010F) {
            QByteArray make = entry.value;
            while (make.endsWith('\0') || make.endsWith(' '))
                make.chop(1);
            return make;
        }
    return {};
}

} // namespace

namespace {

// The entries of a Minolta note that tell where its preview image lies.
constexpr quint32 kPreviewStart = 0x0088;
constexpr quint32 kPreviewLength = 0x0089;

// The library looks a group up by its name among a hundred; a maker note holds thousands of
// entries of a few groups.
bool isMakerGroup(const std::string& group) {
    thread_local std::unordered_map<std::string, bool> known;
    const auto found = known.find(group);
    if (found != known.end())
        return found->second;
    return known.emplace(group, Exiv2::ExifTags::isMakerGroup(group)).first->second;
}

// Where the main directory's Make entry keeps its value in the block, and the entry.
std::optional<std::pair<quint32, exifblock::Entry>> makeEntry(const exifblock::Layout& layout) {
    const auto& entries = layout.directories[std::size_t(Directory::Image)];
    const auto& table = layout.tables[std::size_t(Directory::Image)];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].tag != 0x010F || entries[i].value.isEmpty() || !table)
            continue;
        const auto valueAt = layout.valuesAt[std::size_t(Directory::Image)][i];
        if (entries[i].value.size() <= 4)
            return std::pair{quint32(table->offset + 2 + 12 * i + 8), entries[i]};
        // A value stored over the header or a directory's table is theirs as well.
        const quint32 at = valueAt.value_or(0);
        const bool overStructure =
            at < 8 || std::any_of(layout.tables.begin(), layout.tables.end(), [at](const auto& t) {
                return t && at >= t->offset && at < t->end();
            });
        if (overStructure)
            return std::nullopt;
        return std::pair{at, entries[i]};
    }
    return std::nullopt;
}

} // namespace

bool isReadFromMakerNote(const Exiv2::Exifdatum& datum) {
    // The note's place and byte order, which the library keeps as a maker's group of their own,
    // say nothing of whose it is.
    const std::string group = datum.groupName();
    return isMakerGroup(group) && group != "MakerNote";
}

bool belongsToMakerNote(const Exiv2::Exifdatum& datum) {
    return isMakerGroup(datum.groupName());
}

QByteArray withMakeHidden(const QByteArray& block) {
    const auto layout = exifblock::read(block);
    const auto make = layout ? makeEntry(*layout) : std::nullopt;
    if (!make)
        return block;
    QByteArray hidden = block;
    hidden[make->first] = '\x01'; // no maker's name starts so
    return hidden;
}

void restoreMake(Exiv2::ExifData& exif, const QByteArray& block) {
    const auto layout = exifblock::read(block);
    const auto make = layout ? makeEntry(*layout) : std::nullopt;
    const auto datum = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    if (!make || datum == exif.end())
        return;
    const exifblock::Entry& entry = make->second;
    const auto value = Exiv2::Value::create(Exiv2::TypeId(entry.type));
    value->read(reinterpret_cast<const Exiv2::byte*>(entry.value.constData()),
                long(entry.value.size()),
                layout->bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian);
    datum->setValue(value.get());
}

Exiv2::ExifData makerNoteEntries(const QByteArray& block) {
    Exiv2::ExifData all;
    Exiv2::ExifData note;
    try {
        Exiv2::ExifParser::decode(all, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                                  std::uint32_t(block.size()));
    } catch (const std::exception&) {
        return note;
    }
    for (const auto& datum : all)
        if (belongsToMakerNote(datum))
            note.add(datum);
    return note;
}

QByteArray storedBlock(const QByteArray& file) {
    QByteArray block = jpegsegments::exifBlock(file);
    return block.isEmpty() ? pngexifchunk::exifBlock(file) : block;
}

bool holdsMakerNote(const QByteArray& block) {
    const auto layout = exifblock::read(block);
    return layout && layout->makerNote && layout->makerNote->size > 4 &&
           layout->makerNote->offset >= 8;
}

bool carriesMakerNote(const Exiv2::ExifData& exif) {
    return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& datum) {
        return belongsToMakerNote(datum) || datum.key() == "Exif.Photo.MakerNote";
    });
}

exifblock::Contents contentsOf(const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
                               const QByteArray& source, bool keepMakerNote) {
    exifblock::Contents contents;
    const auto layout = source.isEmpty() ? std::nullopt : exifblock::read(source);
    if (layout) {
        contents.source = source;
        contents.bigEndian = layout->bigEndian;
        if (keepMakerNote && layout->makerNote)
            contents.makerNote = *layout->makerNote;
    } else {
        contents.bigEndian = order == Exiv2::bigEndian;
    }
    const bool noteKept = contents.makerNote.size > 0;
    const Exiv2::ByteOrder written = contents.bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian;
    for (const auto& datum : exif) {
        if (belongsToMakerNote(datum))
            continue; // kept as the camera wrote it, or left out with the note
        const std::string group = datum.groupName();
        if (noteKept && datum.key() == "Exif.Photo.MakerNote")
            continue;
        const std::optional<Directory> directory = directoryOf(group);
        const auto type = quint16(datum.typeId());
        const int typeSize = exifblock::typeSize(type);
        // What no standard directory holds stays in the source's bytes where it was; an entry of
        // a type TIFF does not define is one no reader takes. Either is missed in the written
        // block, and named there.
        if (!directory || typeSize == 0)
            continue;
        if (*directory == Directory::Thumbnail && datum.tag() == exifblock::kThumbnailOffset) {
            const Exiv2::DataBuf data = datum.dataArea();
            contents.thumbnail =
                QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
            continue;
        }
        const long size = datum.size(); // an empty one too, as it was stored
        if (size < 0 || size % typeSize != 0)
            continue;
        exifblock::Entry entry{datum.tag(), type, quint32(size / typeSize),
                               QByteArray(qsizetype(size), Qt::Uninitialized)};
        datum.copy(reinterpret_cast<Exiv2::byte*>(entry.value.data()), written);
        contents.directories[std::size_t(*directory)].push_back(std::move(entry));
    }
    return contents;
}

QStringList missedIn(const QByteArray& block, const Exiv2::ExifData& exif,
                     exifpartnames::TagNames names) {
    Exiv2::ExifData read;
    const QByteArray hidden = withMakeHidden(block);
    try {
        if (!hidden.isEmpty())
            Exiv2::ExifParser::decode(read,
                                      reinterpret_cast<const Exiv2::byte*>(hidden.constData()),
                                      std::uint32_t(hidden.size()));
    } catch (const std::exception&) {
        read.clear();
    }
    std::set<std::string> found;
    for (const auto& datum : read)
        if (!belongsToMakerNote(datum))
            found.insert(datum.key());
    // What a reader of the source could read: the pointers to the standard directories are the
    // writer's to set, and what they lead to speaks for them; an entry of a type no reader takes
    // was never read.
    const auto readable = [](const Exiv2::Exifdatum& datum) {
        static const std::set<std::string> pointers = {"Exif.Image.ExifTag", "Exif.Image.GPSTag",
                                                       "Exif.Photo.InteroperabilityTag"};
        const auto type = quint16(datum.typeId());
        return !belongsToMakerNote(datum) && pointers.count(datum.key()) == 0 &&
               (exifblock::typeSize(type) > 0 || exifblock::isWideType(type));
    };
    // A standard directory lost whole is named by what it holds, once; one that lost a few
    // entries names them.
    std::map<std::string, int> readableIn;
    std::map<std::string, QStringList> lostIn;
    std::vector<std::string> groups;
    for (const auto& datum : exif) {
        if (!readable(datum))
            continue;
        const std::string group = datum.groupName();
        if (readableIn[group]++ == 0)
            groups.push_back(group);
        if (found.count(datum.key()) == 0)
            lostIn[group] << exifpartnames::valueWords(group, datum.tagName(), names);
    }
    QStringList missed;
    for (const std::string& group : groups) {
        const QStringList& lost = lostIn[group];
        const bool whole = lost.size() == readableIn[group] && group != "Image";
        const QStringList words =
            whole || !directoryOf(group) ? QStringList{exifpartnames::directoryWords(group)} : lost;
        for (const QString& word : words)
            if (!lost.isEmpty() && !missed.contains(word))
                missed << word;
    }
    return missed;
}

QByteArray withoutOddSubImagePointer(const QByteArray& block) {
    constexpr quint16 kSubImages = 0x014A;
    const auto layout = exifblock::read(block);
    const auto& table = layout ? layout->tables[std::size_t(Directory::Image)] : std::nullopt;
    if (!table)
        return {};
    const bool big = layout->bigEndian;
    const auto& entries = layout->directories[std::size_t(Directory::Image)];
    std::set<quint32> standard;
    for (const auto& directory : layout->tables)
        if (directory)
            standard.insert(directory->offset);
    const auto number = [big](const QByteArray& bytes, qsizetype at) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
        return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const exifblock::Entry& entry = entries[i];
        const bool offsets = entry.type == 4 || entry.type == 13; // LONG or IFD
        if (entry.tag != kSubImages || !offsets || entry.value.size() != 4 * qsizetype(entry.count))
            continue;
        bool odd = false;
        for (quint32 at = 0; at < entry.count; ++at)
            odd = odd || standard.count(number(entry.value, 4 * at)) > 0;
        if (!odd)
            continue;
        // The entries after it and the link to the next directory move up over it.
        QByteArray without = block;
        const quint32 at = table->offset + 2 + 12 * quint32(i);
        const quint32 end = table->end();
        std::copy(block.begin() + at + 12, block.begin() + end, without.begin() + at);
        std::fill(without.begin() + end - 12, without.begin() + end, '\0');
        const quint16 count = quint16(entries.size() - 1);
        auto* p = reinterpret_cast<uchar*>(without.data()) + table->offset;
        big ? qToBigEndian(count, p) : qToLittleEndian(count, p);
        return without;
    }
    return {};
}

bool previewPastBlock(const QByteArray& block) {
    const auto layout = exifblock::read(block);
    if (!layout || !layout->makerNote || !makeOf(block).toUpper().contains("MINOLTA"))
        return false;
    // The note is a directory of its own, its offsets counted from the TIFF header.
    const bool big = layout->bigEndian;
    const auto number = [&block, big](quint32 at, int bytes) -> quint32 {
        const auto* p = reinterpret_cast<const uchar*>(block.constData()) + at;
        if (bytes == 2)
            return big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    };
    const exifblock::Region note = *layout->makerNote;
    const quint32 count = number(note.offset, 2);
    std::optional<quint32> start, length;
    for (quint32 i = 0; i < count && note.offset + 2 + 12 * (i + 1) <= note.end(); ++i) {
        const quint32 at = note.offset + 2 + 12 * i;
        const quint32 tag = number(at, 2);
        if (number(at + 2, 2) != 4 || number(at + 4, 4) != 1) // one LONG
            continue;
        if (tag == kPreviewStart)
            start = number(at + 8, 4);
        else if (tag == kPreviewLength)
            length = number(at + 8, 4);
    }
    return start && length && *length > 0 && quint64(*start) + *length > quint64(block.size());
}

QString makerNoteLostToMake(const QByteArray& source, const QByteArray& block) {
    const QByteArray make = makeOf(block);
    if (make == makeOf(source) || !holdsMakerNote(source))
        return {};
    // Readers tell whose a note is by Make, whatever any one of them made of it before: a note
    // the metadata library could not read is lost to the name all the same.
    const QString maker = QString::fromUtf8(make).trimmed();
    if (maker.isEmpty())
        return tr("The camera's maker note cannot be kept without a maker's name in Make: it "
                  "would be lost.");
    return tr("The camera's maker note cannot be kept under another maker's name: written with "
              "Make \"%1\", it would be lost.")
        .arg(maker);
}

} // namespace exifentries
