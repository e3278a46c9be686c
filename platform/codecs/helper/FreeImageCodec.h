#pragma once
// The kinds the decoder helper reads for the table of readers, our own readers first and then
// FreeImage, all in memory; and the paletted encoders over FreeImage.
#include "ColorReduction.h"
#include "DecodedImage.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct FIBITMAP;

namespace freeimagecodec {

// Initialises the library once for this process, with the one handler of its messages: the
// reasons below are drawn from what it said last on the calling thread. Every user of the library
// calls this first.
void initialise();

// Decodes the data in the decoder helper by the reader its row of the table of readers names
// (the row known from the data's first bytes, or for a kind without a signature from the file
// name's extension): a file that crashes or hangs a library there fails as damaged.
DecodedImage decode(const QByteArray& bytes, const QString& fileName);
// The decoding of a row read by our own readers and then the general library, in this process;
// only the decoder helper calls it (and tests).
DecodedImage decodeInProcess(const QByteArray& bytes, const QString& fileName);
// The same decoding with every file read by the library itself, none by our own readers, which
// must give what it gives.
DecodedImage decodeByLibrary(const QByteArray& bytes, const QString& fileName);

// The PSD file as the library's reader may be given it: without its image resources, and only
// when every section and compressed row lies within the file and the header stays within the
// format's limits. Empty when the file does not hold together.
QByteArray psdForReader(const QByteArray& psd);

// A BMP of a later info header (52, 56, 108 or 124 bytes) as the library's reader, which knows
// only the 40-byte one, may be given it. Empty when nothing changes.
QByteArray bmpForReader(const QByteArray& bmp);

// The flags the library reads a file's pixels of the given format (a FREE_IMAGE_FORMAT) with. A
// PNG's gamma is left alone, as every other road leaves it, so a file gives one picture; an icon's
// mask makes its transparency, which the library leaves out unless asked.
int pixelLoadFlags(int format);

// The library's bitmap of more than 8 bits a sample brought to 8, for its 32-bit conversion; the
// caller unloads it. 16-bit grey (a PNG's or a PGM's) keeps each sample's high byte, as stored:
// the library's standard conversion would stretch the picture's own range over the whole. Other
// types are stretched so, as they store no range of their own. Null when the library cannot.
FIBITMAP* eightBitsPerSample(FIBITMAP* bitmap);

// A JPEG 2000 bitmap of the library's whose samples hold fewer bits than its 16-bit type (the
// precisions of its components, as imageclaim::jpeg2000Precisions reads them) brought to the
// type's range in place, so that every conversion to 8 bits scales by the precision.
void scaleToPrecision(FIBITMAP* bitmap, const std::vector<int>& precisions);

enum class Format { Bmp, Gif, Png, Wbmp, Psd };
// Encodes the reduced image; a palette image with a transparent index keeps it (GIF, PNG).
QByteArray encode(const colorreduction::ReducedImage& image, Format format, QString* error);

} // namespace freeimagecodec
