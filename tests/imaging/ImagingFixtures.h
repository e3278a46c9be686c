#pragma once
// Image files for the imaging tests, made in code. Every colour fixture shows four quadrants
// (red top-left, green top-right, blue bottom-left, white bottom-right) so that a flip, a mirror
// or swapped channels show up at once.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>
#include <string>

namespace fixtures {

QImage quadrants(int width, int height);
// True when the picture shows the quadrants of quadrants() (each sampled at its centre), within
// tolerance per channel.
bool showsQuadrants(const QImage& picture, int tolerance = 40);

// Saves the picture under the system's temporary folder for inspection; returns a message
// naming the file.
std::string dumpName(const QImage& picture, const char* name);

QByteArray readAll(const QString& path);

// A number's bytes in little- or big-endian order, as file headers hold them.
QByteArray le16(quint16 value);
QByteArray le32(quint32 value);
QByteArray be16(quint16 value);
QByteArray be32(quint32 value);
void writeAll(const QString& path, const QByteArray& data);

// Writers; each returns the path it wrote.
QString writePng(const QString& path, const QImage& image);
// A PNG written byte by byte, of kinds and damage no writer makes: its header, the chunks given
// (each from pngChunk) and the rows (each packed at the bit depth, without its filter byte)
// deflated into one data chunk, then its end.
QByteArray pngFile(int width, int height, int depth, int colourType, const QList<QByteArray>& rows,
                   const QByteArray& chunks = {});
// One PNG chunk: its length, type, data and checksum.
QByteArray pngChunk(const char* type, const QByteArray& data);
// A JFIF JPEG whose density unit and X and Y density are set as given.
QString writeJpeg(const QString& path, const QImage& image, bool progressive, int densityUnit = 1,
                  int density = 72);
// A TIFF in the given byte order; xResolution and unit are written only when given. The rows lie
// in one strip, or in strips of rowsPerStrip; with lowBitFirst, the bits of every byte are stored
// last bit first.
QString writeTiff(const QString& path, const QImage& image, bool bigEndian,
                  std::optional<double> xResolution = {}, std::optional<int> unit = {},
                  int rowsPerStrip = 0, bool lowBitFirst = false);
// A little-endian TIFF of YCbCr samples stored plainly in one strip, subsampled `across` x
// `down`: the strip is written as given.
QString writeYCbCrTiff(const QString& path, int width, int height, int across, int down,
                       const QByteArray& strip);
// Blocks of made-up YCbCr samples for such a strip: a block's luma samples followed by one Cb and
// one Cr, a row of blocks for every `down` rows, partial blocks at the edges whole.
QByteArray ycbcrBlocks(int width, int height, int across, int down);
// The picture as libtiff's own tiff2rgba reads the TIFF, without alpha; null when it read nothing.
QImage readByLibtiff(const QString& path);
// The largest difference of any colour channel between two pictures of one size.
int largestChannelDifference(const QImage& a, const QImage& b);
QString writeGif(const QString& path, const QImage& image);
// A 24-bit BMP, rows stored top-down (negative height) or bottom-up, with an info header of
// 40 bytes or of a later version (52, 56, 108 or 124 bytes, sRGB, no profile).
QString writeBmp(const QString& path, const QImage& image, bool topDown, int infoHeaderBytes = 40);
// An Alias PIX picture (24-bit run-length), a format only DevIL reads.
QString writePix(const QString& path, const QImage& image);
// A placeable Windows metafile of the quadrants, drawn as four filled rectangles; its own size is
// width x height pixels at 96 dots per inch.
QString writeWmf(const QString& path, int width, int height);
// A JPEG 2000 file (jp2 box format) or bare codestream, written by FreeImage.
QString writeJpeg2000(const QString& path, const QImage& image, bool codestream);
// The same of a small picture, its header made to claim side x side pixels in one tile.
QString writeJpeg2000Claiming(const QString& path, quint32 side, bool codestream);

} // namespace fixtures
