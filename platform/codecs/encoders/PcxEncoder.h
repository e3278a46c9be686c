#pragma once
// PCX (version 5, run-length encoded) writer: 24-bit as three planes, 256 colours or greys with
// the palette after the pixels, 16 colours as four bit planes, black and white as one bit plane.
#include "ColorReduction.h"

#include <QByteArray>

namespace pcxencoder {

QByteArray encode(const colorreduction::ReducedImage& image);

} // namespace pcxencoder
