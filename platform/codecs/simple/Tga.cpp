#include "AlphaInPlace.h"
#include "ImageResult.h"
#include "SharedMemory.h"
#include "SimpleReaders.h"

#include <QCoreApplication>
#include <QtEndian>

namespace simplereaders {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

constexpr int kHeader = 18;
constexpr int kGreyRaw = 3;
constexpr int kGreyRunLength = 11;
constexpr int kTopOrigin = 0x20;
constexpr int kRightOrigin = 0x10;

} // namespace

bool takesTga(QByteArrayView head) {
    if (head.size() < kHeader)
        return false;
    const auto* file = reinterpret_cast<const uchar*>(head.data());
    const int colourMapType = file[1];
    const int type = file[2];
    const int depth = file[16];
    return (type == kGreyRaw || type == kGreyRunLength) && depth == 16 && colourMapType == 0;
}

// Grey with alpha: two bytes a pixel, the grey first; run-length packets are a count byte (its
// top bit set: one pixel repeated) followed by one pixel or by that many.
std::optional<DecodedImage> decodeTga(const QByteArray& bytes) {
    if (!takesTga(bytes))
        return std::nullopt;
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    const int idLength = file[0];
    const int type = file[2];
    const int descriptor = file[17];
    const int width = qFromLittleEndian<quint16>(file + 12);
    const int height = qFromLittleEndian<quint16>(file + 14);
    if (const QString tooLarge = imageops::checkImageSize(width, height); !tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, width > 0 && height > 0);
    QImage image = sharedmemory::allocatePicture(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to decode the image."));

    const qint64 pixels = qint64(width) * height;
    qint64 at = kHeader + idLength;
    const qint64 size = bytes.size();
    const bool top = (descriptor & kTopOrigin) != 0;
    const bool right = (descriptor & kRightOrigin) != 0;
    // The second byte is the alpha where the header gives the pixel alpha bits.
    const bool alpha = (descriptor & 0x0F) != 0;
    bool someNotOpaque = false;
    const auto put = [&](qint64 index, const uchar* pixel) {
        const int stored = int(index / width);
        const int column = int(index % width);
        const int y = top ? stored : height - 1 - stored;
        const int x = right ? width - 1 - column : column;
        const int a = alpha ? pixel[1] : 0xFF;
        someNotOpaque = someNotOpaque || a != 0xFF;
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(pixel[0], pixel[0], pixel[0], a);
    };
    const QString endsEarly = tr("The image is damaged: its data ends early.");
    qint64 index = 0;
    while (index < pixels) {
        if (type == kGreyRaw) {
            if (size - at < 2 * (pixels - index))
                return DecodedImage::failure(endsEarly);
            for (; index < pixels; ++index, at += 2)
                put(index, file + at);
            break;
        }
        if (at >= size)
            return DecodedImage::failure(endsEarly);
        const int packet = file[at++];
        const qint64 count = std::min<qint64>((packet & 0x7F) + 1, pixels - index);
        if (packet & 0x80) {
            if (size - at < 2)
                return DecodedImage::failure(endsEarly);
            for (qint64 i = 0; i < count; ++i)
                put(index++, file + at);
            at += 2;
        } else {
            if (size - at < 2 * count)
                return DecodedImage::failure(endsEarly);
            for (qint64 i = 0; i < count; ++i, at += 2)
                put(index++, file + at);
        }
    }
    if (someNotOpaque) {
        alphainplace::premultiply(image);
    } else {
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    DecodedImage result;
    result.bitsPerPixel = 16;
    result.image = std::move(image);
    return result;
}

} // namespace simplereaders
