#pragma once
// Still WebP files, lossy or lossless, read by libwebp straight into a picture in the working
// format: no bitmap of the general decoder's own lies between the file and the picture, and the
// picture's memory is written once. The pixels are those the general decoder (FreeImage, over the
// same libwebp) gives; an animation is left to it.
#include "DecodedImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace webpdirect {

// How a picture with alpha comes back: premultiplied, as the image box works on it, or straight
// (Format_ARGB32), as the library's loading by file name hands it over.
enum class Alpha { Premultiplied, Straight };

// The decoded picture (Format_RGB32, or with alpha Format_ARGB32_Premultiplied or Format_ARGB32
// as `alpha` asks), in memory from sharedmemory::allocatePicture, or why the file cannot be read:
// a header beyond the bounds, a lossy picture larger than its bytes can hold, data that ends early
// or is corrupt. nullopt when the file is no still WebP picture. A file that declares alpha but
// covers no pixel is Format_RGB32, as the library reads it.
std::optional<DecodedImage> decode(const QByteArray& bytes, Alpha alpha = Alpha::Premultiplied);

// Whether the data beginning with `head` (its first 21 bytes, or more) is a WebP file whose
// extended header, where it has one, declares no animation.
bool takes(QByteArrayView head);

} // namespace webpdirect
