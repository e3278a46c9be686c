// The weighers of the simpler kinds: each reads the sides a header claims, and where the pixels
// are stored plainly, whether the file holds them all; where they are coded, at best how many a
// byte stands for.
#include "FormatClaims.h"
#include "SimpleReaders.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>

namespace imageclaim {

namespace {

// `length` bytes of the data from `at`; empty where it is shorter.
QByteArrayView part(QByteArrayView data, qsizetype at, qsizetype length) {
    return data.size() >= at + length ? data.sliced(at, length) : QByteArrayView();
}

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// The most pixels a byte can stand for, per coding, with room to spare.
constexpr qint64 kGifPixelsPerByte = 4096;  // a 12-bit LZW code per 4096-pixel string
constexpr qint64 kRunPixelsPerByte = 1024;  // PSD and the like: runs of at most 255 pixels
constexpr qint64 kPngPixelsPerByte = 10000; // deflate's 1032:1 over 1-bit rows
constexpr qint64 kJpegPixelsPerByte = 1024; // at least one Huffman bit per 8 x 8 block
// A metafile draws shapes of any size in a few bytes: it is weighed at a bound no real drawing
// comes near.
constexpr qint64 kDrawnPixelsPerByte = qint64(1) << 18;

// `length` bytes at `offset`; empty when they do not all lie within the file.
QByteArray readAt(QIODevice& file, qint64 fileSize, qint64 offset, qint64 length) {
    if (offset < 0 || length < 0 || offset > fileSize || length > fileSize - offset ||
        !file.seek(offset))
        return {};
    QByteArray data = file.read(length);
    return data.size() == length ? data : QByteArray();
}

std::optional<Claim> cutOff(QString* why) {
    *why = damaged(tr("its header is cut off."));
    return std::nullopt;
}

std::optional<Claim> notItsHeader(QString* why, const char* kind) {
    *why = damaged(tr("its header is not one of a %1 picture.").arg(QLatin1String(kind)));
    return std::nullopt;
}

quint16 le16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 be16(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint16>(b.constData() + at);
}
quint32 be32(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint32>(b.constData() + at);
}

// A claim of plainly stored pixels: `needed` bytes of them from where they begin.
Claim plain(qint64 width, qint64 height, qint64 dataStart, qint64 needed, qint64 fileSize) {
    Claim claim{width, height};
    if (dataStart + needed > fileSize)
        claim.shortfall = endsEarly();
    return claim;
}

// A claim of coded pixels: at best `pixelsPerByte` for each byte from where they begin.
Claim coded(qint64 width, qint64 height, qint64 dataStart, double pixelsPerByte, qint64 fileSize) {
    Claim claim{width, height};
    const double room = double(std::max<qint64>(0, fileSize - dataStart)) * pixelsPerByte;
    if (double(width) * double(height) > room)
        claim.shortfall = cannotHold(fileSize, width, height);
    return claim;
}

// The weigher's sides, kept in bounds for the arithmetic after: sides beyond any picture are
// refused as too large before anything is weighed.
bool sidesInBounds(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

// A header that gives its picture no size. The general check lets such a claim pass for the
// decoder to tell; DevIL's readers would go on with a picture of none, so their kinds stop here.
std::optional<Claim> noSize(QString* why) {
    *why = damaged(tr("its header gives the picture no size."));
    return std::nullopt;
}

} // namespace

// GIF: the logical screen, which the first picture is laid on.
std::optional<Claim> weighGif(QIODevice&, qint64, const QByteArray& head, QString* why) {
    if (head.size() < 10)
        return cutOff(why);
    // A screen of no size takes the first frame's extent, which its reader weighs.
    return Claim{le16(head, 6), le16(head, 8), kGifPixelsPerByte};
}

std::optional<Claim> weighPsd(QIODevice&, qint64, const QByteArray& head, QString* why) {
    if (head.size() < 26)
        return cutOff(why);
    return Claim{be32(head, 18), be32(head, 14), kRunPixelsPerByte};
}

// PCX: rows of every plane, stored as they are or in runs of at most 63 bytes.
std::optional<Claim> weighPcx(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    if (head.size() < 128)
        return cutOff(why);
    const qint64 width = qint64(le16(head, 8)) - le16(head, 4) + 1;
    const qint64 height = qint64(le16(head, 10)) - le16(head, 6) + 1;
    Claim claim{width, height};
    if (sidesInBounds(width, height) &&
        height > simplereaders::pcxScanlinesBound(head, fileSize).value_or(0))
        claim.shortfall = head[2] == 1 ? cannotHold(fileSize, width, height) : endsEarly();
    return claim;
}

// DCX: its first page, weighed as the PCX it is.
std::optional<Claim> weighDcx(QIODevice& file, qint64 fileSize, const QByteArray& head,
                              QString* why) {
    const std::optional<qint64> first = simplereaders::dcxFirstPage(head, fileSize);
    if (!first) {
        *why = damaged(tr("its first page is not where its table says."));
        return std::nullopt;
    }
    const QByteArray page =
        readAt(file, fileSize, *first, std::min<qint64>(128, fileSize - *first));
    if (!simplereaders::takesPcx(page)) {
        *why = damaged(tr("its first page is not where its table says."));
        return std::nullopt;
    }
    std::optional<Claim> claim = weighPcx(file, fileSize - *first, page, why);
    if (claim && !claim->shortfall.isEmpty() && page.size() >= 3 && page[2] == 1)
        claim->shortfall = cannotHold(fileSize, claim->width, claim->height);
    return claim;
}

// TGA: pixels stored as they are, or in runs of at most 128.
std::optional<Claim> weighTga(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    if (head.size() < 18)
        return cutOff(why);
    if (!simplereaders::takesTga(head))
        return notItsHeader(why, "TGA");
    const qint64 width = le16(head, 12);
    const qint64 height = le16(head, 14);
    Claim claim{width, height};
    if (width * height > *simplereaders::tgaPixelsBound(head, fileSize))
        claim.shortfall = (head[2] & 8) != 0 ? cannotHold(fileSize, width, height) : endsEarly();
    return claim;
}

// Netpbm: samples in binary, or as decimal numbers with a space between.
std::optional<Claim> weighNetpbm(QIODevice& file, qint64 fileSize, const QByteArray&,
                                 QString* why) {
    constexpr qint64 kLongestHeader = 64 * 1024; // comments included
    const QByteArray head = readAt(file, fileSize, 0, std::min(fileSize, kLongestHeader));
    const std::optional<simplereaders::NetpbmHeader> header =
        simplereaders::netpbmHeader(head, why);
    if (!header)
        return std::nullopt;
    Claim claim{header->width, header->height};
    const std::optional<qint64> needed = header->rasterBytesNeeded();
    if (needed && *needed > fileSize - header->rasterStart)
        claim.shortfall =
            header->ascii ? cannotHold(fileSize, header->width, header->height) : endsEarly();
    return claim;
}

bool isIco(QByteArrayView head) {
    return head.size() >= 6 && head.startsWith(QByteArrayView("\0\0\1\0", 4)) &&
           qFromLittleEndian<quint16>(head.data() + 4) > 0;
}

// ICO: a directory of pictures, each a BMP without its file header or a PNG; the first is read.
// Every picture must lie within the file, and the first is weighed as what it holds.
std::optional<Claim> weighIco(QIODevice& file, qint64 fileSize, const QByteArray& head,
                              QString* why) {
    const qint64 count = head.size() >= 6 ? le16(head, 4) : 0;
    const QByteArray directory = readAt(file, fileSize, 6, count * 16);
    if (count == 0 || directory.isEmpty())
        return cutOff(why);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 size = le32(directory, i * 16 + 8);
        const qint64 offset = le32(directory, i * 16 + 12);
        if (offset > fileSize || size > fileSize - offset) {
            *why = endsEarly();
            return std::nullopt;
        }
    }
    const qint64 size = le32(directory, 8);
    const qint64 offset = le32(directory, 12);
    const QByteArray picture = readAt(file, fileSize, offset, std::min<qint64>(size, 40));
    if (picture.startsWith("\x89PNG") && picture.size() >= 24)
        return coded(be32(picture, 16), be32(picture, 20), offset, kPngPixelsPerByte,
                     offset + size);
    if (picture.size() < 16)
        return cutOff(why);
    // A BMP's height counts its colour rows and the mask's.
    const qint64 width = qint32(le32(picture, 4));
    const qint64 height = qint32(le32(picture, 8)) / 2;
    const qint64 bits = picture.size() >= 16 ? le16(picture, 14) : 0;
    if (!sidesInBounds(width, height) || bits == 0 || bits > 32)
        return Claim{width, height};
    const qint64 rows = (width * bits + 31) / 32 * 4 * height + (width + 31) / 32 * 4 * height;
    return plain(width, height, 0, rows, size);
}

// XPM: C text whose first string gives the sides, the colours and the characters a pixel takes;
// every pixel is that many characters of the strings after.
std::optional<Claim> weighXpm(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    const QByteArray text = readAt(file, fileSize, 0, std::min<qint64>(fileSize, 4096));
    const qsizetype quote = text.indexOf('"', text.indexOf('{'));
    const qsizetype close = quote < 0 ? -1 : text.indexOf('"', quote + 1);
    if (close < 0)
        return cutOff(why);
    const QList<QByteArray> values = text.mid(quote + 1, close - quote - 1).simplified().split(' ');
    bool ok[4] = {};
    const qint64 width = values.size() >= 4 ? values[0].toLongLong(&ok[0]) : 0;
    const qint64 height = values.size() >= 4 ? values[1].toLongLong(&ok[1]) : 0;
    const qint64 colours = values.size() >= 4 ? values[2].toLongLong(&ok[2]) : 0;
    const qint64 perPixel = values.size() >= 4 ? values[3].toLongLong(&ok[3]) : 0;
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || perPixel < 1 || perPixel > 8 || colours < 1)
        return notItsHeader(why, "XPM");
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    // Each colour takes its characters and at least a key and a value; each row its quotes.
    return plain(width, height, close, colours * (perPixel + 4) + height * (width * perPixel + 3),
                 fileSize);
}

