#include "AlphaInPlace.h"
#include "ImageClaim.h"
#include "ImageResult.h"
#include "SharedMemory.h"
#include "SimpleReaders.h"

#include <QCoreApplication>
#include <QtEndian>
#include <vector>

namespace simplereaders {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

using imageclaim::damaged;

constexpr int kHeader = 18;
constexpr int kTopOrigin = 0x20;
constexpr int kRightOrigin = 0x10;

enum Kind : int {
    Mapped = 1,
    TrueColour = 2,
    Grey = 3,
    MappedRunLength = 9,
    TrueColourRunLength = 10,
    GreyRunLength = 11,
};

// A five-bit channel brought to eight bits, v * 255 / 31 rounded.
int widen5(int v) {
    return (v * 255 + 15) / 31;
}

// A pixel or map entry of `bits` bits, blue first, as a colour; `alpha` takes the alpha it
// stores (the top bit of 16, the fourth byte of 32), else it is opaque.
QRgb colourOf(const uchar* p, int bits, bool alpha) {
    switch (bits) {
    case 15:
    case 16: {
        const int v = qFromLittleEndian<quint16>(p);
        return qRgba(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31),
                     alpha && bits == 16 ? (v & 0x8000 ? 255 : 0) : 255);
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
}

struct Header {
    int idLength = 0;
    int mapType = 0;
    int kind = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapBits = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    int descriptor = 0;

    bool runLength() const { return kind >= MappedRunLength; }
    int base() const { return runLength() ? kind - 8 : kind; }
    int pixelBytes() const { return (bits + 7) / 8; }
    qint64 mapBytes() const { return mapType == 1 ? qint64(mapLength) * ((mapBits + 7) / 8) : 0; }
    qint64 dataStart() const { return kHeader + idLength + mapBytes(); }
};

Header headerOf(QByteArrayView head) {
    const auto* p = reinterpret_cast<const uchar*>(head.data());
    Header h;
    h.idLength = p[0];
    h.mapType = p[1];
    h.kind = p[2];
    h.mapFirst = qFromLittleEndian<quint16>(p + 3);
    h.mapLength = qFromLittleEndian<quint16>(p + 5);
    h.mapBits = p[7];
    h.width = qFromLittleEndian<quint16>(p + 12);
    h.height = qFromLittleEndian<quint16>(p + 14);
    h.bits = p[16];
    h.descriptor = p[17];
    return h;
}

// Whether the header's fields fit together as a TGA picture's do.
bool plausible(const Header& h) {
    const bool mapBitsKnown =
        h.mapBits == 15 || h.mapBits == 16 || h.mapBits == 24 || h.mapBits == 32;
    switch (h.base()) {
    case Mapped:
        return h.mapType == 1 && mapBitsKnown && h.mapLength > 0 && (h.bits == 8 || h.bits == 16);
    case TrueColour:
        return (h.mapType == 0 || (h.mapType == 1 && mapBitsKnown)) &&
               (h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32);
    case Grey:
        return (h.mapType == 0 || (h.mapType == 1 && mapBitsKnown)) &&
               (h.bits == 8 || h.bits == 16);
    default:
        return false;
    }
}

} // namespace

bool takesTga(QByteArrayView head) {
    return head.size() >= kHeader && plausible(headerOf(head));
}

std::optional<qint64> tgaPixelsBound(QByteArrayView head, qint64 fileSize) {
    if (!takesTga(head))
        return std::nullopt;
    const Header h = headerOf(head);
    const qint64 data = std::max<qint64>(0, fileSize - h.dataStart());
    // A raw pixel takes its bytes; a run, a count byte and one pixel for up to 128 pixels.
    return h.runLength() ? data / (1 + h.pixelBytes()) * 128 : data / h.pixelBytes();
}

// Every kind of TGA picture: colour-mapped (8 or 16-bit indices into a map of 15, 16, 24 or
// 32-bit entries that begins at the header's first index), true colour of 15, 16, 24 or 32 bits,
// grey of 8 bits or grey and alpha of 16, raw or run-length coded (a count byte, its top bit set
// for one pixel repeated, packets running on from row to row), from any corner. An alpha is read
// where the header gives the pixels alpha bits.
std::optional<DecodedImage> decodeTga(const QByteArray& bytes) {
    if (!takesTga(bytes))
        return std::nullopt;
    const Header h = headerOf(bytes);
    if (const QString tooLarge = imageops::checkImageSize(h.width, h.height); !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, h.width > 0 && h.height > 0);
    const QString endsEarly = imageclaim::endsEarly();
    const qint64 size = bytes.size();
    if (h.dataStart() > size)
        return DecodedImage::failure(endsEarly);
    const qint64 pixels = qint64(h.width) * h.height;
    // Weighed before the picture is taken: the file must be able to hold every pixel.
    if (pixels > *tgaPixelsBound(bytes, size))
        return DecodedImage::failure(endsEarly);

    const bool alpha = (h.descriptor & 0x0F) != 0;
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    std::vector<QRgb> map;
    if (h.base() == Mapped) {
        const uchar* entry = file + kHeader + h.idLength;
        const int step = (h.mapBits + 7) / 8;
        for (int i = 0; i < h.mapLength; ++i, entry += step)
            map.push_back(colourOf(entry, h.mapBits, alpha || h.mapBits == 32));
    }
    QImage image = sharedmemory::allocatePicture(h.width, h.height, QImage::Format_ARGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));

