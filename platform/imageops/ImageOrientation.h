#pragma once
// How a photo is meant to stand. A camera stores a portrait shot as landscape pixels and says in
// its EXIF (a TIFF in its directory, a PNG in its eXIf chunk or a raw EXIF profile text chunk, a
// WebP in its EXIF chunk) which way the picture is turned; every loader asks here and turns the
// pixels upright, so views, thumbnails and outputs all show the picture as it was taken. The stored
// tag itself is left as it is: only a file written from the upright pixels says Orientation 1.
#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;
class QString;

namespace imageorientation {

// The orientation as EXIF numbers it: 1 upright, 2 mirrored, 3 turned half round, 4 flipped,
// 5 transposed, 6 turned a quarter clockwise to stand, 7 transverse, 8 turned a quarter
// counter-clockwise to stand.
constexpr int kUpright = 1;

// The orientation tag of a JPEG (its EXIF segment), a PNG (its eXIf chunk, else its "Raw profile
// type exif" text chunk), a WebP (its EXIF chunk) or of the given page (1-based) of a TIFF;
// kUpright when there is none, when it is out of range or the data is no such file.
int read(QIODevice& file, int page = 1);
int read(const QByteArray& file, int page = 1);
int readFile(const QString& path, int page = 1);

// True for the orientations whose upright picture swaps width and height (5 to 8).
bool swapsSides(int orientation);

// The upright size of stored pixels of `stored` size.
QSize uprightSize(QSize stored, int orientation);

// The stored pixels turned upright.
QImage upright(QImage stored, int orientation);

} // namespace imageorientation