// Sun raster: a 32-byte header, a colour map, then rows of whole 16-bit words, stored as they
// are or in runs of at most 256 bytes in three.
std::optional<Claim> weighSunRaster(QIODevice&, qint64 fileSize, const QByteArray& head,
                                    QString* why) {
    if (head.size() < 32)
        return cutOff(why);
    const qint64 width = be32(head, 4);
    const qint64 height = be32(head, 8);
    const qint64 depth = be32(head, 12);
    const qint64 type = be32(head, 20);
    const qint64 mapLength = be32(head, 28);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return notItsHeader(why, "Sun raster");
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    const qint64 rowBytes = (width * depth + 15) / 16 * 2;
    const qint64 start = 32 + mapLength;
    constexpr qint64 kRunLength = 2;
    if (type == kRunLength) {
        Claim claim{width, height};
        if (double(rowBytes) * double(height) >
            double(std::max<qint64>(0, fileSize - start)) * 256 / 3)
            claim.shortfall = cannotHold(fileSize, width, height);
        return claim;
    }
    return plain(width, height, start, rowBytes * height, fileSize);
}

bool isIff(QByteArrayView head) {
    return head.size() >= 12 && head.startsWith("FORM") &&
           (part(head, 8, 4) == "ILBM" || part(head, 8, 4) == "PBM ");
}

