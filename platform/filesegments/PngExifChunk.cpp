#include "PngExifChunk.h"

#include "CappedInflate.h"

#include <QList>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace pngexifchunk {

namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kRawProfileKeyword("Raw profile type ");
const QByteArray kExifType("exif");
const QByteArray kExifHeader("Exif\0\0", 6);
// A text chunk that inflates past this holds no photo's EXIF (a segment of it holds 64 KiB).
constexpr qsizetype kMaxInflated = 4 * 1024 * 1024;

struct Chunk {
    qsizetype start = 0; // its length field
    qsizetype end = 0;   // one past its check sum
    QByteArray type;
};

quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Every chunk up to and with IEND; empty when the structure is damaged.
QList<Chunk> chunksOf(const QByteArray& png) {
    QList<Chunk> chunks;
    qsizetype at = kSignature.size();
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            return {};
        Chunk chunk{at, at + 12 + qsizetype(length), png.mid(at + 4, 4)};
        chunks.push_back(chunk);
        if (chunk.type == "IEND")
            return chunks;
        at = chunk.end;
    }
    return {};
}

QByteArray chunkData(const QByteArray& png, const Chunk& chunk) {
    return png.mid(chunk.start + 8, chunk.end - chunk.start - 12);
}

bool isTextChunk(const QByteArray& type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// The data of a text chunk; nothing of others, which may be the image's megabytes.
QByteArray textData(const QByteArray& png, const Chunk& chunk) {
    return isTextChunk(chunk.type) ? chunkData(png, chunk) : QByteArray();
}

// The text of a text chunk (tEXt, zTXt or iTXt) of the given keyword, inflated where it is
// compressed; empty when the chunk is another, or its text cannot be read or inflates past the
// bound.
QByteArray textOf(const QByteArray& type, const QByteArray& data, const QByteArray& keyword) {
    if (!isTextChunk(type) || !data.startsWith(keyword + '\0'))
        return {};
    qsizetype at = keyword.size() + 1;
    bool compressed = type == "zTXt";
    // Compressed text names its method, zlib (0), before the text: a byte of its own in zTXt,
    // after the compression flag in iTXt, which then gives a language tag and a translated
    // keyword.
    int method = 0;
    if (type == "iTXt") {
        if (data.size() < at + 2)
            return {};
        compressed = data[at] != '\0';
        method = data[at + 1];
        at += 2;
        for (int field = 0; field < 2; ++field) {
            const qsizetype end = data.indexOf('\0', at);
            if (end < 0)
                return {};
            at = end + 1;
        }
    } else if (compressed) {
        if (data.size() < at + 1)
            return {};
        method = data[at];
        ++at;
    }
    if (compressed)
        return method == 0 ? cappedinflate::inflated(data.mid(at), kMaxInflated) : QByteArray();
    return data.size() - at > kMaxInflated ? QByteArray() : data.mid(at);
}

// The name and the bytes of a raw profile chunk of the keyword "Raw profile type <type>": text of
// the form "\n<name>\n<length>\n<hexadecimal digits over many lines>\n", compressed or not.
// Empty bytes when the chunk is another or cannot be read.
struct RawProfile {
    QByteArray name;
    QByteArray bytes;
};
RawProfile rawProfileOf(const QByteArray& chunkType, const QByteArray& data,
                        const QByteArray& type) {
    const QByteArray text = textOf(chunkType, data, kRawProfileKeyword + type);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4)
        return {};
    bool ok = false;
    const qsizetype length = lines[2].trimmed().toLongLong(&ok);
    const QByteArray bytes =
        QByteArray::fromHex(text.mid(lines[0].size() + lines[1].size() + lines[2].size() + 3));
    if (!ok || length != bytes.size())
        return {};
    return {lines[1].trimmed(), bytes};
}

