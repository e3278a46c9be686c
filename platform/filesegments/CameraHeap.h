#pragma once
// The heap an old camera keeps its record of the shot in (an APP0 segment of its JPEG): a header
// ("II" or "MM", its length, "HEAPJPGM"), then blocks of values whose last four bytes say where
// the block's directory lies, each entry ten bytes (tag, size, offset from the block's start);
// an entry's value may be a block of its own. Offsets count from the heap's first byte.
#include <QByteArray>
#include <set>

namespace cameraheap {

// Where the heap's values lie, as offsets from its first byte: those of its directories' entries
// and of blocks within blocks. A reader that tells a directory by where it lies may take one of
// these for a directory of the EXIF that lies at the same number of bytes from the file's start.
std::set<quint32> valueOffsets(const QByteArray& heap);

} // namespace cameraheap