// IFF (ILBM or PBM): chunks after the form's header; the bitmap header gives the sides, planes
// and coding, the body the rows: planes of whole 16-bit words (or bytes a pixel, for PBM), stored
// as they are or in runs of at most 128 bytes in two.
std::optional<Claim> weighIff(QIODevice& file, qint64 fileSize, const QByteArray& head,
                              QString* why) {
    const bool chunky = part(head, 8, 4) == "PBM ";
    std::optional<Claim> claim;
    qint64 planes = 0;
    bool masked = false, compressed = false;
    for (qint64 at = 12; at <= fileSize - 8;) {
        const QByteArray chunk = readAt(file, fileSize, at, 8);
        const qint64 length = be32(chunk, 4);
        if (length > fileSize - at - 8) {
            *why = endsEarly();
            return std::nullopt;
        }
        if (chunk.startsWith("BMHD")) {
            const QByteArray bitmap = readAt(file, fileSize, at + 8, std::min<qint64>(length, 20));
            if (bitmap.size() < 11)
                return cutOff(why);
            claim = Claim{be16(bitmap, 0), be16(bitmap, 2)};
            planes = uchar(bitmap[8]);
            masked = bitmap[9] == 1;
            compressed = bitmap[10] == 1;
        } else if (chunk.startsWith("BODY")) {
            if (!claim)
                return notItsHeader(why, "IFF");
            if (!sidesInBounds(claim->width, claim->height))
                return claim;
            const qint64 rowBytes = chunky ? (claim->width + 1) / 2 * 2
                                           : (claim->width + 15) / 16 * 2 * (planes + masked);
            const qint64 needed = rowBytes * claim->height;
            if (compressed) {
                if (double(needed) > double(length) * 64)
                    claim->shortfall = cannotHold(fileSize, claim->width, claim->height);
            } else if (needed > length) {
                claim->shortfall = endsEarly();
            }
            return claim;
        }
        at += 8 + length + (length & 1);
    }
    if (!claim)
        return notItsHeader(why, "IFF");
    claim->shortfall = endsEarly(); // no body
    return claim;
}

