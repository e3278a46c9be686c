#include "ImageOrientation.h"

#include "PngExifChunk.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <optional>

namespace imageorientation {

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;
// Bounds on what a damaged or hostile file can make the reader walk.
constexpr int kMaxDirectories = 4096;
constexpr int kMaxSegments = 1024;
// Far more than any photo's EXIF, read whole from a chunk only up to this size.
constexpr quint32 kMaxTextChunk = 16u << 20;

// A position past the end is no error to report: the data is damaged, and reads as upright.
bool seekTo(QIODevice& device, qint64 position) {
    return position >= 0 && position <= device.size() && device.seek(position);
}

bool readExact(QIODevice& device, char* into, qint64 size) {
    return device.read(into, size) == size;
}

// A TIFF structure starting at `base` of the device: the header, then one directory after the
// other until the page's. Reads only the few bytes it needs, so a large TIFF costs nothing.
int fromTiff(QIODevice& device, qint64 base, int page) {
    char header[8];
    if (!seekTo(device, base) || !readExact(device, header, 8))
        return kUpright;
    const bool little = header[0] == 'I' && header[1] == 'I';
    if (!little && !(header[0] == 'M' && header[1] == 'M'))
        return kUpright;
    const auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (u16(header + 2) != 42)
        return kUpright; // BigTIFF and others carry no camera orientation here
    quint32 offset = u32(header + 4);
    for (int directory = 1; directory <= std::min(page, kMaxDirectories); ++directory) {
        char countBytes[2];
        if (offset < 8 || !seekTo(device, base + offset) || !readExact(device, countBytes, 2))
            return kUpright;
        const int count = u16(countBytes);
        QByteArray entries(qsizetype(count) * 12 + 4, Qt::Uninitialized);
        if (!readExact(device, entries.data(), entries.size() - (directory == page ? 4 : 0)))
            return kUpright;
        if (directory < page) {
            const quint32 next = u32(entries.constData() + count * 12);
            if (next == 0 || next == offset)
                return kUpright;
            offset = next;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const char* entry = entries.constData() + i * 12;
            if (u16(entry) != kOrientationTag)
                continue;
            if (u16(entry + 2) != kShortType || u32(entry + 4) < 1)
                return kUpright;
            const int value = u16(entry + 8);
            return value >= 1 && value <= 8 ? value : kUpright;
        }
    }
    return kUpright;
}

// The orientation of an EXIF block held in memory, with or without the "Exif\0\0" some writers
// put in front of its TIFF structure.
int fromExifBlock(QByteArray exif) {
    if (exif.startsWith(QByteArray("Exif\0\0", 6)))
        exif.remove(0, 6);
    QBuffer buffer(&exif);
    buffer.open(QIODevice::ReadOnly);
    return fromTiff(buffer, 0, 1);
}

// The EXIF segment of a JPEG holds a TIFF structure of its own; segments are walked up to the
// image data, where metadata ends.
int fromJpeg(QIODevice& device) {
    if (!seekTo(device, 2))
        return kUpright;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        char marker[2];
        if (!readExact(device, marker, 2) || quint8(marker[0]) != 0xFF)
            return kUpright;
        const quint8 kind = quint8(marker[1]);
        if (kind == 0xFF) {
            seekTo(device, device.pos() - 1); // a fill byte before the marker
            continue;
        }
        if (kind == 0xD8 || kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7))
            continue;
        if (kind == 0xDA || kind == 0xD9)
            return kUpright;
        char lengthBytes[2];
        if (!readExact(device, lengthBytes, 2))
            return kUpright;
        const int length = qFromBigEndian<quint16>(lengthBytes);
        if (length < 2)
            return kUpright;
        const qint64 next = device.pos() + length - 2;
        if (kind == 0xE1 && length >= 2 + 6 + 8) {
            char signature[6];
            if (readExact(device, signature, 6) &&
                QByteArray(signature, 6) == QByteArray("Exif\0\0", 6))
                return fromExifBlock(device.read(length - 2 - 6));
        }
        if (!seekTo(device, next))
            return kUpright;
    }
    return kUpright;
}

