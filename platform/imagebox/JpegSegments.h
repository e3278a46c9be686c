#pragma once
// The marker segments at the head of a JPEG file, read and written without decoding: the comment
// segments, which the metadata library keeps only one of, and an XMP packet it cannot parse,
// which it will not write at all.
#include <QByteArray>
#include <QList>

namespace jpegsegments {

// The payload of every comment (COM) segment before the first scan, in file order. Empty for data
// that is no JPEG; a damaged segment ends the walk.
QList<QByteArray> comments(const QByteArray& jpeg);

// The JPEG with an XMP packet (when not empty; one that does not fit a segment is left out) and
// comment segments (each cut to what a segment holds) added after the application segments at
// its head. Data that is no JPEG comes back unchanged.
QByteArray withAddedSegments(const QByteArray& jpeg, const QByteArray& xmpPacket,
                             const QList<QByteArray>& comments);

} // namespace jpegsegments
