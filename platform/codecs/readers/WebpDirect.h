#pragma once
// Still WebP files, lossy or lossless, read by libwebp straight into a picture in the working
// format: no bitmap of the general decoder's own lies between the file and the picture, and the
// picture's memory is written once. The pixels are those the general decoder (FreeImage, over the
// same libwebp) gives; an animation is left to it.
#include "DecodedImage.h"

#include <QByteArray>
#include <optional>

namespace webpdirect {

// The decoded picture (Format_RGB32, or Format_ARGB32_Premultiplied with alpha), in memory from
// sharedmemory::allocatePicture, or why the file cannot be read: a header beyond the bounds, data
// that ends early or is corrupt. nullopt when the file is no still WebP picture.
std::optional<DecodedImage> decode(const QByteArray& bytes);

} // namespace webpdirect
