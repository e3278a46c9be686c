#pragma once
// Every format other than JPEG and TIFF through FreeImage, all in memory.
#include "ColorReduction.h"
#include "DecodedImage.h"

#include <QByteArray>
#include <QString>

namespace freeimagecodec {

// Decodes the data, its format found from its content or else from the file name's extension,
// after checking the size against the bounds.
DecodedImage decode(const QByteArray& bytes, const QString& fileName);

enum class Format { Bmp, Gif, Png, Wbmp, Psd };
// Encodes the reduced image; a palette image with a transparent index keeps it (GIF, PNG).
QByteArray encode(const colorreduction::ReducedImage& image, Format format, QString* error);

} // namespace freeimagecodec
