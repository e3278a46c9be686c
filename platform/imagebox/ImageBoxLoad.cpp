// Loading files into the image box.
#include "ImageBox.h"
#include "ImageOrientation.h"
#include "ImageReaders.h"
#include "ImageResult.h"
#include "JpegCodec.h"
#include "RegularFile.h"
#include "TiffCodec.h"
#include "metadata/ImageMetadata.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Larger files are refused before they are read into memory.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

enum class ReadStatus { Ok, Missing, TooLarge };

// Only regular files are read: a FIFO would block and a device link would never end. Why a file
// cannot be opened goes to *why.
ReadStatus readWhole(const QString& path, mappedfile::Contents* contents, QString* why = nullptr) {
    QFile file;
    if (!regularfile::open(file, path, why))
        return ReadStatus::Missing;
    if (file.size() > kMaxFileBytes)
        return ReadStatus::TooLarge;
    *contents = mappedfile::readWhole(file);
    return ReadStatus::Ok;
}

} // namespace

void ImageBox::beginLoad() {
    ++m_pictureHandovers;
    m_image = QImage();
    m_meta->clear();
    m_shownProfile.clear();
    m_bitsPerPixel = 0;
    m_loadFailed = true;
}

bool ImageBox::failLoad(ImageBoxErrorCode code, const QString& description) {
    Q_EMIT changed();
    return fail(code, description);
}

bool ImageBox::finishLoad(QImage image, int bitsPerPixel, const QByteArray& fileBytes, int page) {
    // The box always holds the picture upright; its metadata keeps the tag as the file stores it,
    // and an encode from these pixels says it stands upright.
    return takeUpright(
        imageorientation::upright(std::move(image), imageorientation::read(fileBytes, page)),
        bitsPerPixel, fileBytes);
}

bool ImageBox::takeUpright(QImage image, int bitsPerPixel, const QByteArray& fileBytes) {
    m_image = std::move(image);
    m_bitsPerPixel = bitsPerPixel;
    imagemetadata::read(fileBytes, *m_meta);
    m_loadFailed = false;
    clearError();
    Q_EMIT changed();
    return true;
}

bool ImageBox::LoadFile(const QString& path) {
    return LoadPrepared(PrepareFile(path, std::max(1, PageIndex)));
}

ImageBox::PreparedFile ImageBox::PrepareFile(const QString& path, int page) {
    PreparedFile prepared;
    prepared.path = path;
    QString why;
    mappedfile::Contents contents;
    const ReadStatus status = readWhole(path, &contents, &why);
    prepared.bytes = contents.bytes;
    prepared.mapping = contents.mapping;
    DecodedImage decoded;
    if (status == ReadStatus::Missing) {
        decoded = DecodedImage::failure(tr("The file %1 cannot be opened: %2").arg(path, why));
    } else if (status == ReadStatus::TooLarge) {
        decoded = DecodedImage::failure(tr("The file %1 is too large to load.").arg(path), true);
    } else {
        decoded = imagereaders::read(prepared.bytes, path, page);
    }
    if (decoded.ok())
        decoded.image = imageorientation::upright(std::move(decoded.image),
                                                  imageorientation::read(prepared.bytes, page));
    // Whatever the decode made of a file that changed under it is not the user's picture.
    if (contents.changedWhileRead()) {
        prepared.error = ImageBoxErrorCode::DecodeFailed;
        prepared.why = mappedfile::changedMessage(path);
        return prepared;
    }
    if (!decoded.ok()) {
        prepared.error = status == ReadStatus::Missing ? ImageBoxErrorCode::FileNotFound
                         : decoded.tooLarge            ? ImageBoxErrorCode::ImageTooLarge
                                                       : ImageBoxErrorCode::DecodeFailed;
        prepared.why =
            status == ReadStatus::Missing ? decoded.error : tr("%1: %2").arg(path, decoded.error);
        return prepared;
    }
    prepared.image = std::move(decoded.image);
    prepared.bitsPerPixel = decoded.bitsPerPixel;
    return prepared;
}

bool ImageBox::LoadPrepared(PreparedFile prepared) {
    beginLoad();
    if (prepared.image.isNull())
        return failLoad(prepared.error == ImageBoxErrorCode::None ? ImageBoxErrorCode::DecodeFailed
                                                                  : prepared.error,
                        prepared.why);
    takeUpright(std::move(prepared.image), prepared.bitsPerPixel, prepared.bytes);
    // The metadata is read from the file's pages here, after the decode's own check.
    if (prepared.mapping && prepared.mapping->changedWhileRead()) {
        beginLoad();
        return failLoad(ImageBoxErrorCode::DecodeFailed, mappedfile::changedMessage(prepared.path));
    }
    return true;
}

bool ImageBox::LoadDecoded(const QString& path, const QByteArray& fileBytes, QImage pixels,
                           DecodedPixels stand) {
    beginLoad();
    if (pixels.isNull())
        return failLoad(ImageBoxErrorCode::DecodeFailed,
                        tr("%1: no decoded image was handed in.").arg(path));
    const QString tooLarge = imageops::checkImageSize(pixels.width(), pixels.height());
    if (!tooLarge.isEmpty())
        return failLoad(ImageBoxErrorCode::ImageTooLarge, tr("%1: %2").arg(path, tooLarge));
    int bits = jpegcodec::looksLikeJpeg(fileBytes) ? jpegcodec::bitsPerPixel(fileBytes) : 0;
    if (bits == 0)
        bits = pixels.hasAlphaChannel() ? 32 : pixels.isGrayscale() ? 8 : 24;
    if (stand == DecodedPixels::Upright)
        return takeUpright(imageops::toWorkingFormat(std::move(pixels)), bits, fileBytes);
    return finishLoad(imageops::toWorkingFormat(std::move(pixels)), bits, fileBytes, 1);
}

void ImageBox::LoadMetadataOnly(const QByteArray& fileBytes) {
    beginLoad();
    imagemetadata::read(fileBytes, *m_meta);
    m_loadFailed = false;
    clearError();
    Q_EMIT changed();
}

int ImageBox::PageCount(const QString& path) {
    mappedfile::Contents contents;
    QString why;
    if (readWhole(path, &contents, &why) != ReadStatus::Ok || contents.bytes.isEmpty()) {
        fail(ImageBoxErrorCode::FileNotFound,
             tr("The file %1 cannot be opened: %2").arg(path, why));
        return 0;
    }
    clearError();
    if (!tiffcodec::looksLikeTiff(contents.bytes))
        return 1;
    const int pages = tiffcodec::pageCount(contents.bytes);
    if (contents.changedWhileRead()) {
        fail(ImageBoxErrorCode::FileNotFound, mappedfile::changedMessage(path));
        return 0;
    }
    return pages;
}
