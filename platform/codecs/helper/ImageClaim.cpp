#include "ImageClaim.h"

#include "FormatClaims.h"
#include "ImageResult.h"
#include "JpegScans.h"
#include "ReaderTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace imageclaim {

namespace {

// The most pixels a byte of the file can stand for, per format, with room to spare over the
// best each compression can do on a flat picture.
constexpr qint64 kJpegPixelsPerByte = 1024; // at least one Huffman bit per 8 x 8 block
constexpr qint64 kPngPixelsPerByte = 10000; // deflate's 1032:1 over 1-bit rows
constexpr qint64 kGifPixelsPerByte = 4096;  // a 12-bit LZW code per 4096-pixel string
constexpr qint64 kRunPixelsPerByte = 1024;  // BMP, PCX, PSD: runs of at most 255 pixels
constexpr qint64 kBitPixelsPerByte = 8;     // WBMP, plain BMP: at least a bit a pixel
// Lossy WebP: every 16 x 16 block codes its prediction modes with probabilities fixed by the
// format, which cost more than a bit a block however flat the picture is.
constexpr qint64 kWebpLossyPixelsPerByte = 16 * 16 * 8;
// JPEG 2000 and lossless WebP: a lossless WebP of one colour codes each pixel in no bits at all
// (a prefix code of one symbol), and a JPEG 2000 file of empty code blocks costs next to nothing,
// so no count of bytes bounds them; they are weighed at a bound no real picture comes near (a
// flat 2048 x 2048 picture codes in a few hundred bytes), which a tiny file claiming a huge one
// still passes.
constexpr qint64 kAnyPixelsPerByte = qint64(1) << 18;
// The most samples a JPEG 2000 image may have: OpenJPEG keeps each in 32 bits.
constexpr qint64 kJpeg2000MaxSamples = qint64(1) << 30;

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

std::uint32_t be16(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]);
}
std::uint32_t be32(const QByteArray& b, qsizetype at) {
    return be16(b, at) << 16 | be16(b, at + 2);
}
std::uint32_t le16(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Reads `length` bytes at `offset`; nullopt when they do not all exist.
std::optional<QByteArray> readAt(QIODevice& file, qint64 offset, qint64 length) {
    if (!file.seek(offset))
        return std::nullopt;
    QByteArray data = file.read(length);
    if (data.size() != length)
        return std::nullopt;
    return data;
}

// PNG: the size from IHDR, and every chunk must lie within the file (a chunk that claims
// gigabytes would be read into memory before its checksum could show it false).
std::optional<Claim> pngClaim(QIODevice& file, qint64 fileSize, QString* why) {
    const auto head = readAt(file, 8, 16);
    if (!head || head->mid(4, 4) != "IHDR") {
        *why = damaged(tr("its header is cut off."));
        return std::nullopt;
    }
    qint64 at = 8;
    while (at < fileSize) {
        const auto chunk = readAt(file, at, 8);
        if (!chunk)
            break; // a missing tail is the decoder's to report
        const qint64 length = be32(*chunk, 0);
        if (length > fileSize - at - 12) {
            *why = damaged(tr("a part claims %1 bytes beyond the end of the file.").arg(length));
            return std::nullopt;
        }
        if (chunk->mid(4, 4) == "IEND")
            break;
        at += 12 + length;
    }
    return Claim{be32(*head, 8), be32(*head, 12), kPngPixelsPerByte};
}

// Where the JPEG decoder finds the next marker from `at`: it passes over every byte but 0xFF (a
// stray byte, a damaged segment, the coded data of a scan), over fill bytes and over a stuffed
// zero. The offset of the 0xFF just before the marker's code, or -1 when the file ends first.
qint64 nextJpegMarker(QIODevice& file, qint64 fileSize, qint64 at) {
    // A marker mostly stands where it belongs: the first read is small, and later ones grow.
    qint64 chunkSize = 16;
    bool afterFF = false;
    while (at < fileSize) {
        const auto chunk = readAt(file, at, std::min(chunkSize, fileSize - at));
        chunkSize = std::min<qint64>(chunkSize * 8, 64 * 1024);
        if (!chunk)
            return -1;
        for (qsizetype i = 0; i < chunk->size(); ++i) {
            const std::uint8_t c = std::uint8_t((*chunk)[i]);
            if (!afterFF)
                afterFF = c == 0xFF;
            else if (c == 0x00)
                afterFF = false;
            else if (c != 0xFF)
                return at + i - 1;
        }
        at += chunk->size();
    }
    return -1;
}

// JPEG: the size from the frame header the decoder reads, after segments that each lie within the
// file. What the decoder passes over on its way there is passed over here too (stray bytes where a
// marker belongs, markers without a length, a scan before any frame header), so a header behind
// them is weighed all the same.
std::optional<Claim> jpegClaim(QIODevice& file, qint64 fileSize, QString* why) {
    qint64 at = 2;
    for (;;) {
        at = nextJpegMarker(file, fileSize, at);
        const auto marker = at < 0 ? std::nullopt : readAt(file, at, 2);
        if (!marker)
            return Claim{};
        const int code = std::uint8_t((*marker)[1]);
        if (code == 0xD8 || code == 0xD9)
            return Claim{}; // a second start, or the end before any frame: the decoder reports it
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
            at += 2; // a restart marker or TEM: no length follows
            continue;
        }
        const auto lengthBytes = readAt(file, at + 2, 2);
        if (!lengthBytes)
            return Claim{};
        const qint64 length = be16(*lengthBytes, 0);
        const bool frame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const auto sof = readAt(file, at + 4, 5);
            if (!sof)
                return Claim{};
            const bool progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            if (progressive &&
                jpegscans::overLimit(readAt(file, 0, fileSize).value_or(QByteArray()))) {
                *why = damaged(
                    tr("it holds more than %1 progressive scans.").arg(jpegscans::kScanLimit));
                return std::nullopt;
            }
            return Claim{be16(*sof, 3), be16(*sof, 1), kJpegPixelsPerByte};
        }
        if (length < 2 || length > fileSize - at - 2) {
            *why = damaged(tr("a segment runs past the end of the file."));
            return std::nullopt;
        }
        at += 2 + length; // a scan's coded data after its header is passed over by the search
    }
}

