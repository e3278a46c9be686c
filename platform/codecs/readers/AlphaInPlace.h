#pragma once
// Pictures a decoder has laid straight into the memory it hands over get their final form where
// they lie: converting them would take a second picture's worth of fresh memory.
#include <QImage>

namespace alphainplace {

// Turns a Format_ARGB32 picture into Format_ARGB32_Premultiplied in its own memory.
void premultiply(QImage& image);

} // namespace alphainplace
