#pragma once
// Decoding of the rarer formats through DevIL (Paint Shop Pro, Softimage and Alias pictures, SGI,
// the portable maps, multi-page PCX, game textures and the rest of its list).
#include <QImage>
#include <QString>

namespace modDevIL {

// The first image of the file as Format_ARGB32, straight into memory; DevIL picks the format by
// the file's extension. A null image when DevIL cannot load it or it exceeds the picture limit.
// DevIL runs in the decoder helper.
QImage fncDevILLoad(const QString& path);
// The same load in this process; only the decoder helper calls it.
QImage fncDevILLoadInProcess(const QString& path);

} // namespace modDevIL
