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

constexpr int kHeader = 128;
constexpr int kManufacturer = 0x0A;
constexpr int kHeaderPalette = 16; // sixteen RGB entries in the header
constexpr int kPlanes = 65;
constexpr int kBytesPerLine = 66;

} // namespace

// The kinds the general decoder refuses: 2 or 4 bits a pixel in one plane, 1 bit in 3 or 4
// planes (each plane one bit of the pixel's index, the first the lowest).
bool takesPcx(QByteArrayView head) {
    if (head.size() < kHeader)
        return false;
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    const int bits = file[3];
    const int planes = file[kPlanes];
    const bool packed = planes == 1 && (bits == 2 || bits == 4);
    const bool planar = bits == 1 && (planes == 3 || planes == 4);
    return file[0] == kManufacturer && (packed || planar);
}

// The colours are the header's sixteen. Rows are run-length coded (a byte with its two top bits
// set counts the byte after it) or stored as they are.
std::optional<DecodedImage> decodePcx(const QByteArray& bytes) {
    if (!takesPcx(bytes))
        return std::nullopt;
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const int bits = file[3];
    const int planes = file[kPlanes];
    const bool packed = planes == 1 && (bits == 2 || bits == 4);
    const bool coded = file[2] == 1;
    const qint64 width =
        qint64(qFromLittleEndian<quint16>(file + 8)) - qFromLittleEndian<quint16>(file + 4) + 1;
    const qint64 height =
        qint64(qFromLittleEndian<quint16>(file + 10)) - qFromLittleEndian<quint16>(file + 6) + 1;
    const qint64 bytesPerLine = qFromLittleEndian<quint16>(file + kBytesPerLine);
    if (const QString tooLarge = imageops::checkImageSize(width, height); !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, width > 0 && height > 0);
    if (bytesPerLine * 8 < width * bits)
        return DecodedImage::failure(
            tr("The image is damaged: its rows are said to be shorter than its width."));
    QRgb palette[16];
    for (int i = 0; i < 16; ++i) {
        const uchar* entry = file + kHeaderPalette + 3 * i;
        palette[i] = qRgb(entry[0], entry[1], entry[2]);
    }
    QImage image = sharedmemory::allocatePicture(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));

    const qint64 scanline = bytesPerLine * planes;
    std::vector<uchar> row(std::size_t(scanline), 0);
    qint64 at = kHeader;
    const qint64 size = bytes.size();
    uchar runValue = 0;
    qint64 runLeft = 0; // a run may go on into the next row
    for (int y = 0; y < height; ++y) {
        for (qint64 i = 0; i < scanline; ++i) {
            if (runLeft == 0 && at >= size)
                return DecodedImage::failure(tr("The image is damaged: its data ends early."));
            if (!coded) {
                row[std::size_t(i)] = file[at++];
                continue;
            }
            if (runLeft == 0) {
                const uchar b = file[at++];
                if ((b & 0xC0) == 0xC0) {
                    if (at >= size)
                        return DecodedImage::failure(
                            tr("The image is damaged: its data ends early."));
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
        for (qint64 x = 0; x < width; ++x) {
            int index = 0;
            if (packed) {
                const qint64 bit = x * bits;
                index = (row[std::size_t(bit / 8)] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            } else {
                for (int p = 0; p < planes; ++p)
                    index |= ((row[std::size_t(p * bytesPerLine + x / 8)] >> (7 - x % 8)) & 1) << p;
            }
            line[x] = palette[index];
        }
    }
    DecodedImage result;
    result.bitsPerPixel = bits * planes;
    result.image = std::move(image);
    return result;
}

} // namespace simplereaders
