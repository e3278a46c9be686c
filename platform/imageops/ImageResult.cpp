#include "ImageResult.h"

#include "PixelMemory.h"

namespace imageops {

QString checkImageSize(qint64 width, qint64 height) {
    if (width < 1 || height < 1)
        return QStringLiteral(
                   "The image would be %1 x %2 pixels; both sides must be at least 1 pixel.")
            .arg(width)
            .arg(height);
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return QStringLiteral("The image would be %1 x %2 pixels; at most %3 pixels a side and %4 "
                              "megapixels are allowed.")
            .arg(width)
            .arg(height)
            .arg(kMaxSide)
            .arg(kMaxPixels / 1'000'000);
    return {};
}

ImageResult noImage() {
    return ImageResult::failure(OpError::NoImage, QStringLiteral("There is no image to work on."));
}

ImageResult sizeRefused(qint64 width, qint64 height) {
    return ImageResult::failure(width < 1 || height < 1 ? OpError::InvalidArgument
                                                        : OpError::TooLarge,
                                checkImageSize(width, height));
}

QImage::Format workingFormat(const QImage& image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

QImage toWorkingFormat(const QImage& image) {
    const QImage::Format format = workingFormat(image);
    return image.format() == format ? image : image.convertToFormat(format);
}

ImageResult workingCopy(const QImage& image) {
    if (image.isNull())
        return noImage();
    QImage copy = toWorkingFormat(image).copy();
    if (copy.isNull())
        return newImage(image.width(), image.height(), workingFormat(image));
    return ImageResult::success(std::move(copy));
}

ImageResult makeOwnWorkingImage(QImage& image) {
    if (image.isNull())
        return noImage();
    if (image.isDetached() && image.format() == workingFormat(image))
        return ImageResult::success({});
    ImageResult own = workingCopy(image);
    if (own.ok())
        image = std::move(own.image);
    return own;
}

ImageResult newImage(qint64 width, qint64 height, QImage::Format format) {
    if (!checkImageSize(width, height).isEmpty())
        return sizeRefused(width, height);
    QImage image = allocateImage(int(width), int(height), format);
    if (image.isNull())
        return ImageResult::failure(
            OpError::OutOfMemory,
            QStringLiteral("Not enough memory for an image of %1 x %2 pixels.")
                .arg(width)
                .arg(height));
    return ImageResult::success(std::move(image));
}

QRgb pixelFor(QRgb color, QImage::Format format) {
    return format == QImage::Format_RGB32 ? (color | 0xFF000000u) : qPremultiply(color);
}

} // namespace imageops
