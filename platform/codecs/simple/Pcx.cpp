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

constexpr int kHeader = 128;
constexpr int kManufacturer = 0x0A;
constexpr int kHeaderPalette = 16; // sixteen RGB entries in the header
constexpr int kPlanes = 65;
constexpr int kBytesPerLine = 66;
constexpr int kEndPalette = 769; // a marker byte and 256 RGB entries at the end of the file
constexpr uchar kEndPaletteMarker = 0x0C;
constexpr quint32 kDcxMagic = 0x3ADE68B1;

struct Header {
    int bits = 0;
    int planes = 0;
    bool coded = false;
    qint64 width = 0;
    qint64 height = 0;
    qint64 bytesPerLine = 0;

    qint64 scanline() const { return bytesPerLine * planes; }
    // Eight bits in one plane: the colours stand in 256 entries at the file's end.
    bool endPalette() const { return bits == 8 && planes == 1; }
};

Header headerOf(QByteArrayView head) {
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    Header h;
    h.bits = file[3];
    h.planes = file[kPlanes];
    h.coded = file[2] == 1;
    h.width =
        qint64(qFromLittleEndian<quint16>(file + 8)) - qFromLittleEndian<quint16>(file + 4) + 1;
    h.height =
        qint64(qFromLittleEndian<quint16>(file + 10)) - qFromLittleEndian<quint16>(file + 6) + 1;
    h.bytesPerLine = qFromLittleEndian<quint16>(file + kBytesPerLine);
    return h;
}

// The kinds that are read: 1, 2, 4 or 8 bits in one plane, 1 bit in 2, 3 or 4 planes (each
// plane one bit of the pixel's index, the first the lowest), 8 bits in 3 or 4 planes (red, green,
// blue and alpha).
bool knownKind(const Header& h) {
    if (h.planes == 1)
        return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8;
    return (h.bits == 1 && h.planes >= 2 && h.planes <= 4) ||
           (h.bits == 8 && (h.planes == 3 || h.planes == 4));
}

} // namespace

bool takesPcx(QByteArrayView head) {
    if (head.size() < 4)
        return false;
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    const int version = file[1];
    return file[0] == kManufacturer && (version <= 5 && version != 1) && file[2] <= 1 &&
           (file[3] == 1 || file[3] == 2 || file[3] == 4 || file[3] == 8);
}

std::optional<qint64> pcxScanlinesBound(QByteArrayView head, qint64 fileSize) {
    if (!takesPcx(head) || head.size() < kHeader)
        return std::nullopt;
    const Header h = headerOf(head);
    qint64 data = fileSize - kHeader - (h.endPalette() ? kEndPalette : 0);
    data = std::max<qint64>(0, data);
    // A run is two bytes for at most 63.
    const qint64 bytes = h.coded ? data / 2 * 63 + data % 2 : data;
    return h.scanline() == 0 ? 0 : bytes / h.scanline();
}

