#include "JpegSegments.h"

#include "CameraHeap.h"
#include "ExifBlock.h"

#include <QtEndian>
#include <algorithm>
#include <set>

namespace jpegsegments {

bool isJpeg(const QByteArray& jpeg) {
    return jpeg.size() >= 4 && uchar(jpeg[0]) == 0xFF && uchar(jpeg[1]) == 0xD8;
}

namespace {

constexpr uchar kComment = 0xFE;
constexpr uchar kApp0 = 0xE0;
constexpr uchar kApp1 = 0xE1;
constexpr uchar kApp2 = 0xE2;
constexpr uchar kApp13 = 0xED;
constexpr char kResourcesSignature[] = "Photoshop 3.0"; // with its closing zero
constexpr char kJfifSignature[] = "JFIF";               // with its closing zero
// In a JFIF payload: the signature, the version (two bytes), then units and densities.
constexpr int kJfifDensityAt = int(sizeof kJfifSignature) + 2;
constexpr int kJfifDensitySize = 5;
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/"; // with its closing zero
constexpr char kExtendedXmpSignature[] = "http://ns.adobe.com/xmp/extension/";
// After the signature: the packet's identifier (32 hexadecimal digits), its full length and the
// offset of this piece (big-endian, four bytes each).
constexpr int kExtendedXmpHeader = int(sizeof kExtendedXmpSignature) + 32 + 4 + 4;
// A continuation larger than this is no photo's metadata.
constexpr quint32 kMaxExtendedXmp = 64 * 1024 * 1024;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kEndOfImage = 0xD9;
constexpr int kMaxPayload = 0xFFFF - 2;

struct Segment {
    qsizetype start = 0; // the 0xFF of its marker
    qsizetype end = 0;   // one past its last byte
    uchar marker = 0;
};

bool isApplication(uchar marker) {
    return marker >= 0xE0 && marker <= 0xEF;
}

// A segment of the marker with the payload.
QByteArray segment(uchar marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    QByteArray bytes;
    bytes.reserve(length + 2);
    bytes.append(char(0xFF));
    bytes.append(char(marker));
    bytes.append(char(length >> 8));
    bytes.append(char(length & 0xFF));
    return bytes + payload;
}

// The segments from just after SOI up to, not including, the first scan.
QList<Segment> headSegments(const QByteArray& jpeg) {
    QList<Segment> segments;
    if (!isJpeg(jpeg))
        return segments;
    qsizetype at = 2;
    const qsizetype size = jpeg.size();
    while (at + 1 < size && uchar(jpeg[at]) == 0xFF) {
        qsizetype markerAt = at;
        while (markerAt + 1 < size && uchar(jpeg[markerAt + 1]) == 0xFF)
            ++markerAt; // fill bytes
        if (markerAt + 1 >= size)
            break;
        const uchar marker = uchar(jpeg[markerAt + 1]);
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at = markerAt + 2; // no length
            continue;
        }
        if (markerAt + 3 >= size)
            break;
        const int length = (uchar(jpeg[markerAt + 2]) << 8) | uchar(jpeg[markerAt + 3]);
        const qsizetype end = markerAt + 2 + length;
        if (length < 2 || end > size)
            break;
        segments.push_back({markerAt, end, marker});
        at = end;
    }
    return segments;
}

} // namespace

QList<QByteArray> comments(const QByteArray& jpeg) {
    QList<QByteArray> found;
    for (const Segment& segment : headSegments(jpeg))
        if (segment.marker == kComment)
            found.push_back(jpeg.mid(segment.start + 4, segment.end - segment.start - 4));
    return found;
}

QList<QByteArray> extendedXmp(const QByteArray& jpeg) {
    const QByteArray signature(kExtendedXmpSignature, sizeof kExtendedXmpSignature);
    QList<QByteArray> found;
    for (const Segment& segment : headSegments(jpeg)) {
        if (segment.marker != kApp1)
            continue;
        const QByteArray payload = jpeg.mid(segment.start + 4, segment.end - segment.start - 4);
        if (payload.size() > kExtendedXmpHeader && payload.startsWith(signature))
            found.push_back(payload);
    }
    return found;
}

