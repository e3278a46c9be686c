#include "ExifBlock.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <set>

namespace exifblock {

namespace {

constexpr quint32 kHeaderSize = 8;
constexpr quint32 kEntrySize = 12;

QString tr(const char* text) {
    return QCoreApplication::translate("ExifBlock", text);
}

quint16 get16(const QByteArray& block, quint32 at, bool big) {
    const auto* p = reinterpret_cast<const uchar*>(block.constData()) + at;
    return big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 get32(const QByteArray& block, quint32 at, bool big) {
    const auto* p = reinterpret_cast<const uchar*>(block.constData()) + at;
    return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

void put16(QByteArray& block, quint32 at, quint16 value, bool big) {
    auto* p = reinterpret_cast<uchar*>(block.data()) + at;
    big ? qToBigEndian(value, p) : qToLittleEndian(value, p);
}

void put32(QByteArray& block, quint32 at, quint32 value, bool big) {
    auto* p = reinterpret_cast<uchar*>(block.data()) + at;
    big ? qToBigEndian(value, p) : qToLittleEndian(value, p);
}

quint32 tableSize(qsizetype entries) {
    return 2 + kEntrySize * quint32(entries) + 4;
}

// The walk of one block: each directory read once, whatever its pointers say.
class Walker {
  public:
    explicit Walker(const QByteArray& block) : m_block(block) {}

    std::optional<Layout> run() {
        const quint32 size = quint32(m_block.size());
        if (size < kHeaderSize)
            return std::nullopt;
        if (m_block.startsWith(QByteArrayLiteral("II*\0")))
            m_layout.bigEndian = false;
        else if (m_block.startsWith(QByteArrayLiteral("MM\0*")))
            m_layout.bigEndian = true;
        else
            return std::nullopt;
        m_layout.structure.push_back({0, kHeaderSize});
        directory(Directory::Image, get32(m_block, 4, m_layout.bigEndian));
        return m_layout;
    }

  private:
    bool fits(quint64 offset, quint64 size) const {
        return offset + size <= quint64(m_block.size());
    }

    void directory(Directory which, quint32 offset) {
        const int index = int(which);
        if (m_seenDirectory[index] || m_seenOffsets.count(offset) > 0 || offset < kHeaderSize ||
            !fits(offset, 2))
            return;
        m_seenDirectory[index] = true;
        m_seenOffsets.insert(offset);
        const bool big = m_layout.bigEndian;
        const quint32 room = (quint32(m_block.size()) - offset - 2) / kEntrySize;
        const quint32 count = std::min<quint32>(get16(m_block, offset, big), room);
        const quint32 tableEnd = offset + 2 + kEntrySize * count;
        const bool hasNext = fits(tableEnd, 4);
        const Region table{offset, tableEnd + (hasNext ? 4 : 0) - offset};
        m_layout.structure.push_back(table);
        m_layout.tables[std::size_t(index)] = table;
        QList<std::optional<quint32>>& valuesAt = m_layout.valuesAt[std::size_t(index)];

        QList<Entry>& entries = m_layout.directories[std::size_t(index)];
        std::optional<quint32> thumbnailAt;
        std::optional<quint32> thumbnailLength;
        QList<std::pair<Directory, quint32>> below;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 at = offset + 2 + kEntrySize * i;
            Entry entry{get16(m_block, at, big),
                        get16(m_block, at + 2, big),
                        get32(m_block, at + 4, big),
                        {}};
            const quint64 bytes = quint64(typeSize(entry.type)) * entry.count;
            const quint32 field = at + 8;
            valuesAt.push_back(std::nullopt);
            if (bytes <= 4) {
                entry.value = m_block.mid(field, qsizetype(bytes));
            } else if (const quint32 valueAt = get32(m_block, field, big); fits(valueAt, bytes)) {
                entry.value = m_block.mid(valueAt, qsizetype(bytes));
                valuesAt.back() = valueAt;
                const Region region{valueAt, quint32(bytes)};
                if (which == Directory::Photo && entry.tag == kMakerNote && !m_layout.makerNote)
                    m_layout.makerNote = region;
                else
                    m_layout.structure.push_back(region);
            }
            const quint32 pointer = get32(m_block, field, big);
            if (which == Directory::Image && entry.tag == kExifPointer)
                below.push_back({Directory::Photo, pointer});
            else if (which == Directory::Image && entry.tag == kGpsPointer)
                below.push_back({Directory::Gps, pointer});
            else if (which == Directory::Photo && entry.tag == kInteropPointer)
                below.push_back({Directory::Interop, pointer});
            else if (which == Directory::Thumbnail && entry.tag == kThumbnailOffset)
                thumbnailAt = pointer;
            else if (which == Directory::Thumbnail && entry.tag == kThumbnailLength)
                thumbnailLength = pointer;
            entries.push_back(std::move(entry));
        }
        if (thumbnailAt && thumbnailLength && *thumbnailLength > 0 &&
            fits(*thumbnailAt, *thumbnailLength)) {
            m_layout.thumbnail = Region{*thumbnailAt, *thumbnailLength};
            m_layout.structure.push_back(*m_layout.thumbnail);
        }
        for (const auto& [directoryBelow, at] : below)
            directory(directoryBelow, at);
        if (which == Directory::Image && hasNext)
            if (const quint32 next = get32(m_block, tableEnd, big); next != 0)
                directory(Directory::Thumbnail, next);
        if (which == Directory::Thumbnail && hasNext)
            m_layout.afterThumbnail = get32(m_block, tableEnd, big);
    }

    const QByteArray& m_block;
    Layout m_layout;
    std::array<bool, kDirectoryCount> m_seenDirectory{};
    std::set<quint32> m_seenOffsets;
};

// Free runs of a block being written; past the last one, from the tail on, all is free.
class FreeSpace {
  public:
    explicit FreeSpace(QList<Region> runs, quint32 tail) : m_runs(std::move(runs)), m_tail(tail) {}

    // A place of `size` bytes at an even offset, at `from` or after it: in the smallest run that
    // holds it, so that a large value finds the room it left, else at the end.
    quint32 take(quint32 size, quint32 from = 0) {
        qsizetype best = -1;
        for (qsizetype i = 0; i < m_runs.size(); ++i) {
            const Region run = m_runs[i];
            const quint32 start = run.offset + (run.offset & 1);
            if (start >= from && start <= run.end() && run.end() - start >= size &&
                (best < 0 || run.size < m_runs[best].size))
                best = i;
        }
        if (best < 0) {
            const quint32 start = std::max(m_tail, from) + (std::max(m_tail, from) & 1);
            if (start > m_tail)
                m_runs.push_back({m_tail, start - m_tail});
            m_tail = start + size;
            return start;
        }
        const Region run = m_runs[best];
        const quint32 start = run.offset + (run.offset & 1);
        m_runs.removeAt(best);
        if (start + size < run.end())
            m_runs.insert(best, {start + size, run.end() - start - size});
        return start;
    }

    // Takes exactly `region` when it is free; false when it is not.
    bool claim(const Region& region) {
        if (region.offset >= m_tail) {
            if (region.offset > m_tail)
                m_runs.push_back({m_tail, region.offset - m_tail});
            m_tail = region.end();
            return true;
        }
        for (qsizetype i = 0; i < m_runs.size(); ++i) {
            const Region run = m_runs[i];
            if (region.offset < run.offset || region.end() > run.end())
                continue;
            m_runs.removeAt(i);
            if (region.end() < run.end())
                m_runs.insert(i, {region.end(), run.end() - region.end()});
            if (run.offset < region.offset)
                m_runs.insert(i, {run.offset, region.offset - run.offset});
            return true;
        }
        return false;
    }

    // Gives back a region taken before.
    void release(const Region& region) {
        if (region.end() == m_tail)
            m_tail = region.offset;
        else
            m_runs.push_back(region);
    }

    quint32 end() const { return m_tail; }

  private:
    QList<Region> m_runs;
    quint32 m_tail;
};

// `regions` sorted and merged, with `hole` cut out of them.
QList<Region> mergedWithout(QList<Region> regions, const Region& hole) {
    std::sort(regions.begin(), regions.end(),
              [](const Region& a, const Region& b) { return a.offset < b.offset; });
    QList<Region> merged;
    for (const Region& region : regions) {
        if (region.size == 0)
            continue;
        if (!merged.isEmpty() && region.offset <= merged.back().end())
            merged.back().size = std::max(merged.back().end(), region.end()) - merged.back().offset;
        else
            merged.push_back(region);
    }
    QList<Region> cut;
    for (const Region& region : merged) {
        if (hole.size == 0 || region.end() <= hole.offset || region.offset >= hole.end()) {
            cut.push_back(region);
            continue;
        }
        if (region.offset < hole.offset)
            cut.push_back({region.offset, hole.offset - region.offset});
        if (region.end() > hole.end())
            cut.push_back({hole.end(), region.end() - hole.end()});
    }
    return cut;
}

bool isManaged(Directory directory, quint16 tag, bool keepsMakerNote) {
    switch (directory) {
    case Directory::Image:
        return tag == kExifPointer || tag == kGpsPointer;
    case Directory::Photo:
        return tag == kInteropPointer || (keepsMakerNote && tag == kMakerNote);
    case Directory::Thumbnail:
        return tag == kThumbnailOffset || tag == kThumbnailLength;
    default:
        return false;
    }
}

// The caller's entries of each directory as they are written: in the order of their tags, each
// tag once, without the entries the writer sets.
std::array<QList<Entry>, kDirectoryCount> ownEntries(const Contents& contents,
                                                     bool keepsMakerNote) {
    std::array<QList<Entry>, kDirectoryCount> own;
    for (int d = 0; d < kDirectoryCount; ++d) {
        std::set<quint16> tags;
        for (const Entry& entry : contents.directories[std::size_t(d)])
            if (!isManaged(Directory(d), entry.tag, keepsMakerNote) &&
                tags.insert(entry.tag).second)
                own[std::size_t(d)].push_back(entry);
        std::sort(own[std::size_t(d)].begin(), own[std::size_t(d)].end(),
                  [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    }
    return own;
}

Entry longEntry(quint16 tag, quint32 value, bool big) {
    Entry entry{tag, 4, 1, QByteArray(4, '\0')};
    put32(entry.value, 0, value, big);
    return entry;
}

void insertSorted(QList<Entry>& entries, Entry entry) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), entry.tag,
                                     [](const Entry& e, quint16 tag) { return e.tag < tag; });
    entries.insert(at, std::move(entry));
}

// Whether the written block reads back as meant: every entry, the maker note where it was and
// the thumbnail.
bool readsBackAsMeant(const QByteArray& written,
                      const std::array<QList<Entry>, kDirectoryCount>& meant,
                      const std::optional<Region>& makerNote, const QByteArray& thumbnail) {
    const std::optional<Layout> layout = read(written);
    if (!layout)
        return false;
    for (int d = 0; d < kDirectoryCount; ++d) {
        QList<Entry> entries = layout->directories[std::size_t(d)];
        // The pointers hold offsets that this walk has followed already.
        entries.removeIf([d](const Entry& e) { return isManaged(Directory(d), e.tag, false); });
        QList<Entry> expected = meant[std::size_t(d)];
        expected.removeIf([d](const Entry& e) { return isManaged(Directory(d), e.tag, false); });
        if (entries != expected)
            return false;
    }
    if (makerNote && (!layout->makerNote || layout->makerNote->offset != makerNote->offset ||
                      layout->makerNote->size != makerNote->size))
        return false;
    const QByteArray thumbnailRead =
        layout->thumbnail ? written.mid(layout->thumbnail->offset, layout->thumbnail->size)
                          : QByteArray();
    return thumbnailRead == thumbnail;
}

} // namespace

int typeSize(quint16 type) {
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

bool isWideType(quint16 type) {
    return type >= 16 && type <= 18;
}

std::optional<Layout> read(const QByteArray& block) {
    return Walker(block).run();
}

QByteArray write(const Contents& contents, QString* why) {
    const bool big = contents.bigEndian;
    const std::optional<Layout> source =
        contents.source.isEmpty() ? std::nullopt : read(contents.source);
    const bool keepsSource = source && source->bigEndian == big;
    const bool keepsMakerNote = keepsSource && contents.makerNote.size > 4 &&
                                contents.makerNote.offset >= kHeaderSize &&
                                contents.makerNote.end() <= quint32(contents.source.size());
    if (contents.makerNote.size > 0 && !keepsMakerNote) {
        *why = tr("The maker note does not lie inside its EXIF block.");
        return {};
    }
    std::array<QList<Entry>, kDirectoryCount> entries = ownEntries(contents, keepsMakerNote);
    auto& image = entries[std::size_t(Directory::Image)];
    auto& photo = entries[std::size_t(Directory::Photo)];
    auto& gps = entries[std::size_t(Directory::Gps)];
    auto& interop = entries[std::size_t(Directory::Interop)];
    auto& thumbnail = entries[std::size_t(Directory::Thumbnail)];

    QByteArray block;
    QList<Region> freeRuns;
    quint32 tail = kHeaderSize;
    std::optional<quint32> chainOn;
    if (keepsSource) {
        // The source's standard structure is laid out anew; its bytes are cleared so that nothing
        // dropped from it stays behind, a maker note not written among them. The note and every
        // byte no directory names stay put.
        block = contents.source;
        QList<Region> cleared = source->structure;
        if (source->makerNote && !keepsMakerNote)
            cleared.push_back(*source->makerNote);
        freeRuns = mergedWithout(cleared, keepsMakerNote ? contents.makerNote : Region{});
        // A directory after the thumbnail's stays where it was, and so does the way to it, where
        // it lies outside what is laid out anew.
        const quint32 next = source->afterThumbnail;
        if (next >= kHeaderSize && quint64(next) + 2 <= quint64(block.size()) &&
            std::none_of(cleared.begin(), cleared.end(), [next](const Region& region) {
                return next + 2 > region.offset && next < region.end();
            }))
            chainOn = next;
        for (const Region& run : freeRuns)
            std::fill(block.begin() + run.offset, block.begin() + run.end(), '\0');
        freeRuns.removeIf([](const Region& run) { return run.end() <= kHeaderSize; });
        for (Region& run : freeRuns)
            if (run.offset < kHeaderSize)
                run = {kHeaderSize, run.end() - kHeaderSize};
        tail = quint32(block.size());
        if (!freeRuns.isEmpty() && freeRuns.back().end() >= tail) {
            tail = freeRuns.back().offset;
            freeRuns.removeLast();
        }
        block.truncate(tail);
        if (keepsMakerNote)
            insertSorted(photo, Entry{kMakerNote, 7, contents.makerNote.size,
                                      contents.source.mid(contents.makerNote.offset,
                                                          contents.makerNote.size)});
    } else {
        block = QByteArray(kHeaderSize, '\0');
    }
    if (!thumbnail.isEmpty() || !contents.thumbnail.isEmpty()) {
        if (!contents.thumbnail.isEmpty()) {
            insertSorted(thumbnail, longEntry(kThumbnailOffset, 0, big));
            insertSorted(thumbnail,
                         longEntry(kThumbnailLength, quint32(contents.thumbnail.size()), big));
        }
    }
    if (!interop.isEmpty())
        insertSorted(photo, longEntry(kInteropPointer, 0, big));
    if (!photo.isEmpty())
        insertSorted(image, longEntry(kExifPointer, 0, big));
    if (!gps.isEmpty())
        insertSorted(image, longEntry(kGpsPointer, 0, big));
    if (image.isEmpty() && thumbnail.isEmpty())
        return {}; // nothing to say

    // Places first, as the directories point at each other. What did not change keeps the place
    // it had in the source (a maker note may point into it); the rest goes largest first into
    // the smallest room that holds it, so that the block grows no more than it must.
    FreeSpace space(freeRuns, tail);
    std::array<std::optional<quint32>, kDirectoryCount> tableAt{};
    std::array<QList<std::optional<quint32>>, kDirectoryCount> valueAt;
    std::optional<quint32> thumbnailAt;
    for (int d = 0; d < kDirectoryCount; ++d) {
        const auto& list = entries[std::size_t(d)];
        valueAt[std::size_t(d)].fill(std::nullopt, list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            if (keepsMakerNote && Directory(d) == Directory::Photo && list[i].tag == kMakerNote)
                valueAt[std::size_t(d)][i] = contents.makerNote.offset;
    }
    const auto pointerTo = [&](Directory d) { return tableAt[std::size_t(d)].value_or(0); };
    const auto setPointers = [&] {
        const auto set = [&](Directory in, quint16 tag, quint32 to) {
            for (Entry& entry : entries[std::size_t(in)])
                if (entry.tag == tag)
                    put32(entry.value, 0, to, big);
        };
        set(Directory::Image, kExifPointer, pointerTo(Directory::Photo));
        set(Directory::Image, kGpsPointer, pointerTo(Directory::Gps));
        set(Directory::Photo, kInteropPointer, pointerTo(Directory::Interop));
        set(Directory::Thumbnail, kThumbnailOffset, thumbnailAt.value_or(0));
    };
    // A directory's table as it is written; its values must have their places.
    const auto tableBytes = [&](Directory d) {
        const auto& list = entries[std::size_t(d)];
        QByteArray table(qsizetype(tableSize(list.size())), '\0');
        put16(table, 0, quint16(list.size()), big);
        for (qsizetype i = 0; i < list.size(); ++i) {
            const quint32 at = 2 + kEntrySize * quint32(i);
            const Entry& entry = list[i];
            put16(table, at, entry.tag, big);
            put16(table, at + 2, entry.type, big);
            put32(table, at + 4, entry.count, big);
            if (entry.value.size() <= 4)
                std::copy(entry.value.begin(), entry.value.end(), table.begin() + at + 8);
            else
                put32(table, at + 8, valueAt[std::size_t(d)][i].value_or(0), big);
        }
        const quint32 next = d == Directory::Image && !thumbnail.isEmpty()
                                 ? pointerTo(Directory::Thumbnail)
                             : d == Directory::Thumbnail ? chainOn.value_or(0)
                                                         : 0;
        put32(table, quint32(table.size()) - 4, next, big);
        return table;
    };

    if (keepsSource) {
        for (int d = 0; d < kDirectoryCount; ++d) {
            const auto& before = source->directories[std::size_t(d)];
            const auto& list = entries[std::size_t(d)];
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list[i].value.size() <= 4 || valueAt[std::size_t(d)][i])
                    continue;
                for (qsizetype j = 0; j < before.size(); ++j) {
                    const auto was = source->valuesAt[std::size_t(d)][j];
                    if (was && before[j] == list[i] &&
                        space.claim({*was, quint32(list[i].value.size())})) {
                        valueAt[std::size_t(d)][i] = *was;
                        break;
                    }
                }
            }
        }
        if (source->thumbnail && !contents.thumbnail.isEmpty() &&
            contents.source.mid(source->thumbnail->offset, source->thumbnail->size) ==
                contents.thumbnail &&
            space.claim(*source->thumbnail))
            thumbnailAt = source->thumbnail->offset;
        // A directory keeps its place where it reads as before: its values and the directories
        // it points at kept theirs.
        for (const Directory d : {Directory::Interop, Directory::Gps, Directory::Thumbnail,
                                  Directory::Photo, Directory::Image}) {
            const auto was = source->tables[std::size_t(d)];
            if (entries[std::size_t(d)].isEmpty() || !was)
                continue;
            setPointers();
            const QByteArray table = tableBytes(d);
            if (contents.source.mid(was->offset, table.size()) == table &&
                space.claim({was->offset, quint32(table.size())}))
                tableAt[std::size_t(d)] = was->offset;
        }
    }
    // Readers take the thumbnail's directory to end no later than the block does counted from
    // the main directory's start: the chain keeps its order, the main directory first. Where the
    // main directory moves, the thumbnail's moves after it.
    auto& thumbnailTable = tableAt[std::size_t(Directory::Thumbnail)];
    if (thumbnailTable && !tableAt[std::size_t(Directory::Image)]) {
        space.release({*thumbnailTable, tableSize(thumbnail.size())});
        thumbnailTable.reset();
    }

    struct Piece {
        quint32 size;
        int directory;   // -1: the thumbnail
        qsizetype entry; // -1: the directory's table
    };
    QList<Piece> pieces;
    for (int d = 0; d < kDirectoryCount; ++d) {
        const auto& list = entries[std::size_t(d)];
        if (list.isEmpty())
            continue;
        if (!tableAt[std::size_t(d)] && Directory(d) != Directory::Thumbnail)
            pieces.push_back({tableSize(list.size()), d, -1});
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].value.size() > 4 && !valueAt[std::size_t(d)][i])
                pieces.push_back({quint32(list[i].value.size()), d, i});
    }
    if (!contents.thumbnail.isEmpty() && !thumbnailAt)
        pieces.push_back({quint32(contents.thumbnail.size()), -1, -1});
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.size > b.size; });
    for (const Piece& piece : pieces) {
        const quint32 at = space.take(piece.size);
        if (piece.directory < 0)
            thumbnailAt = at;
        else if (piece.entry < 0)
            tableAt[std::size_t(piece.directory)] = at;
        else
            valueAt[std::size_t(piece.directory)][piece.entry] = at;
    }
    if (!thumbnail.isEmpty() && !thumbnailTable)
        thumbnailTable = space.take(tableSize(thumbnail.size()),
                                    tableAt[std::size_t(Directory::Image)].value_or(0) + 1);
    setPointers();

    // Then every byte; the note's are where they were.
    block.resize(std::max(space.end(), quint32(block.size())), '\0');
    block[0] = block[1] = big ? 'M' : 'I';
    put16(block, 2, 42, big);
    put32(block, 4, pointerTo(Directory::Image), big);
    for (int index = 0; index < kDirectoryCount; ++index) {
        const Directory d = Directory(index);
        const auto& list = entries[std::size_t(d)];
        if (list.isEmpty())
            continue;
        const QByteArray table = tableBytes(d);
        std::copy(table.begin(), table.end(), block.begin() + pointerTo(d));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const bool note = keepsMakerNote && d == Directory::Photo && list[i].tag == kMakerNote;
            if (list[i].value.size() > 4 && !note)
                std::copy(list[i].value.begin(), list[i].value.end(),
                          block.begin() + *valueAt[std::size_t(d)][i]);
        }
    }
    if (thumbnailAt)
        std::copy(contents.thumbnail.begin(), contents.thumbnail.end(),
                  block.begin() + *thumbnailAt);

    if (!readsBackAsMeant(block, entries,
                          keepsMakerNote ? std::optional<Region>(contents.makerNote) : std::nullopt,
                          contents.thumbnail)) {
        *why = tr("The EXIF block written does not read back as it was meant.");
        return {};
    }
    return block;
}

} // namespace exifblock
