#include "BmpDirect.h"

#include "AlphaInPlace.h"
#include "ImageResult.h"
#include "Parallel.h"
#include "SharedMemory.h"

#include <QtEndian>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace bmpdirect {

namespace {

constexpr qint64 kFileHeader = 14;
constexpr quint32 kPlainRgb = 0;
constexpr quint32 kBitFields = 3;

// What the pixels' fourth byte means in a 32-bit file.
enum class FourthByte { Alpha, Padding };

struct Layout {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bitsPerPixel = 0;
    FourthByte fourth = FourthByte::Alpha;
    qint64 pixels = 0; // where the first stored row starts
    qint64 stride = 0; // bytes per stored row, padding included
};

// The header of a file this reader takes, or nullopt. Every field is checked before it is used,
// and the rows are checked to lie within the file (the last one may lack its padding), in 64-bit
// arithmetic that cannot wrap: sides are bounded by 32 bits and the stride by 2^34.
std::optional<Layout> readLayout(const uchar* file, qint64 size) {
    if (size < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    // The 40-byte info header and its later versions, which only add fields after it; the OS/2
    // ones (12 and 64 bytes) lay out the same fields differently.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return std::nullopt;
    if (size < kFileHeader + qint64(headerSize))
        return std::nullopt;
    const qint32 width = qint32(qFromLittleEndian<quint32>(file + 18));
    const qint32 height = qint32(qFromLittleEndian<quint32>(file + 22));
    const quint16 planes = qFromLittleEndian<quint16>(file + 26);
    const quint16 bitsPerPixel = qFromLittleEndian<quint16>(file + 28);
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1)
        return std::nullopt;
    Layout layout;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.bottomUp = height > 0;
    layout.bitsPerPixel = bitsPerPixel;
    qint64 headersEnd = kFileHeader + headerSize;
    if (compression == kBitFields && bitsPerPixel == 32) {
        // The 40-byte header keeps its red, green and blue masks after it; the later ones hold
        // them (and from 56 bytes an alpha mask) in their own fields.
        if (headerSize == 40) {
            if (size < headersEnd + 12)
                return std::nullopt;
            headersEnd += 12;
        }
        const uchar* masks = file + kFileHeader + 40;
        if (qFromLittleEndian<quint32>(masks) != 0x00FF0000u ||
            qFromLittleEndian<quint32>(masks + 4) != 0x0000FF00u ||
            qFromLittleEndian<quint32>(masks + 8) != 0x000000FFu)
            return std::nullopt;
        // Masks that name no alpha (after a 40 or 52-byte header there is none) leave the fourth
        // byte unused, whatever it holds.
        if (headerSize < 56) {
            layout.fourth = FourthByte::Padding;
        } else {
            const quint32 alphaMask = qFromLittleEndian<quint32>(masks + 12);
            if (alphaMask == 0)
                layout.fourth = FourthByte::Padding;
            else if (alphaMask != 0xFF000000u)
                return std::nullopt;
        }
    } else if (compression != kPlainRgb || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        return std::nullopt;
    }
    layout.pixels = qFromLittleEndian<quint32>(file + 10);
    layout.stride = (qint64(width) * bitsPerPixel + 31) / 32 * 4;
    // The last stored row needs its pixels only: writers may leave out its padding.
    const qint64 lastRow = qint64(width) * (bitsPerPixel / 8);
    if (layout.pixels < headersEnd || layout.pixels > size || size - layout.pixels < lastRow ||
        qint64(layout.height) - 1 > (size - layout.pixels - lastRow) / layout.stride)
        return std::nullopt;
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

// The first write to fresh memory is what a large picture's time goes to here, and it goes
// faster spread over a few threads; the work stays the same.
constexpr qint64 kCostPerPixel = 4;

} // namespace

std::optional<DecodedImage> decode(const QByteArray& bytes) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "rows are laid in QImage's little-endian order");
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const std::optional<Layout> layout = readLayout(file, bytes.size());
    if (!layout || !imageops::checkImageSize(layout->width, layout->height).isEmpty())
        return std::nullopt;
    const bool rgba = layout->bitsPerPixel == 32;
    QImage image = sharedmemory::allocatePicture(
        layout->width, layout->height, rgba ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    Alphas alphas;
    imageops::detail::forEachRow(image, kCostPerPixel, [&](QRgb* line, int y) {
        if (rgba)
            copyRgbaRow(storedRow(file, *layout, y), line, layout->width, &alphas);
        else
            readRgbRow(storedRow(file, *layout, y), line, layout->width);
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
