#pragma once
// Fast JPEG decoding at a reduced scale, for thumbnails and fitted previews.
//
// The decoder's DCT scaling produces 1/8 to 8/8 of the image (and a few steps between) for a
// fraction of the full decode's cost. decodeCovering picks the smallest of those scales whose
// result still covers the wanted size, so the caller's final smooth scaling only ever shrinks.
#include "JpegCodec.h"
#include "PixelTurn.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace jpegscale {

// The image's own size from the JPEG header, or nullopt when the data is not a JPEG the decoder
// can read.
std::optional<QSize> imageSize(const QByteArray& jpeg);

// The smallest scaled size the decoder offers for an image of `source` that is at least `target`
// on both axes (the full size when no smaller one covers it).
QSize coveringScaledSize(QSize source, QSize target);

// The scale coveringScaledSize decodes at. The decoder rounds the scaled sides up, so the
// picture's last row and column stand partly past the image's edge: the image itself fills
// source x this factor of it.
double coveringScaleFactor(QSize source, QSize target);

// The most bytes the decoder holds besides the pixels while it decodes the JPEG of `fileBytes`
// whose first bytes are `head`: a progressive file is gathered whole as DCT coefficients before
// any pixel comes out, whatever the output scale, held packed (see JpegCoefficientStore.h) at
// most as large as the file's data allows; a sequential one is decoded row by row and holds next
// to nothing. 0 when `head` holds no frame header.
qint64 coefficientBufferBytes(const QByteArray& head, qint64 fileBytes);

// Whether decodeCovering reads a progressive JPEG of `source` pixels with its scans side by side
// (jpegdecompress::Output::scansSideBySide): large photos only.
bool readsScansSideBySide(QSize source);

using DamagedTail = jpegcodec::DamagedTail;

// Decodes the JPEG at the scale coveringScaledSize picks (target is in the stored pixels' sides),
// as Format_RGB32, its pixels laid out through `turn`. A null image when the data cannot be
// decoded (not a JPEG, corrupt, more progressive scans than the decoder's limit, a colour space
// the fast path does not convert), when the scaled image would exceed maxPixels, or when the data
// is damaged and damagedTail refuses that.
QImage decodeCovering(const QByteArray& jpeg, QSize target, qint64 maxPixels,
                      DamagedTail damagedTail = DamagedTail::Show,
                      pixelturn::Turn turn = pixelturn::Turn());

} // namespace jpegscale