QByteArray assembledExtendedXmp(const QList<QByteArray>& payloads, const QByteArray& guid) {
    constexpr int kGuidAt = int(sizeof kExtendedXmpSignature);
    QByteArray packet;
    quint32 length = 0;
    qsizetype filled = 0;
    for (const QByteArray& payload : payloads) {
        if (payload.size() <= kExtendedXmpHeader || payload.mid(kGuidAt, 32) != guid)
            continue;
        const quint32 full = qFromBigEndian<quint32>(payload.constData() + kGuidAt + 32);
        const quint32 offset = qFromBigEndian<quint32>(payload.constData() + kGuidAt + 36);
        const QByteArray piece = payload.mid(kExtendedXmpHeader);
        if (full == 0 || full > kMaxExtendedXmp || (length != 0 && full != length) ||
            offset > full || piece.size() > qsizetype(full - offset))
            return {};
        if (length == 0) {
            length = full;
            packet = QByteArray(qsizetype(full), '\0');
        }
        std::copy(piece.begin(), piece.end(), packet.begin() + offset);
        filled += piece.size();
    }
    return filled == qsizetype(length) ? packet : QByteArray();
}

QByteArray withAddedSegments(const QByteArray& jpeg, const QByteArray& xmpPacket,
                             const QList<QByteArray>& extendedXmp,
                             const QList<QByteArray>& comments) {
    if (!isJpeg(jpeg))
        return jpeg;
    QByteArray added;
    auto append = [&added](uchar marker, const QByteArray& payload) {
        added += segment(marker, payload);
    };
    const QByteArray xmp = QByteArray(kXmpSignature, sizeof kXmpSignature) + xmpPacket;
    if (!xmpPacket.isEmpty() && xmp.size() <= kMaxPayload)
        append(kApp1, xmp);
    for (const QByteArray& payload : extendedXmp)
        if (payload.size() <= kMaxPayload)
            append(kApp1, payload);
    for (const QByteArray& text : comments)
        append(kComment, text.left(kMaxPayload));
    // After the application segments that lead the head, before tables and frame.
    qsizetype position = 2;
    for (const Segment& segment : headSegments(jpeg)) {
        if (!isApplication(segment.marker))
            break;
        position = segment.end;
    }
    QByteArray out = jpeg;
    out.insert(position, added);
    return out;
}

namespace {

const QByteArray& exifSignature() {
    static const QByteArray signature("Exif\0\0", 6);
    return signature;
}

bool isExifSegment(const QByteArray& jpeg, const Segment& segment) {
    return segment.marker == kApp1 &&
           jpeg.mid(segment.start + 4, exifSignature().size()) == exifSignature();
}

} // namespace

QByteArray head(const QByteArray& jpeg) {
    if (!isJpeg(jpeg))
        return {};
    const QList<Segment> segments = headSegments(jpeg);
    const qsizetype end = segments.isEmpty() ? 2 : segments.back().end;
    return jpeg.left(end) + QByteArray("\xFF\xD9", 2);
}

qsizetype firstScanAt(const QByteArray& jpeg) {
    if (!isJpeg(jpeg))
        return -1;
    const QList<Segment> segments = headSegments(jpeg);
    const qsizetype end = segments.isEmpty() ? 2 : segments.back().end;
    qsizetype marker = end;
    while (marker + 1 < jpeg.size() && uchar(jpeg[marker]) == 0xFF &&
           uchar(jpeg[marker + 1]) == 0xFF)
        ++marker;
    const bool scan = marker + 1 < jpeg.size() && uchar(jpeg[marker]) == 0xFF &&
                      uchar(jpeg[marker + 1]) == kStartOfScan;
    return scan ? end : -1;
}

QByteArray withoutColourProfile(const QByteArray& jpeg) {
    static const QByteArray signature("ICC_PROFILE\0", 12);
    QByteArray out;
    qsizetype copied = 0;
    for (const Segment& s : headSegments(jpeg)) {
        if (s.marker != kApp2 || jpeg.mid(s.start + 4, signature.size()) != signature)
            continue;
        out.append(jpeg.constData() + copied, s.start - copied);
        copied = s.end;
    }
    if (copied == 0)
        return jpeg;
    out.append(jpeg.constData() + copied, jpeg.size() - copied);
    return out;
}

QByteArray exifBlock(const QByteArray& jpeg) {
    for (const Segment& segment : headSegments(jpeg))
        if (isExifSegment(jpeg, segment)) {
            const qsizetype at = segment.start + 4 + exifSignature().size();
            return jpeg.mid(at, segment.end - at);
        }
    return {};
}

