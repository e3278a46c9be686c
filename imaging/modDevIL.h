#pragma once
// Decoding of the rarer formats the table of readers gives DevIL (Alias and Pixar pictures,
// DevIL's own raw pictures, Homeworld and Quake II textures, a Half-Life model's first texture).
// DevIL runs in the decoder helper.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace modDevIL {

// The first image of the file's bytes as Format_ARGB32, read as DevIL's format `type` (an IL_
// type code), straight into memory. A null image, with why in *why, when DevIL cannot read it,
// it exceeds the picture limit, or its reading went past the file's end (a picture made up in
// part). Only the decoder helper calls it.
QImage fncDevILDecodeInProcess(const QByteArray& bytes, int type, QString* why);

} // namespace modDevIL
