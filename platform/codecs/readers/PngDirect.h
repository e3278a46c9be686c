#pragma once
// PNG files read by libpng straight into a picture in the working format: no bitmap of the
// general decoder's own lies between the file and the picture, and the picture's memory is
// written once. Every kind is read as stored: a palette or grey expanded to colours, a
// transparent colour (a palette's or a single grey or RGB value, at any bit depth) as alpha, and
// 16-bit samples by their high byte. For 8-bit RGB and RGBA, the usual kind of a large picture,
// the pixels are those the general decoder (FreeImage, over the same libpng) gives.
#include "DecodedImage.h"
#include "FilePieces.h"
#include "RowBands.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <optional>

namespace pngdirect {

// The decoded picture (Format_RGB32, or Format_ARGB32_Premultiplied with alpha), in memory from
// sharedmemory::allocatePicture, with the bits a pixel the file stores; or why not: a size beyond
// the bounds, or the damage libpng stopped on, named in the program's words (a checksum that
// fails, corrupt compressed data, rows or data that end early). nullopt when the data is no PNG.
std::optional<DecodedImage> decode(const QByteArray& bytes);

// Whether the data beginning with `head` (its first 8 bytes, or more) is a PNG: every PNG is read
// by decode, or refused with the cause.
bool takes(QByteArrayView head);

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
// decodeBands hands out; nullopt for any other.
std::optional<rowbands::Picture> bandedPicture(const QByteArray& bytes);

// The rows of such a PNG in bands, top to bottom, the same pixels decode gives once
// rowbands::toWorkingFormat has them: 8-bit RGB or RGBA without a transparent colour through
// pngstream's two threads, every other kind through libpng row by row (a grey one without a
// transparent grey as one byte a pixel, rowbands::Picture::grey). False, with the reason,
// when the file is refused or damaged (the rows before the fault may have been handed out) or
// `take` stops it. The file is read a piece at a time.
bool decodeBands(const filepieces::Reader& file, const rowbands::TakeBand& take, QString* why);

} // namespace pngdirect
