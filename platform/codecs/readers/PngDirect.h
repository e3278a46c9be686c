#pragma once
// PNG files of 8-bit RGB or RGBA, the usual kind of a large picture, read by libpng straight into
// a picture in the working format: no bitmap of the general decoder's own lies between the file
// and the picture, and the picture's memory is written once. The pixels are those the general
// decoder (FreeImage, over the same libpng) gives; every other PNG is left to it.
#include "DecodedImage.h"
#include "RowBands.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace pngdirect {

// The decoded picture (Format_RGB32, or Format_ARGB32_Premultiplied for RGBA), in memory from
// sharedmemory::allocatePicture. nullopt when the file is not of that kind, claims a size beyond
// the bounds, or libpng stops on it: the general decoder then reads it and says why.
std::optional<DecodedImage> decode(const QByteArray& bytes);

// The size its header gives; nullopt when the data is no PNG.
std::optional<QSize> imageSize(const QByteArray& bytes);

// A first picture of any PNG that is not interlaced, shrunk as its rows are decoded by the
// largest whole factor that keeps it at least `covering` on each side: every factor x factor
// block of pixels is averaged into one (Format_RGB32, or Format_ARGB32_Premultiplied with
// alpha). Null when no factor of two or more keeps it that large, when the file is interlaced or
// claims a size beyond the bounds, or when libpng stops on it: the whole road then reads it and
// says why.
QImage decodeReduced(const QByteArray& bytes, QSize covering);

// The picture of a PNG that decode reads itself and that is not interlaced, whose rows
// pngstream::decodeBands hands out; nullopt for any other.
std::optional<rowbands::Picture> bandedPicture(const QByteArray& bytes);

} // namespace pngdirect
