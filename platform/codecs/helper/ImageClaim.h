#pragma once
// A check made before any decoder sees a file: does the file's size fit the image its header
// claims? A few hundred bytes that claim 20000 x 20000 pixels would make a decoder allocate
// gigabytes and spend seconds filling them with nothing; such a file is damaged or hostile and
// is refused at once.
//
// Each format compresses at best by a known factor (runs, deflate, Huffman codes); a file that
// claims more pixels than its bytes could ever encode at that factor, or whose PNG chunks or JPEG
// segments run past its end, is refused. A TIFF page whose strips or tiles share their bytes is
// refused too: a few kilobytes of strips that all point at one would decode to gigabytes. Formats
// the check does not know pass. A WBMP begins with no signature: it is known by its file's
// extension ("wbmp", "wbm", "wap"), which the caller passes where it has one.
#include <QIODevice>
#include <QSize>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace imageclaim {

struct Refusal {
    QString why;           // empty: the file may hold what it claims
    bool tooLarge = false; // the claimed size is beyond the bounds on any image
    bool refused() const { return !why.isEmpty(); }
};

// Whether the file (read from its start, `fileSize` bytes long) may hold the image its header
// claims; the reason for the user when not. An empty file holds none. A claimed size beyond the
// bounds on any image is refused as too large before the file's size is weighed. Leaves the
// device's position where it found it. `extension` (any case) names a format that has no signature.
Refusal refusal(QIODevice& file, qint64 fileSize, QStringView extension = {});

// The same for the whole file in memory.
Refusal refusal(const QByteArray& bytes);

// Bytes of a file: offset, length.
using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

// True when two of the ranges overlap; empty ranges never do.
bool rangesShareBytes(std::vector<ByteRange> ranges);

// The size the file's header claims, for the formats the check knows; an empty size otherwise
// or when the header is damaged. Leaves the device's position where it found it.
QSize claimedSize(QIODevice& file, qint64 fileSize, QStringView extension = {});

// Whether files of this extension (any case) hold a format that has no signature (WBMP).
bool isUnsignedFormat(QStringView extension);

} // namespace imageclaim
