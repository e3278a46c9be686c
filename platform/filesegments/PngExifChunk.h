#pragma once
// A PNG's EXIF in the chunk the format defines for it. The metadata library writes EXIF into a
// PNG only as hexadecimal text in a "Raw profile type exif" chunk, which viewers and browsers pass
// over: a photo turned by its orientation tag would show on its side, and validators flag it.
// Its IPTC it keeps only in such a chunk, of its own type.
#include <QByteArray>

namespace pngexifchunk {

// A "Raw profile type <type>" text chunk is a tEXt, zTXt or iTXt chunk of that keyword. The text
// of such chunks is read up to 4 MiB a file, all its chunks together, however much their compressed
// data would inflate to: a chunk past what is left counts as one that cannot be read.
struct TextAllowance {
    qsizetype left = 4 * 1024 * 1024;
};

// The PNG with the EXIF of its "Raw profile type exif" text chunk moved into an eXIf chunk before
// the image data, in place of any eXIf chunk it had. Data that is no PNG, or has no such chunk or
// one that cannot be read, comes back unchanged.
QByteArray withStandardExif(const QByteArray& png);

// The EXIF block (a TIFF structure) the PNG carries: its eXIf chunk (a leading "Exif\0\0" some
// writers put there taken off), else its "Raw profile type exif" text chunk; empty when none.
// Of several, the first counts, as readers take it.
QByteArray exifBlock(const QByteArray& png);

// The EXIF block of one chunk, given by its type and data: a "Raw profile type exif" text chunk;
// empty for any other chunk or one that cannot be read. What its text costs is taken from
// `allowance`, which a reader of one file's chunks keeps for all of them.
QByteArray exifOfTextChunk(const QByteArray& type, const QByteArray& data,
                           TextAllowance& allowance);

// How many chunks of the PNG hold EXIF (eXIf chunks and "Raw profile type exif" text chunks).
int exifChunkCount(const QByteArray& png);

// The PNG with `block` as its EXIF, in an eXIf chunk before the image data, in place of every
// EXIF chunk it had; without a block it loses them. Data that is no PNG comes back unchanged.
QByteArray withExifBlock(const QByteArray& png, const QByteArray& block);

// The PNG without its "Raw profile type exif" text chunks, nor any other raw profile text chunk
// that cannot be read within the bound; unchanged when it is no PNG.
QByteArray withoutRawExif(const QByteArray& png);

// The bytes of the PNG's "Raw profile type <type>" text chunk ("iptc": the resource block or the
// IPTC records, as the metadata library reads them); empty when it has none that can be read.
QByteArray rawProfile(const QByteArray& png, const QByteArray& type);

} // namespace pngexifchunk
