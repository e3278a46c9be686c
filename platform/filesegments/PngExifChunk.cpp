#include "PngExifChunk.h"

#include "CappedInflate.h"

#include <QList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <optional>

namespace pngexifchunk {

namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kRawProfileKeyword("Raw profile type ");
const QByteArray kExifType("exif");
const QByteArray kExifHeader("Exif\0\0", 6);
// The lines before a raw profile's digits (its keyword's own line, the profile's name, the number
// of its bytes) are a few characters each.
constexpr qsizetype kMaxHeaderLine = 256;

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
// compressed, taken from what is left of the file's text; empty when the chunk is another, or its
// text cannot be read or is more than is left.
QByteArray textOf(const QByteArray& type, const QByteArray& data, const QByteArray& keyword,
                  TextAllowance& allowance) {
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
    if (!compressed) {
        if (data.size() - at > allowance.left)
            return {};
        allowance.left -= data.size() - at;
        return data.mid(at);
    }
    if (method != 0)
        return {};
    // A text that cannot be read has still cost what was inflated of it.
    qsizetype inflated = 0;
    QByteArray text = cappedinflate::inflated(data.mid(at), allowance.left, &inflated);
    allowance.left -= std::min(inflated, allowance.left);
    return text;
}

// The line of `text` from `at`, without its line feed, moving `at` past it; nullopt when no line
// feed ends it within a header line's bound.
std::optional<QByteArrayView> headerLine(QByteArrayView text, qsizetype& at) {
    const qsizetype end = text.sliced(at, std::min(kMaxHeaderLine, text.size() - at)).indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QByteArrayView line = text.sliced(at, end);
    at += end + 1;
    return line;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The name and the bytes of a raw profile chunk of the keyword "Raw profile type <type>": text of
// the form "\n<name>\n<length>\n<hexadecimal digits over many lines>\n", compressed or not.
// Empty bytes when the chunk is another or cannot be read.
struct RawProfile {
    QByteArray name;
    QByteArray bytes;
};
// The profile of such a text, read in one pass: its three header lines, then as many pairs of
// digits as it says it holds bytes, whatever else lies between them (line feeds, spaces). A text
// whose digits are fewer or more than that, or whose count could not be held by its digits, holds
// none; nothing is allocated for a count the text cannot hold.
RawProfile parsedRawProfile(QByteArrayView text) {
    qsizetype at = 0;
    const auto opening = headerLine(text, at);
    const auto name = opening ? headerLine(text, at) : std::nullopt;
    const auto count = name ? headerLine(text, at) : std::nullopt;
    if (!count)
        return {};
    bool ok = false;
    const qsizetype length = count->trimmed().toLongLong(&ok);
    if (!ok || length < 0 || length > (text.size() - at) / 2)
        return {};
    QByteArray bytes(length, Qt::Uninitialized);
    qsizetype digits = 0;
    for (const char c : text.sliced(at)) {
        const int value = hexValue(c);
        if (value < 0)
            continue;
        if (digits == 2 * length)
            return {};
        char& byte = bytes[digits / 2];
        byte = digits % 2 ? char(quint8(byte) << 4 | value) : char(value);
        ++digits;
    }
    if (digits != 2 * length)
        return {};
    return {name->trimmed().toByteArray(), bytes};
}

RawProfile rawProfileOf(const QByteArray& chunkType, const QByteArray& data, const QByteArray& type,
                        TextAllowance& allowance) {
    return parsedRawProfile(textOf(chunkType, data, kRawProfileKeyword + type, allowance));
}

// The EXIF (a TIFF structure) of a raw EXIF profile chunk.
QByteArray rawProfileExif(const QByteArray& chunkType, const QByteArray& data,
                          TextAllowance& allowance) {
    const RawProfile profile = rawProfileOf(chunkType, data, kExifType, allowance);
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

QByteArray exifOfTextChunk(const QByteArray& type, const QByteArray& data,
                           TextAllowance& allowance) {
    return rawProfileExif(type, data, allowance);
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
    TextAllowance allowance;
    for (const Chunk& c : chunksOf(png))
        if (exif.isEmpty())
            exif = rawProfileExif(c.type, textData(png, c), allowance);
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
    TextAllowance allowance;
    for (const Chunk& c : chunks)
        if (QByteArray exif = rawProfileExif(c.type, textData(png, c), allowance); !exif.isEmpty())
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
    TextAllowance allowance;
    for (const Chunk& c : chunks) {
        const QByteArray text = textData(png, c);
        if (text.startsWith(kRawProfileKeyword)) {
            const QByteArray type =
                text.mid(kRawProfileKeyword.size(), text.indexOf('\0') - kRawProfileKeyword.size());
            if (type == kExifType || rawProfileOf(c.type, text, type, allowance).name.isEmpty())
                continue;
        }
        out += png.mid(c.start, c.end - c.start);
    }
    return out;
}

QByteArray rawProfile(const QByteArray& png, const QByteArray& type) {
    if (!png.startsWith(kSignature))
        return {};
    TextAllowance allowance;
    for (const Chunk& c : chunksOf(png))
        if (const QByteArray bytes = rawProfileOf(c.type, textData(png, c), type, allowance).bytes;
            !bytes.isEmpty())
            return bytes;
    return {};
}

} // namespace pngexifchunk