// TIFF: the size of the first page, whose strips (or tiles) must each have bytes of their own.
// The first page is what every reader but the box's shows; the box checks the page it decodes.
// A directory or array that does not lie within the file is the decoder's to report.
std::optional<Claim> tiffClaim(QIODevice& file, qint64 fileSize, const QByteArray& head,
                               QString* why) {
    const bool bigEndian = head.startsWith("MM");
    const auto u16 = [bigEndian](const QByteArray& b, qsizetype at) {
        return bigEndian ? be16(b, at) : le16(b, at);
    };
    const auto u32 = [bigEndian](const QByteArray& b, qsizetype at) {
        return bigEndian ? be32(b, at) : le32(b, at);
    };
    enum : std::uint32_t {
        Width = 256,
        Length = 257,
        BitsPerSample = 258,
        Compression = 259,
        Photometric = 262,
        StripOffsets = 273,
        SamplesPerPixel = 277,
        RowsPerStrip = 278,
        StripByteCounts = 279,
        PlanarConfig = 284,
        TileWidth = 322,
        TileLength = 323,
        TileOffsets = 324,
        TileByteCounts = 325,
        YCbCrSubsampling = 530
    };
    enum : std::uint32_t { Short = 3, Long = 4 };
    const qint64 directory = u32(head, 4);
    // Only what lies within the file is read: a read allocates what it is asked for first.
    const auto within = [fileSize, &file](qint64 offset, qint64 length) {
        return offset <= fileSize && length <= fileSize - offset ? readAt(file, offset, length)
                                                                 : std::nullopt;
    };
    const auto countBytes = within(directory, 2);
    if (!countBytes)
        return Claim{};
    const qint64 count = u16(*countBytes, 0);
    const auto entries = within(directory + 2, count * 12);
    if (!entries)
        return Claim{};
    // The values of an entry of SHORT or LONG numbers: in the entry itself when they fit there.
    const auto values = [&](qsizetype entry) -> std::optional<std::vector<std::uint64_t>> {
        const std::uint32_t type = u16(*entries, entry + 2);
        const qint64 n = u32(*entries, entry + 4);
        const qint64 size = type == Short ? 2 : type == Long ? 4 : 0;
        if (size == 0)
            return std::nullopt;
        const auto data = n * size <= 4 ? std::optional(entries->mid(entry + 8, 4))
                                        : within(u32(*entries, entry + 8), n * size);
        if (!data)
            return std::nullopt;
        std::vector<std::uint64_t> numbers(static_cast<std::size_t>(n));
        for (qint64 i = 0; i < n; ++i)
            numbers[std::size_t(i)] = size == 2 ? u16(*data, i * 2) : u32(*data, i * 4);
        return numbers;
    };
    Claim claim{0, 0, 0};
    TiffPage page;
    std::uint64_t photometric = 0;
    std::optional<std::vector<std::uint64_t>> subsampling;
    std::optional<std::vector<std::uint64_t>> offsets, lengths;
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(i * 12);
        const std::uint32_t tag = u16(*entries, entry);
        switch (tag) {
        case Width:
        case Length:
            if (const auto value = values(entry); value && value->size() == 1)
                (tag == Width ? claim.width : claim.height) = qint64(value->at(0));
            break;
        // The first value stands for every sample, as in the decoder.
        case BitsPerSample:
        case Compression:
        case SamplesPerPixel:
        case RowsPerStrip:
        case PlanarConfig:
        case TileWidth:
        case TileLength:
            if (const auto value = values(entry); value && !value->empty()) {
                const std::uint64_t first = value->front();
                if (tag == BitsPerSample)
                    page.bitsPerSample = std::uint32_t(first);
                else if (tag == Compression)
                    page.compression = std::uint32_t(first);
                else if (tag == SamplesPerPixel)
                    page.samplesPerPixel = std::uint32_t(first);
                else if (tag == RowsPerStrip)
                    page.rowsPerStrip = first;
                else if (tag == PlanarConfig)
                    page.separatePlanes = first == 2;
                else if (tag == TileWidth)
                    page.tileWidth = first;
                else
                    page.tileLength = first;
            }
            break;
        // A tag given twice counts once, as in the decoder: each array is read once.
        case StripOffsets:
        case TileOffsets:
            if (!offsets)
                offsets = values(entry);
            break;
        case StripByteCounts:
        case TileByteCounts:
            if (!lengths)
                lengths = values(entry);
            break;
        case Photometric:
            if (const auto value = values(entry); value && !value->empty())
                photometric = value->front();
            break;
        case YCbCrSubsampling:
            subsampling = values(entry);
            break;
        }
    }
    // YCbCr is subsampled 2 x 2 unless its directory says otherwise.
    constexpr std::uint64_t kYCbCr = 6;
    if (photometric == kYCbCr) {
        const bool given = subsampling && subsampling->size() == 2;
        page.blockWidth = given ? std::uint32_t(subsampling->at(0)) : 2;
        page.blockHeight = given ? std::uint32_t(subsampling->at(1)) : 2;
    }
    if (offsets && lengths && offsets->size() == lengths->size()) {
        std::vector<ByteRange> ranges;
        ranges.reserve(offsets->size());
        for (std::size_t i = 0; i < offsets->size(); ++i)
            ranges.emplace_back(offsets->at(i), lengths->at(i));
        if (rangesShareBytes(ranges)) {
            *why = damaged(tr("its strips share their bytes."));
            return std::nullopt;
        }
        // Without byte counts, or with arrays that disagree, the decoder makes up the counts
        // and the box weighs those.
        page.width = std::uint64_t(std::max<qint64>(0, claim.width));
        page.height = std::uint64_t(std::max<qint64>(0, claim.height));
        page.tiled = page.tileWidth > 0 || page.tileLength > 0;
        page.pieces = std::move(ranges);
        if (!imageops::checkImageSize(claim.width, claim.height).isEmpty())
            return claim; // refused as too large by the caller
        if (const QString shortfall = tiffPageShortfall(page, fileSize); !shortfall.isEmpty()) {
            *why = damaged(shortfall);
            return std::nullopt;
        }
    }
    return claim;
}

