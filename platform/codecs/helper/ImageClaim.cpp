#include "ImageClaim.h"

#include "ImageResult.h"
#include "JpegScans.h"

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

struct Claim {
    qint64 width = 0;
    qint64 height = 0;
    qint64 pixelsPerByte = 0;
};

QString damaged(const QString& why) {
    return tr("The image is damaged: %1").arg(why);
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

// JPEG: the size from the first frame header, after segments that each lie within the file.
std::optional<Claim> jpegClaim(QIODevice& file, qint64 fileSize, QString* why) {
    qint64 at = 2;
    while (at + 4 <= fileSize) {
        const auto marker = readAt(file, at, 4);
        if (!marker || std::uint8_t((*marker)[0]) != 0xFF)
            return Claim{}; // not a marker where one belongs: the decoder reports it
        const int code = std::uint8_t((*marker)[1]);
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const qint64 length = be16(*marker, 2);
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
        if (code == 0xDA || code == 0xD9)
            return Claim{}; // scans before any frame header: the decoder reports it
        if (length < 2 || length > fileSize - at - 2) {
            *why = damaged(tr("a segment runs past the end of the file."));
            return std::nullopt;
        }
        at += 2 + length;
    }
    return Claim{};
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
        StripOffsets = 273,
        StripByteCounts = 279,
        TileOffsets = 324,
        TileByteCounts = 325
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
    std::optional<std::vector<std::uint64_t>> offsets, lengths;
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(i * 12);
        switch (u16(*entries, entry)) {
        case Width:
        case Length:
            if (const auto value = values(entry); value && value->size() == 1)
                (u16(*entries, entry) == Width ? claim.width : claim.height) = qint64(value->at(0));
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
        }
    }
    if (offsets && lengths && offsets->size() == lengths->size()) {
        std::vector<ByteRange> ranges;
        ranges.reserve(offsets->size());
        for (std::size_t i = 0; i < offsets->size(); ++i)
            ranges.emplace_back(offsets->at(i), lengths->at(i));
        if (rangesShareBytes(std::move(ranges))) {
            *why = damaged(tr("its strips share their bytes."));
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
    return Claim{*width, *height, kBitPixelsPerByte};
}

// BMP: the size of the info header tells its kind. The old 12-byte one holds sides of 16 bits
// and always stores its pixels plainly; the later ones hold sides of 32 bits (a negative height
// stores the rows top down) and name a compression. Plain pixels take at least a bit each; only
// runs pack hundreds into a byte, and an embedded JPEG or PNG is weighed as one.
std::optional<Claim> bmpClaim(QIODevice& file, const QByteArray& h) {
    if (le32(h, 14) == 12)
        return Claim{le16(h, 18), le16(h, 20), kBitPixelsPerByte};
    const qint64 height = std::int32_t(le32(h, 22));
    Claim claim{std::int32_t(le32(h, 18)), height < 0 ? -height : height, kRunPixelsPerByte};
    if (const auto compression = readAt(file, 30, 4)) {
        switch (le32(*compression, 0)) {
        case 0: // BI_RGB
        case 3: // BI_BITFIELDS
        case 6: // BI_ALPHABITFIELDS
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

// A file that no signature claims is taken for what its name says, where that is a format
// without one; any other passes.
std::optional<Claim> unsignedClaim(QIODevice& file, qint64 fileSize, QString* why,
                                   QStringView extension) {
    return isUnsignedFormat(extension) ? wbmpClaim(file, fileSize, why) : Claim{};
}

std::optional<Claim> claimOf(QIODevice& file, qint64 fileSize, QString* why,
                             QStringView extension) {
    const auto head = readAt(file, 0, 32);
    if (!head)
        return unsignedClaim(file, fileSize, why, extension);
    const QByteArray& h = *head;
    if (h.startsWith("\x89PNG\r\n\x1a\n"))
        return pngClaim(file, fileSize, why);
    if (std::uint8_t(h[0]) == 0xFF && std::uint8_t(h[1]) == 0xD8)
        return jpegClaim(file, fileSize, why);
    if (h.startsWith("GIF8"))
        return Claim{le16(h, 6), le16(h, 8), kGifPixelsPerByte};
    if (h.startsWith("BM"))
        return bmpClaim(file, h);
    if ((h.startsWith("II") && le16(h, 2) == 42) || (h.startsWith("MM") && be16(h, 2) == 42))
        return tiffClaim(file, fileSize, h, why);
    if (h.startsWith("8BPS"))
        return Claim{be32(h, 18), be32(h, 14), kRunPixelsPerByte};
    if (std::uint8_t(h[0]) == 0x0A && std::uint8_t(h[1]) <= 5 && std::uint8_t(h[2]) == 1) {
        const qint64 width = qint64(le16(h, 8)) - le16(h, 4) + 1;
        const qint64 height = qint64(le16(h, 10)) - le16(h, 6) + 1;
        return Claim{width, height, kRunPixelsPerByte};
    }
    return unsignedClaim(file, fileSize, why, extension);
}

} // namespace

bool rangesShareBytes(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const auto& range) { return range.second == 0; });
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first - ranges[i - 1].first < ranges[i - 1].second)
            return true;
    return false;
}

bool isUnsignedFormat(QStringView extension) {
    for (const char* name : {"wbmp", "wbm", "wap"})
        if (extension.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Refusal refusal(QIODevice& file, qint64 fileSize, QStringView extension) {
    if (fileSize == 0)
        return {tr("The file is empty.")};
    const qint64 position = file.pos();
    QString why;
    const std::optional<Claim> claim = claimOf(file, fileSize, &why, extension);
    file.seek(position);
    if (!claim)
        return {why};
    if (claim->width <= 0 || claim->height <= 0 || claim->pixelsPerByte == 0)
        return {};
    const QString tooLarge = imageops::checkImageSize(claim->width, claim->height);
    if (!tooLarge.isEmpty())
        return {tooLarge, true};
    // Compared by division: sides of up to 2^32 each would overflow their product.
    const quint64 perByte = quint64(claim->pixelsPerByte);
    const quint64 allowed =
        quint64(fileSize) > UINT64_MAX / perByte ? UINT64_MAX : quint64(fileSize) * perByte;
    if (quint64(claim->height) > allowed / quint64(claim->width))
        return {damaged(tr("a file of %1 bytes cannot hold a %2 x %3 image.")
                            .arg(fileSize)
                            .arg(claim->width)
                            .arg(claim->height))};
    return {};
}

QSize claimedSize(QIODevice& file, qint64 fileSize, QStringView extension) {
    const qint64 position = file.pos();
    QString why;
    const std::optional<Claim> claim = claimOf(file, fileSize, &why, extension);
    file.seek(position);
    if (!claim || claim->width <= 0 || claim->height <= 0 || claim->width > INT32_MAX ||
        claim->height > INT32_MAX)
        return {};
    return QSize(int(claim->width), int(claim->height));
}

Refusal refusal(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return refusal(buffer, bytes.size());
}

} // namespace imageclaim
