// Loading files into the image box.
#include "FreeImageCodec.h"
#include "ImageBox.h"
#include "ImageMetadata.h"
#include "JpegCodec.h"
#include "TiffCodec.h"

#include <QFile>

namespace {

// Larger files are refused before they are read into memory.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

enum class ReadStatus { Ok, Missing, TooLarge };

ReadStatus readWhole(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadStatus::Missing;
    if (file.size() > kMaxFileBytes)
        return ReadStatus::TooLarge;
    *bytes = file.readAll();
    return ReadStatus::Ok;
}

} // namespace

bool ImageBox::LoadFile(const QString& path) {
    m_image = QImage();
    m_meta->clear();
    m_bitsPerPixel = 0;
    m_loadFailed = true;

    QByteArray bytes;
    const ReadStatus status = readWhole(path, &bytes);
    DecodedImage decoded;
    if (status == ReadStatus::Missing) {
        decoded = DecodedImage::failure(tr("The file %1 cannot be opened.").arg(path));
    } else if (status == ReadStatus::TooLarge) {
        decoded = DecodedImage::failure(tr("The file %1 is too large to load.").arg(path), true);
    } else if (jpegcodec::looksLikeJpeg(bytes)) {
        decoded = jpegcodec::decode(bytes);
    } else if (tiffcodec::looksLikeTiff(bytes)) {
        decoded = tiffcodec::decodePage(bytes, std::max(1, PageIndex));
    } else {
        decoded = freeimagecodec::decode(bytes, path);
    }
    if (!decoded.ok()) {
        Q_EMIT changed();
        const ImageBoxErrorCode code = status == ReadStatus::Missing
                                           ? ImageBoxErrorCode::FileNotFound
                                       : decoded.tooLarge ? ImageBoxErrorCode::ImageTooLarge
                                                          : ImageBoxErrorCode::DecodeFailed;
        return fail(code, status == ReadStatus::Missing ? decoded.error
                                                        : tr("%1: %2").arg(path, decoded.error));
    }
    m_image = std::move(decoded.image);
    m_bitsPerPixel = decoded.bitsPerPixel;
    imagemetadata::read(bytes, *m_meta);
    m_loadFailed = false;
    clearError();
    Q_EMIT changed();
    return true;
}

int ImageBox::PageCount(const QString& path) {
    QByteArray bytes;
    if (readWhole(path, &bytes) != ReadStatus::Ok || bytes.isEmpty()) {
        fail(ImageBoxErrorCode::FileNotFound, tr("The file %1 cannot be opened.").arg(path));
        return 0;
    }
    clearError();
    if (tiffcodec::looksLikeTiff(bytes))
        return tiffcodec::pageCount(bytes);
    return 1;
}
