#pragma once
// The rows of a large PNG decoded in a pipeline of two threads: one inflates the image data and
// checks every chunk's CRC, the other checks the inflated data's own checksum and undoes the
// rows' filters. Inflating is the one step no PNG decode can share out, and here it is the only
// work of its thread.
//
// For 8-bit RGB or RGBA PNGs without a transparent colour, not interlaced. The
// reader is at least as strict as libpng: whatever it accepts, libpng decodes to the same rows;
// what it refuses (a bad CRC in any chunk, an unknown critical chunk, data that ends early or
// holds more than the rows, a bad checksum, a filter out of range), the caller reads the whole
// way, whose reader tells what is wrong.
#include "FilePieces.h"
#include "RowBands.h"

#include <QByteArray>
#include <QString>

namespace pngstream {

// The rows in bands of Format_RGB888 (or Format_RGBA8888 with alpha), top to bottom, the file
// read a piece at a time. False, with the reason, when the file is refused (the rows before the
// fault may have been handed out) or `take` stops it.
bool decodeBands(const filepieces::Reader& file, const rowbands::TakeBand& take, QString* why);

} // namespace pngstream
