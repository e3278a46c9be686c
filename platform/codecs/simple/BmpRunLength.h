#pragma once
// Run-length coded BMP files (4 and 8 bits a pixel, with a palette), read by our own decoder so
// that a file of any writer reads as its codes say and a damaged one is refused with its cause.
// Pixels the codes skip (a jump, an early end of a row or of the picture) take the palette's
// first colour.
#include "DecodedImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace bmprunlength {

// The picture (Format_RGB32, in memory from sharedmemory::allocatePicture), or why it cannot be
// read: runs that reach past a row or above the top row, a picture stored top-down (which the
// format does not allow for run-length codes), a palette or data that the file does not hold.
// nullopt when the file is no run-length coded BMP of a Windows header.
std::optional<DecodedImage> decode(const QByteArray& bytes);

// Whether the data beginning with `head` (its headers, or more) is a run-length coded BMP of a
// Windows header: the files decode reads or refuses with the cause.
bool takes(QByteArrayView head);

} // namespace bmprunlength
