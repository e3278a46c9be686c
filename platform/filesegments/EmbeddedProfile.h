#pragma once
// The colour profile a JPEG, PNG or TIFF file carries for its pixels, read from the file's head
// without decoding it or reading the rest: what a thumbnail needs to show its colours, at a cost
// that does not grow with the photo.
#include <QByteArray>

class QIODevice;

namespace embeddedprofile {

// The ICC profile of the open file (JPEG application segments, a PNG's iCCP chunk, the first
// TIFF directory's InterColorProfile); empty when it has none, or one that is damaged, cut short
// or larger than any profile is.
QByteArray of(QIODevice& file);

} // namespace embeddedprofile
