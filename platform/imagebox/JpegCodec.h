#pragma once
// JPEG decode and encode through libjpeg-turbo.
#include "DecodedImage.h"

#include <QByteArray>
#include <QImage>

namespace jpegcodec {

bool looksLikeJpeg(const QByteArray& bytes);

// Bits per pixel of the JPEG's colour space as its header gives it (8 grey, 24 colour, 32 CMYK);
// 0 when the header cannot be read.
int bitsPerPixel(const QByteArray& bytes);

// Decodes the whole image into Format_RGB32, after checking its size against the bounds.
// Recoverable damage (a truncated scan) still gives the part that could be read.
DecodedImage decode(const QByteArray& bytes);

struct EncodeOptions {
    int quality = 75; // 1 to 100 (clamped)
    bool progressive = false;
    bool grey = false; // one component
};

// Encodes the image (alpha laid over white); empty with *error set on failure.
QByteArray encode(const QImage& image, const EncodeOptions& options, QString* error);

} // namespace jpegcodec
