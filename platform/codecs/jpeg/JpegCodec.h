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

// Whether data that ends early or is corrupt still gives a picture: to look at, yes (other
// readers show such files); to edit and save over or beside the photo, no.
enum class DamagedTail { Show, Refuse };

// True for a decoder warning that means pixels are missing or wrong (the data ends early, a bad
// code), not one that leaves the image whole (extraneous bytes between segments).
bool isDamageWarning(const char* message);

// Decodes the whole image into Format_RGB32, after checking its size against the bounds, with
// the decoder's limit on progressive scans. Damage the decoder can recover from gives the part
// that could be read when damagedTail shows it, and a failure when it refuses it.
DecodedImage decode(const QByteArray& bytes, DamagedTail damagedTail = DamagedTail::Refuse);

struct EncodeOptions {
    int quality = 75; // 1 to 100 (clamped)
    bool progressive = false;
    bool grey = false; // one component
};

// Encodes the image (alpha laid over white); empty with *error set on failure.
QByteArray encode(const QImage& image, const EncodeOptions& options, QString* error);

} // namespace jpegcodec
