#include "JpegScaledDecode.h"

#include "PixelMemory.h"

#include <memory>
#include <turbojpeg.h>

namespace jpegscale {

namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

struct Header {
    int width = 0;
    int height = 0;
    int colorspace = 0;
};

std::optional<Header> readHeader(tjhandle handle, const QByteArray& jpeg) {
    Header header;
    int subsampling = 0;
    if (jpeg.isEmpty() ||
        tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &header.width, &header.height,
                            &subsampling, &header.colorspace) != 0)
        return std::nullopt;
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

} // namespace

std::optional<QSize> imageSize(const QByteArray& jpeg) {
    Handle handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const auto header = readHeader(handle.get(), jpeg);
    if (!header)
        return std::nullopt;
    return QSize(header->width, header->height);
}

QSize coveringScaledSize(QSize source, QSize target) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    QSize best = source;
    for (int i = 0; i < count; ++i) {
        if (factors[i].num > factors[i].denom)
            continue; // enlarging is the final scaling's job
        const QSize scaled(TJSCALED(source.width(), factors[i]),
                           TJSCALED(source.height(), factors[i]));
        if (scaled.width() >= target.width() && scaled.height() >= target.height() &&
            qint64(scaled.width()) * scaled.height() < qint64(best.width()) * best.height())
            best = scaled;
    }
    return best;
}

QImage decodeCovering(const QByteArray& jpeg, QSize target, qint64 maxPixels,
                      DamagedTail damagedTail) {
    Handle handle(tjInitDecompress());
    if (!handle)
        return {};
    const auto header = readHeader(handle.get(), jpeg);
    // CMYK and YCCK images need a conversion the fast path leaves to the general reader.
    if (!header || header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK)
        return {};

    const QSize scaled = coveringScaledSize(QSize(header->width, header->height), target);
    if (qint64(scaled.width()) * scaled.height() > maxPixels)
        return {};
    QImage image = imageops::allocateImage(scaled.width(), scaled.height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // BGRA in memory is Format_RGB32 on a little-endian machine; the decoder sets alpha to 255.
    constexpr int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRA : TJPF_ARGB;
    if (tjDecompress2(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), image.bits(), scaled.width(),
                      static_cast<int>(image.bytesPerLine()), scaled.height(), pixelFormat,
                      TJFLAG_LIMITSCANS) != 0) {
        // A warning (a slightly damaged tail) still leaves a picture to look at, as other readers
        // show such files; an outright error does not, and neither does missing data where the
        // caller is about to save the picture.
        if (tjGetErrorCode(handle.get()) != TJERR_WARNING)
            return {};
        if (damagedTail == DamagedTail::Refuse &&
            jpegcodec::isDamageWarning(tjGetErrorStr2(handle.get())))
            return {};
    }
    return image;
}

} // namespace jpegscale