// The EXIF (a TIFF structure) of a raw EXIF profile chunk.
QByteArray rawProfileExif(const QByteArray& chunkType, const QByteArray& data) {
    const RawProfile profile = rawProfileOf(chunkType, data, kExifType);
    if (profile.name != kExifType)
        return {};
    QByteArray exif = profile.bytes;
    if (exif.startsWith(kExifHeader))
        exif.remove(0, kExifHeader.size());
    return exif.startsWith("II*\0") || exif.startsWith("MM\0*") ? exif : QByteArray();
}

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = type + data;
    out += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

} // namespace

namespace {

bool isExifChunk(const QByteArray& png, const Chunk& c) {
    return c.type == "eXIf" || (isTextChunk(c.type) && chunkData(png, c).startsWith(
                                                           kRawProfileKeyword + kExifType + '\0'));
}

} // namespace

QByteArray exifOfTextChunk(const QByteArray& type, const QByteArray& data) {
    return rawProfileExif(type, data);
}

int exifChunkCount(const QByteArray& png) {
    if (!png.startsWith(kSignature))
        return 0;
    const QList<Chunk> chunks = chunksOf(png);
    return int(std::count_if(chunks.cbegin(), chunks.cend(),
                             [&png](const Chunk& c) { return isExifChunk(png, c); }));
}

QByteArray withStandardExif(const QByteArray& png) {
    if (!png.startsWith(kSignature))
        return png;
    QByteArray exif;
    for (const Chunk& c : chunksOf(png))
        if (exif.isEmpty())
            exif = rawProfileExif(c.type, textData(png, c));
    return exif.isEmpty() ? png : withExifBlock(png, exif);
}

QByteArray exifBlock(const QByteArray& png) {
    if (!png.startsWith(kSignature))
        return {};
    const QList<Chunk> chunks = chunksOf(png);
    for (const Chunk& c : chunks)
        if (c.type == "eXIf") {
            QByteArray exif = chunkData(png, c);
            if (exif.startsWith(kExifHeader))
                exif.remove(0, kExifHeader.size());
            return exif;
        }
    for (const Chunk& c : chunks)
        if (QByteArray exif = rawProfileExif(c.type, textData(png, c)); !exif.isEmpty())
            return exif;
    return {};
}
QByteArray withExifBlock(const QByteArray& png, const QByteArray& block) {
    const QList<Chunk> chunks = png.startsWith(kSignature) ? chunksOf(png) : QList<Chunk>();
    if (chunks.isEmpty())
        return png;
    QByteArray out = kSignature;
    bool placed = block.isEmpty();
    for (const Chunk& c : chunks) {
        if (isExifChunk(png, c))
            continue;
        if (!placed && (c.type == "IDAT" || c.type == "IEND")) {
            out += chunk("eXIf", block);
            placed = true;
        }
        out += png.mid(c.start, c.end - c.start);
    }
    return out;
}

QByteArray withoutRawExif(const QByteArray& png) {
    const QList<Chunk> chunks = png.startsWith(kSignature) ? chunksOf(png) : QList<Chunk>();
    if (chunks.isEmpty())
        return png;
    QByteArray out = kSignature;
    for (const Chunk& c : chunks) {
        const QByteArray text = textData(png, c);
        if (text.startsWith(kRawProfileKeyword)) {
            const QByteArray type =
                text.mid(kRawProfileKeyword.size(), text.indexOf('\0') - kRawProfileKeyword.size());
            if (type == kExifType || rawProfileOf(c.type, text, type).name.isEmpty())
                continue;
        }
        out += png.mid(c.start, c.end - c.start);
    }
    return out;
}

QByteArray rawProfile(const QByteArray& png, const QByteArray& type) {
    if (!png.startsWith(kSignature))
        return {};
    for (const Chunk& c : chunksOf(png))
        if (const QByteArray bytes = rawProfileOf(c.type, textData(png, c), type).bytes;
            !bytes.isEmpty())
            return bytes;
    return {};
}

} // namespace pngexifchunk