QByteArray withExifBlock(const QByteArray& jpeg, const QByteArray& block) {
    if (!isJpeg(jpeg) || exifSignature().size() + block.size() > kMaxPayload)
        return jpeg;
    QByteArray out;
    out.reserve(jpeg.size() + block.size() + 10);
    out.append(jpeg.left(2));
    const QList<Segment> segments = headSegments(jpeg);
    qsizetype copied = 2;
    bool placed = block.isEmpty();
    const QByteArray jfif(kJfifSignature, sizeof kJfifSignature);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const bool leadingJfif =
            i == 0 && s.marker == kApp0 && jpeg.mid(s.start + 4, jfif.size()) == jfif;
        if (!placed && !leadingJfif) {
            out += segment(kApp1, exifSignature() + block);
            placed = true;
        }
        out.append(jpeg.constData() + copied, s.start - copied);
        if (!isExifSegment(jpeg, s))
            out.append(jpeg.constData() + s.start, s.end - s.start);
        copied = s.end;
    }
    if (!placed)
        out += segment(kApp1, exifSignature() + block);
    out.append(jpeg.constData() + copied, jpeg.size() - copied);
    return out;
}

namespace {

// Where the directories of the EXIF segment's block lie, from the file's start.
std::set<quint32> directoriesInFile(const QByteArray& jpeg, const Segment& exif) {
    const qsizetype tiffAt = exif.start + 4 + exifSignature().size();
    std::set<quint32> found;
    const auto layout = exifblock::read(jpeg.mid(tiffAt, exif.end - tiffAt));
    if (!layout)
        return found;
    for (const auto& table : layout->tables)
        if (table)
            found.insert(quint32(tiffAt + table->offset));
    if (layout->makerNote)
        found.insert(quint32(tiffAt + layout->makerNote->offset));
    return found;
}

} // namespace

QByteArray cameraHeap(const QByteArray& jpeg) {
    for (const Segment& s : headSegments(jpeg)) {
        const QByteArray payload = jpeg.mid(s.start + 4, s.end - s.start - 4);
        if (s.marker == kApp0 && payload.mid(6, 8) == "HEAPJPGM" &&
            (payload.startsWith("II") || payload.startsWith("MM")))
            return payload;
    }
    return {};
}

QByteArray withCameraHeap(const QByteArray& jpeg, const QByteArray& heap) {
    if (!isJpeg(jpeg) || heap.isEmpty() || heap.size() > kMaxPayload)
        return jpeg;
    // After the JFIF header and the EXIF segment that lead the file, where readers look for them.
    // A reader that tells a directory by where it lies counts the heap's from the heap and the
    // EXIF's from the file: where one of each would fall on the same number, the reader that met
    // the EXIF first would not read the heap's. The heap then goes before the EXIF, where none of
    // its numbers reaches the EXIF.
    qsizetype at = 2;
    qsizetype jfifEnd = 2;
    std::set<quint32> exifDirectories;
    const QByteArray jfif(kJfifSignature, sizeof kJfifSignature);
    for (const Segment& s : headSegments(jpeg)) {
        const bool leadingJfif =
            at == 2 && s.marker == kApp0 && jpeg.mid(s.start + 4, jfif.size()) == jfif;
        const bool exif = isExifSegment(jpeg, s);
        if (!leadingJfif && !exif)
            break;
        if (leadingJfif)
            jfifEnd = s.end;
        if (exif)
            exifDirectories = directoriesInFile(jpeg, s);
        at = s.end;
    }
    for (const quint32 offset : cameraheap::valueOffsets(heap))
        if (exifDirectories.count(offset) > 0) {
            at = jfifEnd;
            break;
        }
    return jpeg.left(at) + segment(kApp0, heap) + jpeg.mid(at);
}

