#include "JpegCodec.h"

#include "EmbeddedProfile.h"
#include "ImageResult.h"
#include "InkColours.h"
#include "JpegBandEncoder.h"
#include "JpegCompress.h"
#include "JpegDecompress.h"
#include "PixelMemory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

namespace jpegcodec {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// The colour profile the JPEG carries for its pixels; empty when none.
QByteArray profileOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) ? embeddedprofile::of(buffer) : QByteArray();
}

// Bits per pixel the file stores for its colour space.
int bitsOfColours(jpegdecompress::StoredColours colours) {
    using jpegdecompress::StoredColours;
    if (colours == StoredColours::Grey)
        return 8;
    return colours == StoredColours::Inks ? 32 : 24;
}

// The library refuses lossless, hierarchical and 12-bit JPEGs with an "Unsupported JPEG ..."
// message: such a file is whole, only of a kind this decoder does not read, and calling it
// damaged would have a photographer throw away a good photo. The library's own words name its
// workings, not the photo's: they are not passed on.
QString failureText(const char* damaged, const QString& said) {
    if (said.startsWith(QLatin1String("Unsupported JPEG"), Qt::CaseInsensitive))
        return tr("The file is a kind of JPEG this program cannot read: lossless, hierarchical "
                  "or of more than 8 bits a sample.");
    return tr(damaged);
}

} // namespace

bool looksLikeJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8 &&
           std::uint8_t(bytes[2]) == 0xFF;
}

int bitsPerPixel(const QByteArray& bytes) {
    const jpegdecompress::Header header = jpegdecompress::readHeader(bytes);
    return header.ok ? bitsOfColours(header.colours) : 0;
}

bool isDamageWarning(const char* message) {
    const QString text = QString::fromUtf8(message ? message : "");
    return text.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("bad huffman"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("must resync"), Qt::CaseInsensitive);
}

DecodedImage decode(const QByteArray& bytes, DamagedTail damagedTail) {
    const jpegdecompress::Header header = jpegdecompress::readHeader(bytes);
    if (!header.ok)
        return DecodedImage::failure(failureText(
            QT_TRANSLATE_NOOP("ImageBox", "The image is damaged: its JPEG header cannot be read."),
            QString::fromUtf8(header.message)));
    const int width = header.width, height = header.height;
    if (width <= 0 || height <= 0)
        return DecodedImage::failure(tr("The JPEG file ends before it gives its image size."));
    const QString tooLarge = imageops::checkImageSize(width, height);
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, width > 0 && height > 0);

    DecodedImage result;
    result.bitsPerPixel = bitsOfColours(header.colours);
    QImage image = imageops::allocateImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(
            tr("There is not enough memory for a %1 x %2 image.").arg(width).arg(height));

    using jpegdecompress::Outcome;
    Outcome outcome;
    jpegdecompress::Output output;
    output.width = width;
    output.height = height;
    if (header.colours == jpegdecompress::StoredColours::Inks) {
        std::vector<std::uint8_t> cmyk(std::size_t(width) * height * 4);
        output.pixels = cmyk.data();
        output.bytesPerLine = std::size_t(width) * 4;
        output.layout = jpegdecompress::Layout::Cmyk;
        outcome = jpegdecompress::decompress(bytes, output);
        if (outcome.status != Outcome::Status::Failed)
            inkcolours::toRgb(cmyk.data(), profileOf(bytes), image);
    } else {
        output.pixels = image.bits();
        output.bytesPerLine = std::size_t(image.bytesPerLine());
        outcome = jpegdecompress::decompress(bytes, output);
    }
    const QString said = QString::fromUtf8(outcome.message);
    if (outcome.status == Outcome::Status::Failed)
        return DecodedImage::failure(
            failureText(QT_TRANSLATE_NOOP("ImageBox", "The image is damaged: its coded picture "
                                                      "data cannot be decoded."),
                        said));
    if (outcome.status == Outcome::Status::Warned && damagedTail == DamagedTail::Refuse &&
        isDamageWarning(outcome.message.constData()))
        return DecodedImage::failure(tr("The image is damaged: its data ends early."));
    result.image = std::move(image);
    return result;
}

QByteArray encode(const QImage& source, const EncodeOptions& options, QString* error) {
    if (const QString refused = sizeRefusal(source.size()); !refused.isEmpty()) {
        *error = refused;
        return {};
    }
    const QImage image = encoderInput(source, options.grey);
    jpegcompress::Input input;
    if (options.grey)
        input.layout = jpegcompress::Layout::Grey8;
    input.pixels = image.constBits();
    input.bytesPerLine = std::size_t(image.bytesPerLine());
    input.width = image.width();
    input.height = image.height();
    QString said;
    QByteArray bytes = jpegcompress::compress(input, {options.quality, options.progressive}, &said);
    if (bytes.isEmpty())
        *error = tr("The JPEG encoder failed: %1").arg(said);
    return bytes;
}

} // namespace jpegcodec