// WBMP (type 0, the only type there is): a header of multi-byte numbers, then rows of one bit a
// pixel, each padded to a whole byte.
std::optional<Claim> wbmpClaim(QIODevice& file, qint64 fileSize, QString* why) {
    const QByteArray head = readAt(file, 0, std::min<qint64>(fileSize, 32)).value_or(QByteArray());
    qsizetype at = 0;
    // A number in 7-bit groups, most significant first; nullopt when cut off or beyond 32 bits.
    const auto number = [&]() -> std::optional<qint64> {
        qint64 value = 0;
        for (int groups = 0; at < head.size() && groups < 5; ++groups) {
            const std::uint8_t byte = std::uint8_t(head[at++]);
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value <= UINT32_MAX ? std::optional(value) : std::nullopt;
        }
        return std::nullopt;
    };
    const auto type = number();
    const bool fixedHeader = at < head.size() && head[at++] == 0;
    const auto width = number();
    const auto height = number();
    if (!type || *type != 0 || !fixedHeader || !width || !height) {
        *why = damaged(tr("its header is not one of a WBMP picture."));
        return std::nullopt;
    }
    const Claim claim{*width, *height, kBitPixelsPerByte};
    if (!imageops::checkImageSize(claim.width, claim.height).isEmpty())
        return claim; // refused as too large by the caller
    // Sides within the bounds: the product stays far below 2^63. A reader would make up the
    // rows the file does not hold.
    if (at + claim.height * ((claim.width + 7) / 8) > fileSize) {
        *why = damaged(tr("its data ends early."));
        return std::nullopt;
    }
    return claim;
}

