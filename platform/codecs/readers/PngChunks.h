#pragma once
// A large PNG's chunks without its image data, for the readers of its header and metadata (the
// size, the EXIF, XMP and text chunks, the colour profile) while the image data is decoded from
// the file a piece at a time: they see the file as it is, but for one empty IDAT chunk standing
// where the image data's chunks were.
#include "FilePieces.h"

#include <QByteArray>

namespace pngchunks {

// The PNG's signature and chunks up to IEND, each as the file holds it (with its stored CRC), the
// image data's run of IDAT chunks as one empty IDAT chunk. Empty when the file is no PNG, a chunk
// runs past the file's end or the chunks end before IEND: the whole road reads such a file and
// tells what is wrong.
QByteArray withoutImageData(const filepieces::Reader& file);

} // namespace pngchunks
