#pragma once
// Uncompressed BMP files of 16, 24 or 32 bits per pixel, the kind a large picture is saved in,
// read straight into a picture in the working format: no bitmap of the general decoder's own lies
// between the file and the picture, and the picture's memory is written once. Pixels of 16 or 32
// bits are read through the file's colour masks, whatever their order and width (five bits a
// colour for a plain 16-bit file), each channel scaled to eight bits exactly (v * 255 / max,
// rounded), so that a channel's largest value is 255. Every other BMP (compressed, paletted,
// OS/2, a file that ends before its last row's pixels) is left to the general decoder.
#include "DecodedImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace bmpdirect {

// The decoded picture, in memory from sharedmemory::allocatePicture: Format_RGB32 for 24 bits,
// and where the file names an alpha (the fourth byte of a plain 32-bit file, or an alpha mask)
// that alpha (Format_ARGB32_Premultiplied, or Format_RGB32 where every pixel is opaque). An alpha
// that is 0 throughout, or a fourth byte the header itself calls no alpha (colour masks without an
// alpha mask), is padding, and the picture is opaque. A failure, with its cause, for colour masks
// that cannot describe the pixels (overlapping, broken in pieces, beyond the pixel, no colour at
// all) or a picture beyond the bounds. nullopt when the file is not of that kind or does not hold
// every row it claims: the general decoder then reads it and says why.
std::optional<DecodedImage> decode(const QByteArray& bytes);

// Whether the data beginning with `head` (its headers, or more) is of the kind above, by its
// headers: decode reads it, refuses it with the cause, or leaves it to the general decoder when
// the file does not hold every row.
bool takes(QByteArrayView head);

} // namespace bmpdirect
