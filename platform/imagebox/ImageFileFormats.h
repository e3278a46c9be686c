#pragma once
// The save formats by file extension and by format code.
#include "ImageBox.h"

#include <QString>
#include <optional>

namespace imagefileformats {

// The format of a file name's extension (compared without regard to case); none when unknown.
std::optional<ImageFormatCode> fromExtension(const QString& path);
// A format code as given to EncodedSize; none outside 0 to 8.
std::optional<ImageFormatCode> fromCode(int code);

} // namespace imagefileformats