    const bool top = (h.descriptor & kTopOrigin) != 0;
    const bool right = (h.descriptor & kRightOrigin) != 0;
    const int pixelBytes = h.pixelBytes();
    bool outsideMap = false;
    const auto colour = [&](const uchar* p) -> QRgb {
        switch (h.base()) {
        case Mapped: {
            const int index = (pixelBytes == 1 ? p[0] : qFromLittleEndian<quint16>(p)) - h.mapFirst;
            if (index < 0 || index >= int(map.size())) {
                outsideMap = true;
                return 0;
            }
            return map[std::size_t(index)];
        }
        case Grey:
            return qRgba(p[0], p[0], p[0], pixelBytes == 2 && alpha ? p[1] : 255);
        default:
            return colourOf(p, h.bits, alpha);
        }
    };
    bool someNotOpaque = false;
    // Pixels come in stored order: along a row from its first stored column, row after row.
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int across = right ? -1 : 1;
    int column = 0;
    int stored = 0;
    QRgb* line = bits + (top ? 0 : h.height - 1) * stride + (right ? h.width - 1 : 0);
    const auto put = [&](qint64, QRgb value) {
        someNotOpaque = someNotOpaque || qAlpha(value) != 255;
        *line = value;
        line += across;
        if (++column == h.width) {
            column = 0;
            ++stored;
            const int y = top ? stored : h.height - 1 - stored;
            line = bits + qsizetype(y) * stride + (right ? h.width - 1 : 0);
        }
    };
    qint64 at = h.dataStart();
    qint64 index = 0;
    while (index < pixels) {
        if (!h.runLength()) {
            for (; index < pixels; ++index, at += pixelBytes)
                put(index, colour(file + at));
            break;
        }
        if (at >= size)
            return DecodedImage::failure(endsEarly);
        const int packet = file[at++];
        const qint64 count = std::min<qint64>((packet & 0x7F) + 1, pixels - index);
        if (packet & 0x80) {
            if (size - at < pixelBytes)
                return DecodedImage::failure(endsEarly);
            const QRgb value = colour(file + at);
            for (qint64 i = 0; i < count; ++i)
                put(index++, value);
            at += pixelBytes;
        } else {
            if (size - at < pixelBytes * count)
                return DecodedImage::failure(endsEarly);
            for (qint64 i = 0; i < count; ++i, at += pixelBytes)
                put(index++, colour(file + at));
        }
    }
    if (outsideMap)
        return DecodedImage::failure(
            damaged(tr("its pixels name colours its colour map does not hold.")));
    if (someNotOpaque) {
        alphainplace::premultiply(image);
    } else {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    DecodedImage result;
    result.bitsPerPixel = h.base() == Mapped ? h.bits : h.bits == 15 ? 16 : h.bits;
    result.image = std::move(image);
    return result;
}

} // namespace simplereaders
