#include "BmpDirect.h"

#include "AlphaInPlace.h"
#include "ImageResult.h"
#include "Parallel.h"
#include "SharedMemory.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <variant>

namespace bmpdirect {

namespace {

constexpr qint64 kFileHeader = 14;
constexpr quint32 kPlainRgb = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

// What the pixels' fourth byte means in a 32-bit file.
enum class FourthByte { Alpha, Padding };

// How a stored pixel becomes a picture's: three bytes as they lie, four bytes as they lie, or
// two or four bytes whose colours (and alpha) lie where the file's masks say.
enum class Pixels { Bgr, Bgra, Masked };

// One channel of a masked pixel: where its bits lie and how many values they hold.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0; // 0: the file has no such channel

    // The channel's value of the pixel brought to 0..255, rounded to the nearest.
    quint32 of(quint32 pixel) const {
        const quint64 value = (pixel & mask) >> shift;
        return quint32((value * 255 + max / 2) / max);
    }
};

struct Layout {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bitsPerPixel = 0;
    Pixels kind = Pixels::Bgr;
    FourthByte fourth = FourthByte::Alpha;
    Channel red, green, blue, alpha;
    qint64 pixels = 0; // where the first stored row starts
    qint64 stride = 0; // bytes per stored row, padding included
};

// A header this reader does not take (left to the general decoder), or one it refuses, and why.
struct Refused {
    QString why; // empty: left to the general decoder
};

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// The channel a mask describes; nullopt when its bits do not lie side by side, which no writer
// makes and no reading could make sense of.
std::optional<Channel> channelOf(quint32 mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0)
        return channel;
    channel.shift = std::countr_zero(mask);
    const quint32 bits = mask >> channel.shift;
    if ((bits & (bits + 1)) != 0)
        return std::nullopt;
    channel.max = bits;
    return channel;
}