// SGI: a 512-byte header, then every channel's rows as they are, or runs listed in two tables of
// a row's offset and length.
std::optional<Claim> weighSgi(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    constexpr qint64 kSgiHeader = 512;
    if (head.size() < 12)
        return cutOff(why);
    const bool runs = head[2] == 1;
    const qint64 bytesPerSample = uchar(head[3]);
    const qint64 width = be16(head, 6);
    const qint64 height = be16(head, 8);
    const qint64 channels = std::max<qint64>(1, be16(head, 10));
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return notItsHeader(why, "SGI");
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    if (!runs)
        return plain(width, height, kSgiHeader, width * height * channels * bytesPerSample,
                     fileSize);
    const qint64 tables = 2 * height * channels * 4;
    if (kSgiHeader + tables > fileSize)
        return Claim{width, height, 0, 0, endsEarly()};
    // A run of up to 127 samples in a count and one sample.
    return coded(width, height * channels, kSgiHeader + tables, 127.0 / (1 + bytesPerSample),
                 fileSize);
}

bool isBitmapArray(QByteArrayView head) {
    if (head.size() < 16 || !head.startsWith("BA"))
        return false;
    const QByteArrayView inner = head.sliced(14, 2);
    return inner == "BM" || inner == "CI" || inner == "IC" || inner == "CP" || inner == "PT";
}

bool isKoala(QByteArrayView head) {
    return head.size() >= 2 && head.startsWith(QByteArrayView("\x00\x60", 2));
}

// Koala: a 320 x 200 picture in fixed sections after a two-byte load address.
std::optional<Claim> weighKoala(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    if (!isKoala(head))
        return notItsHeader(why, "Koala");
    return plain(320, 200, 2, 8000 + 1000 + 1000 + 1, fileSize);
}

// Photo CD: its base picture, 768 x 512 in luma and chroma halved both ways, at a fixed place.
std::optional<Claim> weighPhotoCd(QIODevice&, qint64 fileSize, const QByteArray&, QString*) {
    constexpr qint64 kBase = 0x30000;
    return plain(768, 512, kBase, 768 * 512 * 3 / 2, fileSize);
}

// CUT: the sides in an 8-byte header, then rows of runs of at most 127 pixels in two bytes.
std::optional<Claim> weighCut(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    if (head.size() < 8)
        return cutOff(why);
    return coded(le16(head, 0), le16(head, 2), 8, 127.0 / 2, fileSize);
}

// A file of PNG's chunks whose first chunk, `header`, begins with the sides.
std::optional<Claim> chunkedClaim(const QByteArray& head, const char* header, qint64 pixelsPerByte,
                                  const char* kind, QString* why) {
    if (head.size() < 24)
        return cutOff(why);
    if (part(head, 12, 4) != header)
        return notItsHeader(why, kind);
    return Claim{be32(head, 16), be32(head, 20), pixelsPerByte};
}

// MNG: the frame's sides from its header; its pictures are PNG or JNG streams.
std::optional<Claim> weighMng(QIODevice&, qint64, const QByteArray& head, QString* why) {
    return chunkedClaim(head, "MHDR", kPngPixelsPerByte, "MNG", why);
}

