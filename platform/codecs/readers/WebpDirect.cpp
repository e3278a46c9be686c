#include "WebpDirect.h"

#include "AlphaInPlace.h"
#include "ImageClaim.h"
#include "ImageResult.h"
#include "SharedMemory.h"

#include <QCoreApplication>
#include <QtEndian>
#include <webp/decode.h>

namespace webpdirect {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

QString damaged(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return tr("The image is damaged: its data ends early.");
    case VP8_STATUS_OUT_OF_MEMORY:
        return tr("There is not enough memory to read the image.");
    default:
        return tr("The image is damaged: its data is corrupt.");
    }
}

// Frees what libwebp kept for the output, which lies in our picture: nothing but its own state.
struct Decoder {
    WebPDecoderConfig config{};
    ~Decoder() { WebPFreeDecBuffer(&config.output); }
};

// True when no pixel of the Format_ARGB32 picture is covered less than fully.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

bool takes(QByteArrayView head) {
    if (head.size() < 12 || !head.startsWith("RIFF") || head.sliced(8, 4) != "WEBP")
        return false;
    // The extended header's flags: 0x02 marks an animation.
    constexpr char kAnimation = 0x02;
    return head.size() < 21 || head.sliced(12, 4) != "VP8X" || (head[20] & kAnimation) == 0;
}

std::optional<DecodedImage> decode(const QByteArray& bytes, Alpha form) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "pixels are laid in QImage's little-endian order");
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WEBP")
        return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = std::size_t(bytes.size());
    Decoder decoder;
    if (!WebPInitDecoderConfig(&decoder.config))
        return std::nullopt;
    // The header alone: its sides are weighed before any picture is made.
    const VP8StatusCode header = WebPGetFeatures(data, size, &decoder.config.input);
    if (header != VP8_STATUS_OK)
        return DecodedImage::failure(damaged(header));
    const WebPBitstreamFeatures& features = decoder.config.input;
    if (features.has_animation)
        return std::nullopt;
    const QString tooLarge = imageops::checkImageSize(features.width, features.height);
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);
    // The decoder refuses a file shorter than its RIFF header says before it reads a pixel: it is
    // refused here before the picture's memory is taken.
    constexpr std::size_t kChunkHeader = 8;
    if (qFromLittleEndian<quint32>(data + 4) > size - kChunkHeader)
        return DecodedImage::failure(damaged(VP8_STATUS_NOT_ENOUGH_DATA));
    // A lossy picture claiming more than its bytes can code is refused before its memory is
    // taken. A lossless one may code a flat picture of any size in a few bytes: when it claims
    // more pixels than a picture with any detail packs into its bytes, its memory is taken as the
    // decoder writes it, so that a claim its data cannot fill costs only the rows written before
    // the decoder stopped. Any other picture's memory is taken at once, which costs less.
    if (const imageclaim::Refusal refused = imageclaim::refusal(bytes); refused.refused())
        return DecodedImage::failure(refused.why, refused.tooLarge);
    constexpr int kLossy = 1;
    constexpr qint64 kDetailedPixelsPerByte = 64;
    const bool nearlyFlat = features.format != kLossy && qint64(features.width) * features.height >
                                                             qint64(size) * kDetailedPixelsPerByte;
    const sharedmemory::Commit commit =
        nearlyFlat ? sharedmemory::Commit::AsWritten : sharedmemory::Commit::AtOnce;
    const bool alpha = features.has_alpha != 0;
    // Blue, green, red, alpha (255 without alpha): QImage's 32-bit order on a little-endian
    // machine, as the general decoder reads them before it premultiplies.
    QImage image =
        sharedmemory::allocatePicture(features.width, features.height,
                                      alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, commit);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to read the image."));
    WebPDecBuffer& output = decoder.config.output;
    output.colorspace = MODE_BGRA;
    output.is_external_memory = 1;
    output.u.RGBA.rgba = image.bits();
    output.u.RGBA.stride = int(image.bytesPerLine());
    output.u.RGBA.size = std::size_t(image.sizeInBytes());
    decoder.config.options.use_threads = 1;
    const VP8StatusCode status = WebPDecode(data, size, &decoder.config);
    if (status != VP8_STATUS_OK)
        return DecodedImage::failure(damaged(status));
    // The library's reading tells a picture with alpha by its pixels, not by the file's flag.
    if (alpha && opaque(image))
        image.reinterpretAsFormat(QImage::Format_RGB32);
    else if (alpha && form == Alpha::Premultiplied)
        alphainplace::premultiply(image);
    DecodedImage result;
    result.bitsPerPixel = alpha ? 32 : 24;
    result.image = std::move(image);
    return result;
}

} // namespace webpdirect
