#include "ImageReaders.h"

#include "DecoderHelper.h"
#include "FreeImageCodec.h"
#include "ImageClaim.h"
#include "JpegCodec.h"
#include "TiffCodec.h"

#include <QFileInfo>
#include <atomic>

namespace imagereaders {

namespace {

std::atomic<HelperDecoder> g_helperDecoder{nullptr};

DecodedImage fromReply(const decoderhelper::Reply& reply) {
    if (reply.image.isNull())
        return DecodedImage::failure(reply.text, reply.flag && !reply.helperFailed);
    DecodedImage result;
    result.image = reply.image;
    result.bitsPerPixel = reply.number;
    return result;
}

} // namespace

const readertable::FormatRow* rowOf(const QByteArray& bytes, const QString& fileName) {
    return readertable::rowOf(
        QByteArrayView(bytes).first(std::min(bytes.size(), readertable::kHeadBytes)),
        QFileInfo(fileName).suffix());
}

DecodedImage read(const QByteArray& bytes, const QString& fileName, int page) {
    const QString extension = QFileInfo(fileName).suffix();
    if (const imageclaim::Refusal refused = imageclaim::refusal(bytes, extension);
        refused.refused())
        return DecodedImage::failure(refused.why, refused.tooLarge);
    const readertable::FormatRow* row = rowOf(bytes, fileName);
    switch (row ? row->decoder : readertable::Decoder::None) {
    case readertable::Decoder::None:
        return DecodedImage::failure(imageclaim::notAPicture());
    case readertable::Decoder::Jpeg:
        return jpegcodec::decode(bytes);
    case readertable::Decoder::TiffPages:
        return tiffcodec::decodePage(bytes, page);
    case readertable::Decoder::Helper:
    case readertable::Decoder::DevIL:
    case readertable::Decoder::Jpeg2000:
    case readertable::Decoder::Metafile:
        break;
    }
    return readByHelper(bytes, fileName);
}

DecodedImage readByHelper(const QByteArray& bytes, const QString& fileName) {
    return fromReply(decoderhelper::run(
        decoderhelper::Job::ReadBytes, decoderhelper::pack(QFileInfo(fileName).fileName()), bytes));
}

void installHelperDecoder(HelperDecoder decoder) {
    g_helperDecoder = decoder;
}

DecodedImage readInHelper(const QByteArray& bytes, const QString& fileName) {
    const readertable::FormatRow* row = rowOf(bytes, fileName);
    if (!row || !row->read())
        return freeimagecodec::decodeInProcess(bytes, fileName); // tells why
    if (const HelperDecoder decoder = g_helperDecoder;
        decoder && row->decoder != readertable::Decoder::Helper)
        return decoder(*row, bytes, fileName);
    return freeimagecodec::decodeInProcess(bytes, fileName);
}

} // namespace imagereaders