QByteArray cameraTrailer(const QByteArray& jpeg) {
    // ... data blocks, "SEFH", version, count, count entries of 12 bytes (two unknown, the type,
    // the data's distance back from "SEFH", its size), the directory's length, "SEFT"; numbers
    // little-endian.
    constexpr qsizetype kEnd = 8;
    constexpr qsizetype kEntry = 12;
    const qsizetype size = jpeg.size();
    if (!isJpeg(jpeg) || size < kEnd + 12 || !jpeg.endsWith("SEFT"))
        return {};
    const auto le32 = [&jpeg](qsizetype at) {
        return qFromLittleEndian<quint32>(jpeg.constData() + at);
    };
    const quint32 directoryLength = le32(size - kEnd);
    if (directoryLength < 12 || directoryLength > quint32(size - kEnd))
        return {};
    const qsizetype directory = size - kEnd - qsizetype(directoryLength);
    const quint32 count = le32(directory + 8);
    if (jpeg.mid(directory, 4) != "SEFH" || count > (directoryLength - 12) / kEntry)
        return {};
    qsizetype start = directory;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype back = le32(directory + 12 + kEntry * i + 4);
        if (back > directory)
            return {};
        start = std::min(start, directory - back);
    }
    // It follows the picture's end.
    if (start < 4 || uchar(jpeg[start - 2]) != 0xFF || uchar(jpeg[start - 1]) != 0xD9)
        return {};
    return jpeg.mid(start);
}

QByteArray imageResources(const QByteArray& jpeg) {
    const QByteArray signature(kResourcesSignature, sizeof kResourcesSignature);
    QByteArray joined;
    for (const Segment& segment : headSegments(jpeg)) {
        const QByteArray payload = jpeg.mid(segment.start + 4, segment.end - segment.start - 4);
        if (segment.marker == kApp13 && payload.startsWith(signature))
            joined += payload.mid(signature.size());
    }
    return joined;
}

QByteArray withImageResources(const QByteArray& jpeg, const QByteArray& resources) {
    if (!isJpeg(jpeg))
        return jpeg;
    const QByteArray signature(kResourcesSignature, sizeof kResourcesSignature);
    QByteArray segments;
    for (qsizetype at = 0; at < resources.size();) {
        const qsizetype piece = std::min(resources.size() - at, kMaxPayload - signature.size());
        segments += segment(kApp13, signature + resources.mid(at, piece));
        at += piece;
    }
    // In the place of the first resource segment, else after the application segments that lead.
    const QList<Segment> head = headSegments(jpeg);
    const auto isResources = [&](const Segment& s) {
        return s.marker == kApp13 && jpeg.mid(s.start + 4, signature.size()) == signature;
    };
    qsizetype placeAt = head.isEmpty() ? 2 : head.back().end;
    for (const Segment& s : head)
        if (isResources(s) || !isApplication(s.marker)) {
            placeAt = s.start;
            break;
        }
    QByteArray out;
    out.reserve(jpeg.size() + segments.size());
    qsizetype copied = 0;
    const auto copyTo = [&](qsizetype to) {
        out.append(jpeg.constData() + copied, to - copied);
        copied = to;
    };
    bool placed = false;
    for (const Segment& s : head) {
        if (!placed && s.start >= placeAt) {
            copyTo(placeAt);
            out += segments;
            placed = true;
        }
        if (isResources(s)) {
            copyTo(s.start);
            copied = s.end;
        }
    }
    if (!placed) {
        copyTo(placeAt);
        out += segments;
    }
    copyTo(jpeg.size());
    return out;
}

namespace {

// Where the density of the JFIF header starts, or -1.
qsizetype jfifDensityAt(const QByteArray& jpeg) {
    const QByteArray signature(kJfifSignature, sizeof kJfifSignature);
    for (const Segment& segment : headSegments(jpeg)) {
        const qsizetype payload = segment.start + 4;
        if (segment.marker == kApp0 && segment.end - payload >= kJfifDensityAt + kJfifDensitySize &&
            jpeg.mid(payload, signature.size()) == signature)
            return payload + kJfifDensityAt;
    }
    return -1;
}

} // namespace

QByteArray jfifDensity(const QByteArray& jpeg) {
    const qsizetype at = jfifDensityAt(jpeg);
    return at < 0 ? QByteArray() : jpeg.mid(at, kJfifDensitySize);
}

QByteArray withJfifDensity(const QByteArray& jpeg, const QByteArray& density) {
    const qsizetype at = jfifDensityAt(jpeg);
    if (at < 0 || density.size() != kJfifDensitySize)
        return jpeg;
    QByteArray out = jpeg;
    out.replace(at, kJfifDensitySize, density);
    return out;
}

} // namespace jpegsegments
