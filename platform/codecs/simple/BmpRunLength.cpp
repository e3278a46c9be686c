#include "BmpRunLength.h"

#include "ImageClaim.h"
#include "ImageResult.h"
#include "SharedMemory.h"

#include <QCoreApplication>
#include <QtEndian>
#include <vector>

namespace bmprunlength {

namespace {

constexpr qint64 kFileHeader = 14;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

QString damaged(const char* what) {
    return tr("The image is damaged: %1").arg(tr(what));
}

// Lays the codes of a run-length coded picture into its rows, bottom row first. The picture is
// already filled with the palette's first colour, which the pixels the codes skip keep.
class Painter {
  public:
    Painter(QImage& image, const std::vector<QRgb>& palette, bool fourBits)
        : m_image(image), m_palette(palette), m_fourBits(fourBits),
          m_storedWidth(fourBits ? (qint64(image.width()) + 7) / 8 * 8
                                 : (qint64(image.width()) + 3) / 4 * 4) {}

    // Why the codes cannot be read; empty when they were.
    QString paint(const uchar* data, qint64 size) {
        qint64 at = 0;
        const auto take = [&](qint64 count) -> const uchar* {
            if (size - at < count)
                return nullptr;
            at += count;
            return data + at - count;
        };
        for (;;) {
            const uchar* pair = take(2);
            if (!pair) {
                // Some writers end with the last row's end instead of the picture's.
                if (m_y >= m_image.height())
                    return {};
                return damaged("its data ends early.");
            }
            if (pair[0] > 0) {
                const int count = pair[0];
                if (!fits(count))
                    return damaged("a run reaches past the end of its row.");
                for (int i = 0; i < count; ++i)
                    put(m_fourBits ? (i % 2 == 0 ? pair[1] >> 4 : pair[1] & 0x0F) : pair[1]);
                continue;
            }
            switch (pair[1]) {
            case 0: // end of the row
                m_x = 0;
                ++m_y;
                break;
            case 1: // end of the picture
                return {};
            case 2: { // a jump right and up
                const uchar* delta = take(2);
                if (!delta)
                    return damaged("its data ends early.");
                m_x = std::min<qint64>(m_x, m_image.width()) + delta[0];
                m_y += delta[1];
                if (m_x > m_image.width() || m_y > m_image.height() ||
                    (m_y == m_image.height() && m_x > 0))
                    return damaged("a jump leaves the picture.");
                break;
            }
            default: { // pixels as they are, padded to a whole number of 16-bit words
                const int count = pair[1];
                const qint64 bytes = m_fourBits ? (count + 1) / 2 : count;
                const uchar* pixels = take((bytes + 1) / 2 * 2);
                if (!pixels)
                    return damaged("its data ends early.");
                if (!fits(count))
                    return damaged("a run reaches past the end of its row.");
                for (int i = 0; i < count; ++i)
                    put(m_fourBits ? (i % 2 == 0 ? pixels[i / 2] >> 4 : pixels[i / 2] & 0x0F)
                                   : pixels[i]);
                break;
            }
            }
        }
    }

  private:
    // Some writers code each row to its stored width, padding included, as the uncoded rows lie;
    // runs into that padding are read and left out, runs past it are damage.
    bool fits(int count) const { return m_y < m_image.height() && count <= m_storedWidth - m_x; }

    void put(int index) {
        if (m_x < m_image.width()) {
            const int row = m_image.height() - 1 - m_y;
            reinterpret_cast<QRgb*>(m_image.scanLine(row))[m_x] =
                index < int(m_palette.size()) ? m_palette[std::size_t(index)] : qRgb(0, 0, 0);
        }
        ++m_x;
    }

    QImage& m_image;
    const std::vector<QRgb>& m_palette;
    bool m_fourBits;
    qint64 m_storedWidth; // pixels a stored row holds, padding included
    qint64 m_x = 0;
    int m_y = 0; // rows from the bottom
};

} // namespace

bool takes(QByteArrayView head) {
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    if (head.size() < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
        return false;
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return false;
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    return compression == kRle8 || compression == kRle4;
}

std::optional<DecodedImage> decode(const QByteArray& bytes) {
    if (!takes(bytes))
        return std::nullopt;
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    const quint16 bits = qFromLittleEndian<quint16>(file + 28);
    if ((compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4))
        return DecodedImage::failure(
            tr("The image is damaged: its run-length codes are for %1 bits a pixel, its pixels "
               "have %2.")
                .arg(compression == kRle8 ? 8 : 4)
                .arg(bits));
    if (size < kFileHeader + qint64(headerSize))
        return DecodedImage::failure(damaged("its data ends early."));
    const qint32 width = qint32(qFromLittleEndian<quint32>(file + 18));
    const qint32 height = qint32(qFromLittleEndian<quint32>(file + 22));
    if (qFromLittleEndian<quint16>(file + 26) != 1)
        return DecodedImage::failure(damaged("its header is not one of a BMP picture."));
    if (height < 0)
        return DecodedImage::failure(
            damaged("its run-length coded rows are said to be stored top-down."));
    if (width <= 0 || height == 0)
        return DecodedImage::failure(damaged("its header is not one of a BMP picture."));
    if (const QString tooLarge = imageops::checkImageSize(width, height); !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);

    // The palette lies between the headers and the pixels; entries past those the pixels can
    // name are not read.
    const qint64 paletteAt = kFileHeader + headerSize;
    const qint64 pixelsAt = qFromLittleEndian<quint32>(file + 10);
    if (pixelsAt < paletteAt || pixelsAt > size)
        return DecodedImage::failure(damaged("its pixels are said to lie outside the file."));
    const quint32 used = qFromLittleEndian<quint32>(file + 46);
    const qint64 entries =
        std::min<qint64>({used == 0 ? (1 << bits) : used, 1 << bits, (pixelsAt - paletteAt) / 4});
    std::vector<QRgb> palette;
    for (qint64 i = 0; i < entries; ++i) {
        const uchar* entry = file + paletteAt + 4 * i;
        palette.push_back(qRgb(entry[2], entry[1], entry[0]));
    }

    // Weighed before the picture is taken, as the weighing of its claim weighs it: a run stands
    // for at most 255 pixels in two bytes.
    constexpr qint64 kPixelsPerByte = 1024;
    if (qint64(width) * height > size * kPixelsPerByte)
        return DecodedImage::failure(imageclaim::cannotHold(size, width, height));
    QImage image = sharedmemory::allocatePicture(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));
    image.fill(palette.empty() ? qRgb(0, 0, 0) : palette.front());
    Painter painter(image, palette, compression == kRle4);
    if (QString why = painter.paint(file + pixelsAt, size - pixelsAt); !why.isEmpty())
        return DecodedImage::failure(why);
    DecodedImage result;
    result.bitsPerPixel = bits;
    result.image = std::move(image);
    return result;
}

} // namespace bmprunlength