// The colour masks of a 16 or 32-bit file, read into the layout; the reason when they cannot
// describe its pixels. A plain 16-bit file has five bits a colour; bit-field files give their
// masks, after a 40-byte header or in the later headers' own fields (an alpha mask from 56
// bytes on, or after a 40-byte header of alpha bit fields).
QString readMasks(const uchar* file, qint64 size, quint32 headerSize, quint32 compression,
                  qint64* headersEnd, Layout* layout) {
    quint32 masks[4] = {0x7C00u, 0x03E0u, 0x001Fu, 0u};
    if (compression != kPlainRgb) {
        const uchar* fields = file + kFileHeader + 40;
        const int count = compression == kAlphaBitFields ? 4 : 3;
        if (headerSize == 40) {
            if (size < *headersEnd + 4 * count)
                return tr("The image is damaged: its data ends early.");
            *headersEnd += 4 * count;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = qFromLittleEndian<quint32>(fields + 4 * i);
        const bool alphaField = headerSize == 40 ? count == 4 : headerSize >= 56;
        masks[3] = alphaField ? qFromLittleEndian<quint32>(fields + 12) : 0u;
    }
    const quint32 within = layout->bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    Channel* channels[4] = {&layout->red, &layout->green, &layout->blue, &layout->alpha};
    quint32 seen = 0;
    for (int i = 0; i < 4; ++i) {
        const std::optional<Channel> channel = channelOf(masks[i]);
        if (!channel || (masks[i] & ~within) != 0 || (masks[i] & seen) != 0)
            return tr("The image is damaged: its colour masks overlap, leave the pixel or are "
                      "broken in pieces.");
        seen |= masks[i];
        *channels[i] = *channel;
    }
    if (layout->red.max == 0 && layout->green.max == 0 && layout->blue.max == 0)
        return tr("The image is damaged: its colour masks hold no colour.");
    const bool usual = layout->bitsPerPixel == 32 && masks[0] == 0x00FF0000u &&
                       masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu &&
                       (masks[3] == 0 || masks[3] == 0xFF000000u);
    layout->kind = usual ? Pixels::Bgra : Pixels::Masked;
    // Masks that name no alpha leave the fourth byte unused, whatever it holds.
    layout->fourth = masks[3] == 0 ? FourthByte::Padding : FourthByte::Alpha;
    return {};
}

// Pixels read through colour masks: bit fields of 16 or 32 bits, or a plain 16-bit file.
bool masked(quint16 bitsPerPixel, quint32 compression) {
    return (compression == kBitFields || compression == kAlphaBitFields ||
            (compression == kPlainRgb && bitsPerPixel == 16)) &&
           (bitsPerPixel == 16 || bitsPerPixel == 32);
}

// Pixels of 24 or 32 bits stored as they lie.
bool plain(quint16 bitsPerPixel, quint32 compression) {
    return compression == kPlainRgb && (bitsPerPixel == 24 || bitsPerPixel == 32);
}

// The header of a file this reader takes, or why not. Every field is checked before it is used,
// and the rows are checked to lie within the file (the last one may lack its padding), in 64-bit
// arithmetic that cannot wrap: sides are bounded by 32 bits and the stride by 2^34.
std::variant<Layout, Refused> readLayout(const uchar* file, qint64 size) {
    if (!takes(QByteArrayView(file, size)))
        return Refused{};
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    const qint32 width = qint32(qFromLittleEndian<quint32>(file + 18));
    const qint32 height = qint32(qFromLittleEndian<quint32>(file + 22));
    const quint16 bitsPerPixel = qFromLittleEndian<quint16>(file + 28);
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    Layout layout;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.bottomUp = height > 0;
    layout.bitsPerPixel = bitsPerPixel;
    qint64 headersEnd = kFileHeader + headerSize;
    if (masked(bitsPerPixel, compression)) {
        if (QString why = readMasks(file, size, headerSize, compression, &headersEnd, &layout);
            !why.isEmpty())
            return Refused{why};
    } else {
        layout.kind = bitsPerPixel == 24 ? Pixels::Bgr : Pixels::Bgra;
    }
    layout.pixels = qFromLittleEndian<quint32>(file + 10);
    layout.stride = (qint64(width) * bitsPerPixel + 31) / 32 * 4;
    // The last stored row needs its pixels only: writers may leave out its padding.
    const qint64 lastRow = qint64(width) * (bitsPerPixel / 8);
    if (layout.pixels < headersEnd || layout.pixels > size || size - layout.pixels < lastRow ||
        qint64(layout.height) - 1 > (size - layout.pixels - lastRow) / layout.stride)
        return Refused{};
    return layout;
}

const uchar* storedRow(const uchar* file, const Layout& layout, int y) {
    const int stored = layout.bottomUp ? layout.height - 1 - y : y;
    return file + layout.pixels + qint64(stored) * layout.stride;
}

void readRgbRow(const uchar* src, QRgb* dst, int width) {
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = 0xFF000000u | (quint32(src[2]) << 16) | (quint32(src[1]) << 8) | src[0];
}

// What the fourth bytes of a 32-bit picture say, gathered while its rows are copied, band by
// band.
struct Alphas {
    std::atomic<bool> someNotOpaque{false};
    std::atomic<bool> someNotZero{false};
};

// Stored blue, green, red, alpha: QImage's 32-bit order on a little-endian machine.
void copyRgbaRow(const uchar* src, QRgb* dst, int width, Alphas* alphas) {
    std::memcpy(dst, src, std::size_t(width) * 4);
    quint32 all = 0xFF000000u;
    quint32 any = 0;
    for (int x = 0; x < width; ++x) {
        all &= dst[x];
        any |= dst[x];
    }
    if ((all >> 24) != 0xFF)
        alphas->someNotOpaque = true;
    if ((any >> 24) != 0)
        alphas->someNotZero = true;
}

// Pixels of two or four bytes, each channel where its mask says and brought to eight bits; the
// alpha, straight, is gathered as the usual layout's fourth bytes are. A file without an alpha
// mask is opaque.
void readMaskedRow(const uchar* src, QRgb* dst, const Layout& layout, Alphas* alphas) {
    const bool twoBytes = layout.bitsPerPixel == 16;
    const bool alpha = layout.alpha.max != 0;
    quint32 all = 0xFF;
    quint32 any = 0;
    for (int x = 0; x < layout.width; ++x) {
        const quint32 pixel = twoBytes ? qFromLittleEndian<quint16>(src + 2 * x)
                                       : qFromLittleEndian<quint32>(src + 4 * x);
        const quint32 a = alpha ? layout.alpha.of(pixel) : 0xFFu;
        all &= a;
        any |= a;
        const quint32 r = layout.red.max ? layout.red.of(pixel) : 0;
        const quint32 g = layout.green.max ? layout.green.of(pixel) : 0;
        const quint32 b = layout.blue.max ? layout.blue.of(pixel) : 0;
        dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    if (all != 0xFF)
        alphas->someNotOpaque = true;
    if (any != 0)
        alphas->someNotZero = true;
}

// The first write to fresh memory is what a large picture's time goes to here, and it goes
// faster spread over a few threads; the work stays the same.
constexpr qint64 kCostPerPixel = 4;

} // namespace

bool takes(QByteArrayView head) {
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    const qint64 size = head.size();
    if (size < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    // The 40-byte info header and its later versions, which only add fields after it; the OS/2
    // ones (12 and 64 bytes) lay out the same fields differently.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return false;
    if (size < kFileHeader + qint64(headerSize))
        return false;
    const qint32 width = qint32(qFromLittleEndian<quint32>(file + 18));
    const qint32 height = qint32(qFromLittleEndian<quint32>(file + 22));
    const quint16 planes = qFromLittleEndian<quint16>(file + 26);
    const quint16 bitsPerPixel = qFromLittleEndian<quint16>(file + 28);
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1)
        return false;
    return masked(bitsPerPixel, compression) || plain(bitsPerPixel, compression);
}

std::optional<DecodedImage> decode(const QByteArray& bytes) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "rows are laid in QImage's little-endian order");
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const std::variant<Layout, Refused> read = readLayout(file, bytes.size());
    if (const auto* refused = std::get_if<Refused>(&read)) {
        if (refused->why.isEmpty())
            return std::nullopt;
        return DecodedImage::failure(refused->why);
    }
    const Layout* layout = &std::get<Layout>(read);
    if (const QString tooLarge = imageops::checkImageSize(layout->width, layout->height);
        !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);
    // Whether the pixels may carry an alpha of their own, which decides the picture's format.
    const bool rgba = layout->kind == Pixels::Bgra ||
                      (layout->kind == Pixels::Masked && layout->fourth == FourthByte::Alpha);
    QImage image = sharedmemory::allocatePicture(
        layout->width, layout->height, rgba ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    Alphas alphas;
    imageops::detail::forEachRow(image, kCostPerPixel, [&](QRgb* line, int y) {
        const uchar* row = storedRow(file, *layout, y);
        switch (layout->kind) {
        case Pixels::Bgr:
            readRgbRow(row, line, layout->width);
            break;
        case Pixels::Bgra:
            copyRgbaRow(row, line, layout->width, &alphas);
            break;
        case Pixels::Masked:
            readMaskedRow(row, line, *layout, &alphas);
            break;
        }
    });
    if (rgba && (layout->fourth == FourthByte::Padding || !alphas.someNotZero)) {
        // Written by a program that leaves the byte unused: the picture is opaque.
        imageops::detail::forEachRow(image, 1, [width = image.width()](QRgb* line, int) {
            for (int x = 0; x < width; ++x)
                line[x] |= 0xFF000000u;
        });
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (rgba && !alphas.someNotOpaque) {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (rgba) {
        alphainplace::premultiply(image);
    }
    DecodedImage result;
    result.bitsPerPixel = layout->bitsPerPixel;
    result.image = std::move(image);
    return result;
}

} // namespace bmpdirect