// The colours of the 1, 2 and 4-bit kinds are the header's sixteen; those of 8 bits in one plane
// the 256 at the end of the file, grey where a file has none. Rows are run-length coded (a byte
// with its two top bits set counts the byte after it) or stored as they are.
std::optional<DecodedImage> decodePcx(const QByteArray& bytes) {
    if (!takesPcx(bytes))
        return std::nullopt;
    const QString endsEarly = imageclaim::endsEarly();
    if (bytes.size() < kHeader)
        return DecodedImage::failure(endsEarly);
    const Header h = headerOf(bytes);
    if (!knownKind(h))
        return DecodedImage::failure(
            tr("The image cannot be read: it is a PCX picture of %1 bits in %2 planes, a kind "
               "this program does not read.")
                .arg(h.bits)
                .arg(h.planes));
    if (const QString tooLarge = imageops::checkImageSize(h.width, h.height); !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, h.width > 0 && h.height > 0);
    if (h.bytesPerLine * 8 < h.width * h.bits) // every plane holds its bits of every pixel
        return DecodedImage::failure(
            damaged(tr("its rows are said to be shorter than its width.")));
    // Weighed before the picture is taken: the file must be able to hold every row.
    if (h.height > *pcxScanlinesBound(bytes, bytes.size()))
        return DecodedImage::failure(endsEarly);

    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    qint64 size = bytes.size();
    QRgb palette[256];
    for (int i = 0; i < 16; ++i) {
        const uchar* entry = file + kHeaderPalette + 3 * i;
        palette[i] = qRgb(entry[0], entry[1], entry[2]);
    }
    // A black-and-white picture whose header gives two equal colours is black on white.
    if (h.bits == 1 && h.planes == 1 && palette[0] == palette[1]) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    }
    if (h.endPalette()) {
        const qint64 start = size - kEndPalette;
        const bool present = start >= kHeader && file[start] == kEndPaletteMarker;
        for (int i = 0; i < 256; ++i) {
            const uchar* entry = file + start + 1 + 3 * i;
            palette[i] = present ? qRgb(entry[0], entry[1], entry[2]) : qRgb(i, i, i);
        }
        if (present)
            size = start;
    }
    const bool alpha = h.bits == 8 && h.planes == 4;
    QImage image = sharedmemory::allocatePicture(
        int(h.width), int(h.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));

    std::vector<uchar> row(std::size_t(h.scanline()), 0);
    qint64 at = kHeader;
    uchar runValue = 0;
    qint64 runLeft = 0; // a run may go on into the next row
    bool someNotOpaque = false;
    for (int y = 0; y < h.height; ++y) {
        for (qint64 i = 0; i < h.scanline(); ++i) {
            if (runLeft == 0 && at >= size)
                return DecodedImage::failure(endsEarly);
            if (!h.coded) {
                row[std::size_t(i)] = file[at++];
                continue;
            }
            if (runLeft == 0) {
                const uchar b = file[at++];
                if ((b & 0xC0) == 0xC0) {
                    if (at >= size)
                        return DecodedImage::failure(endsEarly);
                    runLeft = b & 0x3F;
                    runValue = file[at++];
                } else {
                    runLeft = 1;
                    runValue = b;
                }
                if (runLeft == 0) {
                    --i; // an empty run
                    continue;
                }
            }
            row[std::size_t(i)] = runValue;
            --runLeft;
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::size_t plane = std::size_t(h.bytesPerLine);
        for (qint64 x = 0; x < h.width; ++x) {
            const std::size_t at8 = std::size_t(x);
            if (h.bits == 8 && h.planes >= 3) {
                const int a = alpha ? row[3 * plane + at8] : 255;
                someNotOpaque = someNotOpaque || a != 255;
                line[x] = qRgba(row[at8], row[plane + at8], row[2 * plane + at8], a);
                continue;
            }
            int index = 0;
            if (h.planes == 1) {
                const qint64 bit = x * h.bits;
                index = (row[std::size_t(bit / 8)] >> (8 - h.bits - bit % 8)) & ((1 << h.bits) - 1);
            } else {
                for (int p = 0; p < h.planes; ++p)
                    index |= ((row[std::size_t(p) * plane + std::size_t(x / 8)] >> (7 - x % 8)) & 1)
                             << p;
            }
            line[x] = palette[index];
        }
    }
    if (alpha) {
        if (someNotOpaque)
            alphainplace::premultiply(image);
        else
            image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    DecodedImage result;
    result.bitsPerPixel = h.bits * h.planes;
    result.image = std::move(image);
    return result;
}

bool takesDcx(QByteArrayView head) {
    return head.size() >= 4 && qFromLittleEndian<quint32>(head.data()) == kDcxMagic;
}

std::optional<qint64> dcxFirstPage(QByteArrayView head, qint64 fileSize) {
    if (!takesDcx(head) || head.size() < 8)
        return std::nullopt;
    const qint64 first = qFromLittleEndian<quint32>(head.data() + 4);
    return first >= 8 && first < fileSize ? std::optional(first) : std::nullopt;
}

// A multi-page PCX file: a table of where its pages begin, each a PCX picture. Its first page is
// its picture.
std::optional<DecodedImage> decodeDcx(const QByteArray& bytes) {
    if (!takesDcx(bytes))
        return std::nullopt;
    const std::optional<qint64> first = dcxFirstPage(bytes, bytes.size());
    const QByteArray page = first ? bytes.mid(*first) : QByteArray();
    if (!takesPcx(page))
        return DecodedImage::failure(damaged(tr("its first page is not where its table says.")));
    return decodePcx(page);
}

} // namespace simplereaders