// A PNG says it in an eXIf chunk, a TIFF structure of its own, or in the hexadecimal text of a
// "Raw profile type exif" text chunk, both before the image data; an eXIf chunk goes before the
// text, and of several chunks of a kind the first counts, as readers take them.
int fromPng(QIODevice& device) {
    static const QByteArray kRawExifKeyword("Raw profile type exif\0", 22);
    if (!seekTo(device, 8))
        return kUpright;
    std::optional<int> fromText;
    pngexifchunk::TextAllowance allowance;
    for (int chunk = 0; chunk < kMaxSegments; ++chunk) {
        char head[8];
        if (!readExact(device, head, 8))
            break;
        const quint32 length = qFromBigEndian<quint32>(head);
        const QByteArray type(head + 4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        const qint64 next = device.pos() + qint64(length) + 4; // the data and its check sum
        if (length > quint32(device.size() - device.pos()))
            break;
        if (type == "eXIf")
            return fromExifBlock(device.read(length));
        if (!fromText && allowance.left > 0 &&
            (type == "tEXt" || type == "zTXt" || type == "iTXt") &&
            length >= quint32(kRawExifKeyword.size()) && length <= kMaxTextChunk &&
            device.peek(kRawExifKeyword.size()) == kRawExifKeyword) {
            const QByteArray exif =
                pngexifchunk::exifOfTextChunk(type, device.read(length), allowance);
            if (!exif.isEmpty())
                fromText = fromExifBlock(exif);
        }
        if (!seekTo(device, next))
            break;
    }
    return fromText.value_or(kUpright);
}

// A WebP says it in its EXIF chunk, which may come before or after the image data. Chunks follow
// the RIFF header, each padded to an even size.
int fromWebp(QIODevice& device) {
    qint64 at = 12;
    for (int chunk = 0; chunk < kMaxSegments; ++chunk) {
        char head[8];
        if (!seekTo(device, at) || !readExact(device, head, 8))
            return kUpright;
        const quint32 length = qFromLittleEndian<quint32>(head + 4);
        if (length > quint64(device.size() - device.pos()))
            return kUpright;
        if (QByteArray(head, 4) == "EXIF")
            return length <= kMaxTextChunk ? fromExifBlock(device.read(length)) : kUpright;
        at += 8 + qint64(length) + (length & 1);
    }
    return kUpright;
}

} // namespace

int read(QIODevice& file, int page) {
    char magic[4];
    if (!seekTo(file, 0) || !readExact(file, magic, 4))
        return kUpright;
    if (quint8(magic[0]) == 0xFF && quint8(magic[1]) == 0xD8)
        return fromJpeg(file);
    if ((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))
        return fromTiff(file, 0, std::max(1, page));
    if (QByteArray(magic, 4) == QByteArray("\x89PNG", 4))
        return fromPng(file);
    char form[4];
    if (QByteArray(magic, 4) == "RIFF" && seekTo(file, 8) && readExact(file, form, 4) &&
        QByteArray(form, 4) == "WEBP")
        return fromWebp(file);
    return kUpright;
}

int read(const QByteArray& file, int page) {
    QByteArray bytes = file; // shares the data; QBuffer wants a non-const array
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, page);
}

int readFile(const QString& path, int page) {
    QFile file;
    if (!regularfile::open(file, path))
        return kUpright;
    return read(file, page);
}

bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize uprightSize(QSize stored, int orientation) {
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage upright(QImage stored, int orientation) {
    if (stored.isNull())
        return stored;
    // Mirror first, then a clockwise quarter turn where the sides swap.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
    if (mirror || flip)
        stored = std::move(stored).mirrored(mirror, flip);
    if (orientation == 5 || orientation == 6 || orientation == 7)
        stored = stored.transformed(QTransform().rotate(90));
    else if (orientation == 8)
        stored = stored.transformed(QTransform().rotate(-90));
    return stored;
}

} // namespace imageorientation