// BMP: the size of the info header tells its kind. The old 12-byte one holds sides of 16 bits
// and always stores its pixels plainly; the later ones hold sides of 32 bits (a negative height
// stores the rows top down) and name a compression. Plain pixels take at least a bit each; only
// runs pack hundreds into a byte, and an embedded JPEG or PNG is weighed as one. Plain pixels
// must lie within the file, up to the last row's padding, which writers may leave out: a reader
// would make up the rest (Qt's and the general decoder's leave it black).
std::optional<Claim> bmpClaim(QIODevice& file, qint64 fileSize, const QByteArray& h, QString* why) {
    const bool oldHeader = le32(h, 14) == 12;
    const qint64 width = oldHeader ? qint64(le16(h, 18)) : qint64(std::int32_t(le32(h, 18)));
    const qint64 height = oldHeader ? qint64(le16(h, 20)) : qint64(std::int32_t(le32(h, 22)));
    Claim claim{width, height < 0 ? -height : height, kBitPixelsPerByte};
    const auto plainPixelsFit = [&](qint64 bits) {
        if (bits == 0 || bits > 32 ||
            !imageops::checkImageSize(claim.width, claim.height).isEmpty())
            return true; // the decoder or the size check tells
        // Sides within the bounds: no product here comes near 2^63.
        const qint64 rowBits = claim.width * bits;
        const qint64 stride = (rowBits + 31) / 32 * 4;
        const qint64 needed = le32(h, 10) + (claim.height - 1) * stride + (rowBits + 7) / 8;
        return needed <= fileSize;
    };
    const auto endsEarly = [why] {
        *why = damaged(tr("its data ends early."));
        return std::nullopt;
    };
    if (oldHeader)
        return plainPixelsFit(le16(h, 24)) ? std::optional(claim) : endsEarly();
    claim.pixelsPerByte = kRunPixelsPerByte;
    if (const auto compression = readAt(file, 30, 4)) {
        switch (le32(*compression, 0)) {
        case 0: // BI_RGB
        case 3: // BI_BITFIELDS
        case 6: // BI_ALPHABITFIELDS
            if (!plainPixelsFit(le16(h, 28)))
                return endsEarly();
            claim.pixelsPerByte = kBitPixelsPerByte;
            break;
        case 4:
            claim.pixelsPerByte = kJpegPixelsPerByte;
            break;
        case 5:
            claim.pixelsPerByte = kPngPixelsPerByte;
            break;
        default:
            break;
        }
    }
    return claim;
}

// Where a jp2 file's codestream lies: its box's data, as far as the box says (up to the file's
// end for a box of length 0). nullopt when no codestream box is found among the boxes.
std::optional<ByteRange> jp2Codestream(QIODevice& file, qint64 fileSize) {
    qint64 at = 0;
    // A box is at least 8 bytes; the codestream box follows a few others.
    for (int boxes = 0; boxes < 1024 && at <= fileSize - 8; ++boxes) {
        const auto box = readAt(file, at, 8);
        if (!box)
            break;
        qint64 length = be32(*box, 0);
        qint64 header = 8;
        if (length == 1) {
            const auto large = readAt(file, at + 8, 8);
            if (!large || be32(*large, 0) > INT32_MAX)
                break;
            length = qint64(be32(*large, 0)) << 32 | be32(*large, 4);
            header = 16;
        } else if (length == 0) {
            length = fileSize - at;
        }
        if (box->mid(4, 4) == "jp2c")
            return ByteRange(std::uint64_t(at + header),
                             std::uint64_t(std::max<qint64>(0, length - header)));
        if (length < header || length > fileSize - at)
            break;
        at += length;
    }
    return std::nullopt;
}

