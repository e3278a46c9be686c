#pragma once
// PNG files of 8-bit RGB or RGBA, the usual kind of a large picture, read by libpng straight into
// a picture in the working format: no bitmap of the general decoder's own lies between the file
// and the picture, and the picture's memory is written once. The pixels are those the general
// decoder (FreeImage, over the same libpng) gives; every other PNG is left to it.
#include "DecodedImage.h"

#include <QByteArray>
#include <optional>

namespace pngdirect {

// The decoded picture (Format_RGB32, or Format_ARGB32_Premultiplied for RGBA), in memory from
// sharedmemory::allocatePicture. nullopt when the file is not of that kind, claims a size beyond
// the bounds, or libpng stops on it: the general decoder then reads it and says why.
std::optional<DecodedImage> decode(const QByteArray& bytes);

} // namespace pngdirect
