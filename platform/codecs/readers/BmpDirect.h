#pragma once
// Uncompressed BMP files of 24 or 32 bits per pixel, the kind a large picture is saved in, read
// straight into a picture in the working format: no bitmap of the general decoder's own lies
// between the file and the picture, and the picture's memory is written once. The pixels are those
// the general decoder (FreeImage) gives; every other BMP (compressed, paletted, 16-bit, OS/2, other
// colour masks, a file that ends before its last row's pixels) is left to it.
#include "DecodedImage.h"

#include <QByteArray>
#include <optional>

namespace bmpdirect {

// The decoded picture, in memory from sharedmemory::allocatePicture: Format_RGB32 for 24 bits,
// and for 32 bits the fourth byte of each pixel read as its alpha (Format_ARGB32_Premultiplied, or
// Format_RGB32 where every pixel is opaque). A fourth byte that is 0 throughout, or that the header
// itself calls no alpha (colour masks without an alpha mask), is padding, and the picture is
// opaque. nullopt when the file is not of
// that kind or does not hold every row it claims: the general decoder then reads it and says why.
std::optional<DecodedImage> decode(const QByteArray& bytes);

} // namespace bmpdirect