const QByteArray kJp2Signature("\x00\x00\x00\x0CjP  \r\n\x87\n", 12);
const QByteArray kCodestreamStart("\xFF\x4F\xFF\x51", 4);

// JPEG 2000: the size and components of the codestream's SIZ segment, which is what the decoder
// goes by, in a jp2 file found in its codestream box. A file whose codestream is not where it
// belongs is the decoder's to report.
std::optional<Claim> jpeg2000Claim(QIODevice& file, qint64 fileSize, bool boxed) {
    qint64 codestream = 0;
    if (boxed) {
        const std::optional<ByteRange> box = jp2Codestream(file, fileSize);
        if (!box)
            return Claim{};
        codestream = qint64(box->first);
    }
    const auto siz = readAt(file, codestream, 42);
    if (!siz || !siz->startsWith(kCodestreamStart))
        return Claim{};
    const qint64 width = qint64(be32(*siz, 8)) - be32(*siz, 16);
    const qint64 height = qint64(be32(*siz, 12)) - be32(*siz, 20);
    return Claim{width, height, kAnyPixelsPerByte, be16(*siz, 40)};
}

// WebP: a RIFF file of chunks, the picture's frame first, lossy ("VP8 ") or lossless ("VP8L"),
// or first the extended header ("VP8X") with the canvas's sides and the frame after other chunks.
// A file shorter than its RIFF header says is refused by the decoder before it reads a pixel; it
// is refused here as well. An animation, or a frame not where it belongs, is weighed by its sides
// alone.
std::optional<Claim> webpClaim(QIODevice& file, qint64 fileSize, const QByteArray& head,
                               QString* why) {
    constexpr qint64 kChunkHeader = 8;
    constexpr std::uint32_t kAnimation = 0x02;
    if (qint64(le32(head, 4)) > fileSize - kChunkHeader) {
        *why = damaged(tr("its data ends early."));
        return std::nullopt;
    }
    std::optional<Claim> canvas;
    qint64 at = 12;
    // A chunk is at least its header: the walk ends within the file.
    while (at <= fileSize - kChunkHeader) {
        const auto chunk = readAt(file, at, kChunkHeader);
        if (!chunk)
            break;
        const QByteArray kind = chunk->left(4);
        const qint64 length = le32(*chunk, 4);
        const auto data = readAt(file, at + kChunkHeader, 10);
        if (kind == "VP8X") {
            if (!data)
                break;
            canvas = Claim{qint64(le32(*data, 4) & 0xFFFFFF) + 1,
                           qint64(le32(*data, 7) & 0xFFFFFF) + 1, kAnyPixelsPerByte};
            if ((std::uint8_t((*data)[0]) & kAnimation) != 0)
                return canvas;
        } else if (kind == "VP8 ") {
            // A key frame's tag, its start code, then 14-bit sides (each under two scale bits).
            if (!data || (std::uint8_t((*data)[0]) & 1) != 0 ||
                data->mid(3, 3) != QByteArray("\x9d\x01\x2a", 3))
                break;
            Claim frame{le16(*data, 6) & 0x3FFF, le16(*data, 8) & 0x3FFF, kWebpLossyPixelsPerByte};
            if (canvas) {
                frame.width = canvas->width;
                frame.height = canvas->height;
            }
            return frame;
        } else if (kind == "VP8L") {
            // A signature byte, then the sides less one in 14 bits each.
            if (!data || std::uint8_t((*data)[0]) != 0x2F)
                break;
            const std::uint32_t bits = le32(*data, 1);
            return canvas.value_or(Claim{qint64(bits & 0x3FFF) + 1,
                                         qint64((bits >> 14) & 0x3FFF) + 1, kAnyPixelsPerByte});
        }
        at += kChunkHeader + length + (length & 1);
    }
    return canvas.value_or(Claim{});
}

} // namespace

std::optional<Claim> weighJpeg(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    return jpegClaim(file, fileSize, why);
}

std::optional<Claim> weighPng(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    return pngClaim(file, fileSize, why);
}

std::optional<Claim> weighTiff(QIODevice& file, qint64 fileSize, const QByteArray& head,
                               QString* why) {
    if (head.size() < 8) {
        *why = damaged(tr("its header is cut off."));
        return std::nullopt;
    }
    // BigTIFF's offsets are of 64 bits: its strips are weighed by its decoder.
    if (head.startsWith(QByteArrayView("II+\0", 4)) || head.startsWith(QByteArrayView("MM\0+", 4)))
        return Claim{};
    return tiffClaim(file, fileSize, head, why);
}

