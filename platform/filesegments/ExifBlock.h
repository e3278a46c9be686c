#pragma once
// The EXIF block of a JPEG segment or a PNG eXIf chunk: a TIFF structure of its own (the
// header, the main directory and its chain, the photo's, GPS and interoperability directories and
// the thumbnail), read and written without the metadata library.
//
// A camera's maker note is a value of the photo's directory whose inner offsets most makers count
// from the TIFF header, some from the note itself, and some point past the note into bytes of the
// block no directory names (a preview image, say). So the note is written back as the camera
// wrote it: its bytes at the offset they had, every byte of the source block outside the standard
// structure kept where it was, and only the standard directories laid out anew around them. What
// of them did not change stays where it was too: a note may point past its end into them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace exifblock {

enum class Directory { Image, Photo, Gps, Interop, Thumbnail };
inline constexpr int kDirectoryCount = 5;

// Tags of the standard structure that the writer sets itself.
enum Tag : quint16 {
    kExifPointer = 0x8769,
    kGpsPointer = 0x8825,
    kInteropPointer = 0xA005,
    kMakerNote = 0x927C,
    kThumbnailOffset = 0x0201,
    kThumbnailLength = 0x0202,
};

// One directory entry; the value's bytes in the block's byte order.
struct Entry {
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value;
    bool operator==(const Entry&) const = default;
};

// A run of bytes of a block, from its TIFF header.
struct Region {
    quint32 offset = 0;
    quint32 size = 0;
    quint32 end() const { return offset + size; }
};

// The bytes one value of `type` takes; 0 for a type TIFF does not define.
int typeSize(quint16 type);

// Whether `type` is one of the eight-byte integers of large TIFF files (16 to 18), which readers
// take though the EXIF's TIFF does not define them.
bool isWideType(quint16 type);

// What a block holds, as its directories say.
struct Layout {
    bool bigEndian = false;
    std::array<QList<Entry>, kDirectoryCount> directories; // the entries as stored, pointers too
    std::array<std::optional<Region>, kDirectoryCount> tables; // where each directory lies
    // Where each entry's value lies, for a value too large for its entry; parallel to
    // directories.
    std::array<QList<std::optional<quint32>>, kDirectoryCount> valuesAt;
    std::optional<Region> makerNote;
    std::optional<Region> thumbnail;
    // Where the thumbnail directory's chain leads on (a further directory no standard walk
    // reads), or 0.
    quint32 afterThumbnail = 0;
    // Every byte that belongs to the standard structure: the header, the directories and the
    // values and thumbnail they point at. A new block lays these out again.
    QList<Region> structure;
};

// Walks the block's standard structure; nothing for data that is no TIFF structure. Damage is
// passed over: a directory or value out of the block, a chain that runs back on itself.
std::optional<Layout> read(const QByteArray& block);

// What a new block holds.
struct Contents {
    bool bigEndian = false;
    // The entries of each directory other than the pointers to directories, the thumbnail's
    // place and the maker note, which the writer sets.
    std::array<QList<Entry>, kDirectoryCount> directories;
    QByteArray thumbnail; // the JPEG of the thumbnail directory, or empty
    // The block the photo stored, and where its maker note lies in it (an empty region: no note
    // is written). Every byte of it outside its standard structure and the note is written where
    // it was: what no standard directory names (a private directory, sub-images, a directory
    // after the thumbnail's) stays where its pointers lead, and the thumbnail directory's chain
    // still leads to what followed it. Without a source, no maker note is written.
    QByteArray source;
    Region makerNote;
};

// The block for `contents`, read back and compared entry by entry and byte by byte with what was
// meant before it is returned; empty with *why when it cannot be made.
QByteArray write(const Contents& contents, QString* why);

} // namespace exifblock