// JNG: a JPEG's picture in PNG's chunks.
std::optional<Claim> weighJng(QIODevice&, qint64, const QByteArray& head, QString* why) {
    return chunkedClaim(head, "JHDR", kJpegPixelsPerByte, "JNG", why);
}

bool isMetafile(QByteArrayView head) {
    if (head.size() < 4)
        return false;
    if (qFromLittleEndian<quint32>(head.data()) == 0x9AC6CDD7)
        return true; // the placeable header's key
    const quint16 type = qFromLittleEndian<quint16>(head.data());
    return (type == 1 || type == 2) && qFromLittleEndian<quint16>(head.data() + 2) == 9;
}

bool isEnhancedMetafile(QByteArrayView head) {
    return head.size() >= 44 && qFromLittleEndian<quint32>(head.data()) == 1 &&
           part(head, 40, 4) == " EMF";
}

// A Windows metafile: records whose total the standard header gives in 16-bit words, after the
// placeable header where there is one, which gives the picture's size in its own units an inch;
// the picture is drawn at 96 pixels an inch.
std::optional<Claim> weighMetafile(QIODevice&, qint64 fileSize, const QByteArray& head,
                                   QString* why) {
    constexpr qint64 kPlaceable = 22;
    constexpr qint64 kStandard = 18;
    constexpr qint64 kScreenDpi = 96;
    const bool placeable = qFromLittleEndian<quint32>(head.constData()) == 0x9AC6CDD7;
    const qint64 start = placeable ? kPlaceable : 0;
    if (head.size() < start + kStandard)
        return cutOff(why);
    Claim claim;
    if (placeable) {
        const qint64 inch = le16(head, 14);
        const qint64 across = std::abs(qint64(qint16(le16(head, 10))) - qint16(le16(head, 6)));
        const qint64 down = std::abs(qint64(qint16(le16(head, 12))) - qint16(le16(head, 8)));
        if (inch > 0) {
            claim.width = (across * kScreenDpi + inch / 2) / inch;
            claim.height = (down * kScreenDpi + inch / 2) / inch;
            claim.pixelsPerByte = kDrawnPixelsPerByte;
        }
    }
    const qint64 words = le32(head, start + 6);
    if (start + 2 * words > fileSize) {
        *why = endsEarly();
        return std::nullopt;
    }
    return claim;
}

// Alias: sides, offsets and depth in 16-bit words, then runs of up to 255 pixels, each a count
// and one pixel.
std::optional<Claim> weighAliasPix(QIODevice&, qint64 fileSize, const QByteArray& head,
                                   QString* why) {
    if (head.size() < 10)
        return cutOff(why);
    // Only pictures of 24 bits are read.
    if (be16(head, 8) != 24)
        return notItsHeader(why, "Alias");
    return coded(be16(head, 0), be16(head, 2), 10, 255.0 / 4, fileSize);
}

// Pixar: a header of 1024 bytes with the sides and the samples' channels, then the pixels as
// they are.
std::optional<Claim> weighPixar(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    constexpr qint64 kHeader = 1024;
    const QByteArray fields = readAt(file, fileSize, 416, 9);
    if (fields.isEmpty())
        return cutOff(why);
    const qint64 height = le16(fields, 0);
    const qint64 width = le16(fields, 2);
    const int layout = uchar(fields[8]);
    const qint64 channels = layout == 0x08 ? 1 : layout == 0x0E ? 3 : layout == 0x0F ? 4 : 0;
    if (channels == 0)
        return notItsHeader(why, "Pixar");
    return plain(width, height, kHeader, width * height * channels, fileSize);
}

// DevIL's raw pictures: sides, depth, bytes a pixel and bytes a channel, then the pixels.
std::optional<Claim> weighDevilRaw(QIODevice&, qint64 fileSize, const QByteArray& head,
                                   QString* why) {
    constexpr qint64 kHeader = 14;
    if (head.size() < kHeader)
        return cutOff(why);
    const qint64 width = le32(head, 0);
    const qint64 height = le32(head, 4);
    const qint64 depth = le32(head, 8);
    const qint64 channels = uchar(head[12]);
    const qint64 bytesPerChannel = uchar(head[13]);
    if (depth < 1 || depth > 1024 || channels < 1 || channels > 4 || bytesPerChannel < 1 ||
        bytesPerChannel > 4)
        return notItsHeader(why, "raw");
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    return plain(width, height, kHeader, width * height * depth * channels * bytesPerChannel,
                 fileSize);
}