std::optional<Claim> weighBmp(QIODevice& file, qint64 fileSize, const QByteArray& head,
                              QString* why) {
    if (head.size() < 18 || head.size() < (le32(head, 14) == 12 ? 26 : 30)) {
        *why = damaged(tr("its header is cut off."));
        return std::nullopt;
    }
    return bmpClaim(file, fileSize, head, why);
}

std::optional<Claim> weighWbmp(QIODevice& file, qint64 fileSize, const QByteArray&, QString* why) {
    return wbmpClaim(file, fileSize, why);
}

std::optional<Claim> weighJp2(QIODevice& file, qint64 fileSize, const QByteArray&, QString*) {
    return jpeg2000Claim(file, fileSize, true);
}

std::optional<Claim> weighJ2k(QIODevice& file, qint64 fileSize, const QByteArray&, QString*) {
    return jpeg2000Claim(file, fileSize, false);
}

bool isWebp(QByteArrayView head) {
    return head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP";
}

std::optional<Claim> weighWebp(QIODevice& file, qint64 fileSize, const QByteArray& head,
                               QString* why) {
    if (head.size() < 12) {
        *why = damaged(tr("its header is cut off."));
        return std::nullopt;
    }
    return webpClaim(file, fileSize, head, why);
}

bool rangesShareBytes(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const auto& range) { return range.second == 0; });
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first - ranges[i - 1].first < ranges[i - 1].second)
            return true;
    return false;
}

namespace {

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

std::uint64_t ceilDivide(std::uint64_t a, std::uint64_t b) {
    return a / b + (a % b != 0);
}

// Raw bytes that one stored byte of a TIFF page can stand for at best, per compression, with room
// to spare; 0 where the compression is not known here. `rowBytes` is one row of a plane.
std::uint64_t tiffBytesPerByte(const TiffPage& page, std::uint64_t rowBytes) {
    enum : std::uint32_t {
        Rle = 2,
        Group3 = 3,
        Group4 = 4,
        Lzw = 5,
        Jpeg = 7,
        Deflate = 8,
        RleWord = 32771,
        PackBits = 32773,
        DeflateOld = 32946
    };
    switch (page.compression) {
    case PackBits:
        return 64; // two bytes for a run of 128
    case Lzw:
        return 4096; // a code of 9 bits or more for a string of at most 4096 bytes
    case Deflate:
    case DeflateOld:
        return 1100; // 258 bytes for each pair of bits, 1032:1, at best
    case Jpeg: {
        const std::uint64_t bytesPerPixel = std::max<std::uint64_t>(
            1, std::uint64_t(page.samplesPerPixel) * page.bitsPerSample / 8);
        return saturatingProduct(std::uint64_t(kJpegPixelsPerByte), bytesPerPixel);
    }
    case Rle:
    case Group3:
    case Group4:
    case RleWord:
        return saturatingProduct(8, rowBytes); // a row in a bit at best
    default:
        return 0;
    }
}

} // namespace

