#pragma once
// GIF writer for pictures stored without LZW compression: the data stream holds every pixel as
// a literal code and clears the code table before it would grow, which every GIF reader decodes.
#include "ColorReduction.h"

#include <QByteArray>

namespace gifplainencoder {

// The reduced image must be a palette or grey image (1, 4 or 8 bits).
QByteArray encode(const colorreduction::ReducedImage& image);

} // namespace gifplainencoder