// Homeworld texture: a 44-byte header with the sides, then a byte a pixel, then a palette of 256
// colours of four bytes each.
std::optional<Claim> weighLif(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    constexpr qint64 kHeader = 44;
    constexpr qint64 kPalette = 256 * 4;
    if (head.size() < kHeader)
        return cutOff(why);
    const qint64 width = le32(head, 16);
    const qint64 height = le32(head, 20);
    if (width == 0 || height == 0)
        return noSize(why);
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    return plain(width, height, kHeader, width * height + kPalette, fileSize);
}

// Quake II texture: a 100-byte header with the sides and where each of four levels begins, each
// level a byte a pixel at half the sides of the one before. DevIL reads all four, and where it
// cannot read one it frees their memory twice: so every level must lie within the file, and the
// smallest must have a pixel.
std::optional<Claim> weighWal(QIODevice&, qint64 fileSize, const QByteArray& head, QString* why) {
    constexpr qint64 kHeader = 100;
    constexpr int kLevels = 4;
    constexpr qint64 kSmallestSide = 1 << (kLevels - 1);
    if (head.size() < kHeader)
        return cutOff(why);
    const qint64 width = le32(head, 32);
    const qint64 height = le32(head, 36);
    if (width == 0 || height == 0)
        return noSize(why);
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    if (width < kSmallestSide || height < kSmallestSide) {
        *why = kindNotRead(QLatin1StringView("Quake II texture smaller than 8 x 8 pixels"));
        return std::nullopt;
    }
    Claim claim{width, height};
    for (int level = 0; level < kLevels; ++level) {
        const qint64 start = le32(head, 40 + 4 * level);
        const qint64 size = (width >> level) * (height >> level);
        if (start > fileSize || size > fileSize - start)
            claim.shortfall = endsEarly();
    }
    return claim;
}

bool isHalfLifeModel(QByteArrayView head) {
    return head.size() >= 8 && head.startsWith("IDST") &&
           qFromLittleEndian<quint32>(head.data() + 4) == 10;
}

// Half-Life model: from byte 180 its header gives how many textures it holds and where their
// table and their pixels lie. An entry of the table, 80 bytes, ends with the texture's sides and
// where its pixels lie: a byte each, followed by a palette of 256 colours of three bytes. The
// first texture is the picture.
std::optional<Claim> weighMdl(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    constexpr qint64 kCounts = 180;
    constexpr qint64 kEntry = 80;
    constexpr qint64 kPalette = 256 * 3;
    const QByteArray counts = readAt(file, fileSize, kCounts, 12);
    if (counts.isEmpty())
        return cutOff(why);
    const qint64 textures = le32(counts, 0);
    const qint64 table = le32(counts, 4);
    const qint64 pixels = le32(counts, 8);
    if (textures == 0) {
        *why =
            tr("The file is a Half-Life model that holds no texture: there is no picture in it.");
        return std::nullopt;
    }
    if (table == 0 || pixels == 0) {
        *why = damaged(tr("its textures are not where its header says."));
        return std::nullopt;
    }
    const QByteArray entry = readAt(file, fileSize, table, kEntry);
    if (entry.isEmpty()) {
        *why = endsEarly();
        return std::nullopt;
    }
    const qint64 width = le32(entry, 68);
    const qint64 height = le32(entry, 72);
    const qint64 start = le32(entry, 76);
    if (width == 0 || height == 0)
        return noSize(why);
    if (start == 0) {
        *why = damaged(tr("its textures are not where its header says."));
        return std::nullopt;
    }
    if (!sidesInBounds(width, height))
        return Claim{width, height};
    return plain(width, height, start, width * height + kPalette, fileSize);
}

bool isRiffPalette(QByteArrayView head) {
    return head.size() >= 12 && head.startsWith("RIFF") && part(head, 8, 4) == "PAL ";
}

} // namespace imageclaim