QString tiffPageShortfall(const TiffPage& page, qint64 fileSize) {
    constexpr std::uint32_t kOldJpeg = 6; // finds its data by tags of its own
    if (page.width == 0 || page.height == 0 || page.compression == kOldJpeg)
        return {};
    const std::uint64_t planes = page.separatePlanes ? std::max(1u, page.samplesPerPixel) : 1;
    const std::uint64_t bitsPerPixel =
        saturatingProduct(page.bitsPerSample, page.separatePlanes ? 1 : page.samplesPerPixel);
    const auto bytesFor = [bitsPerPixel](std::uint64_t pixels) {
        return ceilDivide(saturatingProduct(pixels, bitsPerPixel), 8);
    };
    // Subsampled YCbCr lies in blocks, a row of them for every blockHeight rows of pixels. Other
    // factors than 1, 2 and 4 the decoder refuses.
    const auto factor = [](std::uint32_t f) { return f == 1 || f == 2 || f == 4; };
    const bool inBlocks = !page.separatePlanes && factor(page.blockWidth) &&
                          factor(page.blockHeight) && page.blockWidth * page.blockHeight > 1;
    const auto bytesForRows = [&](std::uint64_t width, std::uint64_t rows) {
        if (!inBlocks)
            return saturatingProduct(rows, bytesFor(width));
        const std::uint64_t blockSamples = std::uint64_t(page.blockWidth) * page.blockHeight + 2;
        const std::uint64_t blockRowBytes = ceilDivide(
            saturatingProduct(saturatingProduct(ceilDivide(width, page.blockWidth), blockSamples),
                              page.bitsPerSample),
            8);
        return saturatingProduct(ceilDivide(rows, page.blockHeight), blockRowBytes);
    };
    // The pieces of one plane, and the rows and width of each.
    std::uint64_t perPlane = 0, pieceRows = 0, pieceWidth = 0;
    if (page.tiled) {
        if (page.tileWidth == 0 || page.tileLength == 0)
            return {}; // the decoder refuses the page
        perPlane = saturatingProduct(ceilDivide(page.width, page.tileWidth),
                                     ceilDivide(page.height, page.tileLength));
        pieceRows = page.tileLength;
        pieceWidth = page.tileWidth;
    } else {
        pieceRows = page.rowsPerStrip == 0 ? page.height : std::min(page.rowsPerStrip, page.height);
        perPlane = ceilDivide(page.height, pieceRows);
        pieceWidth = page.width;
    }
    const std::uint64_t needed = saturatingProduct(perPlane, planes);
    const QString endsEarly = tr("its data ends early.");
    if (page.pieces.size() < needed)
        return endsEarly;
    const auto size = std::uint64_t(std::max<qint64>(0, fileSize));
    std::uint64_t stored = 0;
    for (std::uint64_t i = 0; i < needed; ++i) {
        const auto [offset, length] = page.pieces[std::size_t(i)];
        if (length == 0 || offset > size || length > size - offset)
            return endsEarly;
        if (page.compression == 1) {
            // A strip holds whole rows, the last of a plane only those left.
            const std::uint64_t rows =
                page.tiled ? pieceRows
                           : std::min(pieceRows, page.height - (i % perPlane) * pieceRows);
            if (length < bytesForRows(pieceWidth, rows))
                return endsEarly;
        }
        stored += length;
    }
    const std::uint64_t rowBytes = bytesFor(page.width);
    const std::uint64_t ratio = tiffBytesPerByte(page, rowBytes);
    if (ratio == 0)
        return {};
    const std::uint64_t raw = saturatingProduct(bytesForRows(page.width, page.height), planes);
    if (stored > UINT64_MAX / ratio || stored * ratio >= raw)
        return {};
    return tr("its %1 bytes of pixel data cannot hold a %2 x %3 image.")
        .arg(QString::number(stored), QString::number(page.width), QString::number(page.height));
}

QString jpeg2000Refusal(qint64 width, qint64 height, qint64 components) {
    const QString tooLarge = imageops::checkImageSize(width, height);
    if (!tooLarge.isEmpty())
        return tooLarge;
    // Sides within the bounds: the product of all three stays far below 2^63.
    if (components < 1 || width * height * components > kJpeg2000MaxSamples)
        return damaged(
            tr("its %1 x %2 pixels of %3 components are more than its decoder can "
               "hold.")
                .arg(QString::number(width), QString::number(height), QString::number(components)));
    return {};
}

QString jpeg2000Failure(const QByteArray& bytes, Jpeg2000Stage stage) {
    if (stage == Jpeg2000Stage::Header)
        return damaged(tr("its header cannot be read."));
    // Every codestream closes with its end marker, where its box or the file ends.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 size = bytes.size();
    std::optional<ByteRange> codestream;
    if (bytes.startsWith(kJp2Signature))
        codestream = jp2Codestream(buffer, size);
    else if (bytes.startsWith(kCodestreamStart))
        codestream = ByteRange(0, std::uint64_t(size));
    const bool cut = codestream && (codestream->first > std::uint64_t(size) ||
                                    codestream->second > std::uint64_t(size) - codestream->first ||
                                    codestream->second < 2 ||
                                    bytes.mid(qsizetype(codestream->first + codestream->second - 2),
                                              2) != QByteArray("\xFF\xD9", 2));
    return damaged(cut ? tr("its data ends early.")
                       : tr("its coded picture data cannot be decoded."));
}

QString damaged(const QString& why) {
    return tr("The image is damaged: %1").arg(why);
}

QString endsEarly() {
    return damaged(tr("its data ends early."));
}

QString cannotHold(qint64 fileSize, qint64 width, qint64 height) {
    return damaged(
        tr("a file of %1 bytes cannot hold a %2 x %3 image.").arg(fileSize).arg(width).arg(height));
}

