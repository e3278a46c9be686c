#pragma once
// What every pixel operation returns, the bounds on the size of every image they create, and the
// two pixel formats they work in.
//
// Every operation has the same shape: it takes the image and its parameters by value or const
// reference and returns an ImageResult holding the new image, or a null image and the reason
// for the user. The input is never changed. Photos stay in Format_RGB32 throughout; images with
// an alpha channel work in Format_ARGB32_Premultiplied.
#include <QImage>
#include <QString>

namespace imageops {

// Bounds on any image an operation creates, checked before allocating, so a hostile file or
// task list gets a clear error instead of exhausting memory.
inline constexpr int kMaxSide = 65535;
inline constexpr qint64 kMaxPixels = 400'000'000;

// Empty when a width x height image may be created; otherwise why not, for the user.
QString checkImageSize(qint64 width, qint64 height);

enum class OpError { None, NoImage, InvalidArgument, TooLarge, OutOfMemory };

struct ImageResult {
    QImage image;                 // null when the operation failed
    OpError kind = OpError::None; // why it failed
    QString error;                // the same for the user

    bool ok() const { return kind == OpError::None; }
    static ImageResult success(QImage image) { return {std::move(image), OpError::None, {}}; }
    static ImageResult failure(OpError kind, QString error) { return {{}, kind, std::move(error)}; }
};

// The error of an operation given no image.
ImageResult noImage();

// The failure for a size that checkImageSize refuses: InvalidArgument below one pixel, TooLarge
// beyond the bounds.
ImageResult sizeRefused(qint64 width, qint64 height);

// Format_ARGB32_Premultiplied for an image with an alpha channel, Format_RGB32 otherwise.
QImage::Format workingFormat(const QImage& image);
// The image in its working format (shared, not copied, when it already is).
QImage toWorkingFormat(const QImage& image);

// A copy of the image in its working format, to be changed in place; fails on a null image or
// when the memory cannot be had.
ImageResult workingCopy(const QImage& image);

// Makes `image` fit to be changed in place: in its working format and shared with no other
// QImage. It is copied only when it is not so already; a photo the caller owns alone is changed
// where it lies, without a pass over its pixels. Returns a failure (no image, no memory), leaving
// `image` as it was, or a success that holds no image.
ImageResult makeOwnWorkingImage(QImage& image);

// Runs an operation that changes an image in place (inPlace(QImage&) -> ImageResult) on a copy
// that shares the caller's pixels until it changes them, so that the caller's image stays as it
// was and an operation that changes nothing copies nothing.
template <typename InPlace> ImageResult onSharedCopy(const QImage& image, InPlace inPlace) {
    QImage copy = image;
    ImageResult made = inPlace(copy);
    if (made.ok())
        made.image = toWorkingFormat(made.image);
    return made;
}

// A new, uninitialised image after the size check; a failure when the size is out of bounds or
// the memory cannot be had.
ImageResult newImage(qint64 width, qint64 height, QImage::Format format);

// A colour as it is stored in an image of the given working format.
QRgb pixelFor(QRgb color, QImage::Format format);

} // namespace imageops
