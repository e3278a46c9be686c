#pragma once
// The marker segments at the head of a JPEG file, read and written without decoding: the comment
// segments, which the metadata library keeps only one of, an XMP packet it cannot parse, which it
// will not write at all, and the segments that continue an XMP packet too large for one segment,
// which it neither reads nor writes.
#include <QByteArray>
#include <QList>

namespace jpegsegments {

// The payload of every comment (COM) segment before the first scan, in file order. Empty for data
// that is no JPEG; a damaged segment ends the walk.
QList<QByteArray> comments(const QByteArray& jpeg);

// The payload of every segment that continues the XMP packet (the signature, the packet's
// identifier, its length, the offset and the piece), in file order.
QList<QByteArray> extendedXmp(const QByteArray& jpeg);

// The continuation with the given identifier (the main packet's HasExtendedXMP) put together from
// such payloads; empty when its pieces are missing or do not agree.
QByteArray assembledExtendedXmp(const QList<QByteArray>& payloads, const QByteArray& guid);

// The JPEG with an XMP packet (when not empty; one that does not fit a segment is left out), the
// segments that continue an XMP packet (payloads as extendedXmp gives them) and comment segments
// (each cut to what a segment holds) added after the application segments at its head. Data that
// is no JPEG comes back unchanged.
QByteArray withAddedSegments(const QByteArray& jpeg, const QByteArray& xmpPacket,
                             const QList<QByteArray>& extendedXmp,
                             const QList<QByteArray>& comments);

// Whether the data starts as a JPEG does.
bool isJpeg(const QByteArray& jpeg);

// The JPEG's head: its start and the segments before the first scan, closed as a file ends; all
// a metadata reader reads. Empty for data that is no JPEG.
QByteArray head(const QByteArray& jpeg);

// Where the segments before the first scan end, when nothing but fill bytes lies between them and
// the scan's marker; -1 otherwise (no JPEG, no scan, a damaged segment, a stray byte). All that a
// metadata writer changes lies before it: the rest, the compressed pixels on, is kept as it is.
qsizetype firstScanAt(const QByteArray& jpeg);

// The JPEG without the segments that carry its colour profile (APP2 "ICC_PROFILE"); data that
// is no JPEG comes back unchanged.
QByteArray withoutColourProfile(const QByteArray& jpeg);

// The EXIF block (the TIFF structure after the signature) of the first EXIF segment, the one
// readers take; empty when there is none.
QByteArray exifBlock(const QByteArray& jpeg);

// The JPEG with `block` as its only EXIF segment, placed where readers look for it: first, or
// after a JFIF header that leads the file. Without a block the JPEG loses its EXIF segments.
// Data that is no JPEG, or a block larger than a segment holds, comes back unchanged.
QByteArray withExifBlock(const QByteArray& jpeg, const QByteArray& block);

// The trailer a camera appends after the picture's end, which readers find from the end of the
// file (a phone's "SEFT" block and the data its directory points back at); empty when there is
// none or it does not hold together.
QByteArray cameraTrailer(const QByteArray& jpeg);

// The payload of an old camera's heap segment (APP0 holding its own "HEAPJPGM" record of the
// shot, whose offsets count from the payload's start); empty when there is none.
QByteArray cameraHeap(const QByteArray& jpeg);

// The JPEG with `heap` (as cameraHeap gives it) in an APP0 segment after the JFIF header and EXIF
// segment that lead it, or between the two where a value of the heap lies as far from the heap's
// start as a directory of the EXIF from the file's (a reader would take them for one directory);
// unchanged for data that is no JPEG or an empty heap.
QByteArray withCameraHeap(const QByteArray& jpeg, const QByteArray& heap);

// The payloads of the image-resource segments (APP13 "Photoshop 3.0"), the signature taken off,
// joined in file order as one resource block; empty when there are none.
QByteArray imageResources(const QByteArray& jpeg);

// The JPEG with `resources` (a resource block as imageResources gives it; empty: none) as its
// resource segments, split over as many as it needs, in the place of the first it had, else after
// the application segments that lead the file. Data that is no JPEG comes back unchanged.
QByteArray withImageResources(const QByteArray& jpeg, const QByteArray& resources);

// The density of a JFIF header: units (0 aspect ratio only, 1 per inch, 2 per centimetre) and
// the two densities, five bytes as the header stores them; empty when the JPEG has no JFIF
// header.
QByteArray jfifDensity(const QByteArray& jpeg);

// The JPEG with its JFIF header's density replaced by `density` (as jfifDensity gives it); the
// data unchanged when it has no JFIF header or `density` is not five bytes.
QByteArray withJfifDensity(const QByteArray& jpeg, const QByteArray& density);

} // namespace jpegsegments