QString notAPicture() {
    return tr("The file is no picture of any kind this program knows.");
}

QString kindNotRead(QLatin1StringView kind) {
    return tr("The file is a %1, a kind of picture this program does not read.").arg(kind);
}

QString holdsNoPicture(QLatin1StringView kind) {
    return tr("The file is a %1: it holds colours for other pictures, not a picture.").arg(kind);
}

namespace {

// The claim of the file by the weigher of its row; nullopt with the reason for the user when the
// file is of no kind read, or its header is damaged.
std::optional<Claim> claimOf(QIODevice& file, qint64 fileSize, QStringView extension,
                             QString* why) {
    // What there is of the head: a file the caller gives in part (a PNG without its image
    // data) may hold less than its size says.
    const QByteArray head =
        file.seek(0) ? file.read(std::min(fileSize, readertable::kHeadBytes)) : QByteArray();
    const readertable::FormatRow* row = readertable::rowOf(head, extension);
    if (!row) {
        *why = notAPicture();
        return std::nullopt;
    }
    if (!row->read()) {
        *why = readertable::whyNotRead(*row);
        return std::nullopt;
    }
    return row->weigh(file, fileSize, head, why);
}

} // namespace

Refusal refusal(QIODevice& file, qint64 fileSize, QStringView extension) {
    if (fileSize == 0)
        return {tr("The file is empty.")};
    const qint64 position = file.pos();
    QString why;
    const std::optional<Claim> claim = claimOf(file, fileSize, extension, &why);
    file.seek(position);
    if (!claim)
        return {why};
    if (claim->width <= 0 || claim->height <= 0)
        return {}; // no size known: the decoder tells
    const QString tooLarge = imageops::checkImageSize(claim->width, claim->height);
    if (!tooLarge.isEmpty())
        return {tooLarge, claim->width > 0 && claim->height > 0};
    if (claim->jpeg2000Components > 0) {
        const QString why = jpeg2000Refusal(claim->width, claim->height, claim->jpeg2000Components);
        if (!why.isEmpty())
            return {why};
    }
    if (!claim->shortfall.isEmpty())
        return {claim->shortfall};
    if (claim->pixelsPerByte == 0)
        return {};
    // Compared by division: sides of up to 2^32 each would overflow their product.
    const quint64 perByte = quint64(claim->pixelsPerByte);
    const quint64 allowed =
        quint64(fileSize) > UINT64_MAX / perByte ? UINT64_MAX : quint64(fileSize) * perByte;
    if (quint64(claim->height) > allowed / quint64(claim->width))
        return {cannotHold(fileSize, claim->width, claim->height)};
    return {};
}

QSize claimedSize(QIODevice& file, qint64 fileSize, QStringView extension) {
    const qint64 position = file.pos();
    QString why;
    const std::optional<Claim> claim = claimOf(file, fileSize, extension, &why);
    file.seek(position);
    if (!claim || claim->width <= 0 || claim->height <= 0 || claim->width > INT32_MAX ||
        claim->height > INT32_MAX)
        return {};
    return QSize(int(claim->width), int(claim->height));
}

Refusal refusal(const QByteArray& bytes, QStringView extension) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return refusal(buffer, bytes.size(), extension);
}

std::vector<int> jpeg2000Precisions(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return jpeg2000Precisions(buffer, bytes.size());
}

std::vector<int> jpeg2000Precisions(QIODevice& buffer, qint64 fileSize) {
    qint64 codestream = 0;
    const auto head = readAt(buffer, 0, kJp2Signature.size());
    if (head && head->startsWith(kJp2Signature)) {
        const std::optional<ByteRange> box = jp2Codestream(buffer, fileSize);
        if (!box)
            return {};
        codestream = qint64(box->first);
    }
    // SOC, then SIZ: its length, capabilities, eight 32-bit sides and offsets, the number of
    // components, and three bytes for each, the first its signedness and depth less one.
    const auto siz = readAt(buffer, codestream, 42);
    if (!siz || !siz->startsWith(kCodestreamStart))
        return {};
    const int components = be16(*siz, 40);
    const auto depths = readAt(buffer, codestream + 42, qint64(components) * 3);
    if (!depths)
        return {};
    std::vector<int> precisions;
    for (int i = 0; i < components; ++i)
        precisions.push_back((std::uint8_t((*depths)[i * 3]) & 0x7F) + 1);
    return precisions;
}

} // namespace imageclaim
