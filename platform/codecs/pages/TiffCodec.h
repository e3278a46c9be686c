#pragma once
// TIFF pages through libtiff: count, decode and encode one page in memory; append one to a file.
#include "ColorReduction.h"
#include "DecodedImage.h"
#include "FilePieces.h"
#include "RowBands.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tiffcodec {

enum class Compression { None, PackBits, Group4, Lzw };

// Routes libtiff's process-wide messages to the program instead of stderr: the last error of a
// thread is kept for the caller's message, warnings are dropped. Every reader that goes through
// libtiff (this codec, FreeImage) calls it before its first file, so no file's unknown or
// private tags end up as lines on the terminal.
void subInstallMessageHandlers();

bool looksLikeTiff(const QByteArray& bytes);
// Number of pages (image directories); 0 when the data is no readable TIFF.
int pageCount(const QByteArray& bytes);
// Decodes page `page` (1 = first) after checking its size against the bounds.
DecodedImage decodePage(const QByteArray& bytes, int page);
// The picture of page `page` when decodeBands can hand out its rows: any page decodePage reads
// whose strips (or tiles) are each a few rows high, so that a band holds whole ones; nullopt for
// any other page (one stored as a single tall strip, say), and for one that decodePage refuses
// before decoding.
std::optional<rowbands::Picture> bandedPicture(const QByteArray& bytes, int page);

// The rows of such a page, in bands as they are decoded (rows as stored, first on top): with
// rowbands::toWorkingFormat, the same pixels decodePage gives. False, with the reason, when the
// page is of another kind, a strip or tile cannot be decoded (the rows before it may have been
// handed out), the pieces' bytes the decode took are not the ones they held when it started
// (another program changed them meanwhile, even if it changed them back), or `take` stops it.
// The file is read a piece at a time.
bool decodeBands(const filepieces::Reader& file, int page, const rowbands::TakeBand& take,
                 QString* why);

// A TIFF file of one page. Group4 needs a black and white image. Empty with *error on failure.
QByteArray encode(const colorreduction::ReducedImage& image, Compression compression,
                  QString* error);
// One more page at the end of the TIFF file at `path`, added in place: only the new page is
// written, at the end of the file, and linked behind the last page once it is complete, so a long
// run of pages costs each page once and a failure leaves the earlier pages as they were.
bool appendPageToFile(const QString& path, const colorreduction::ReducedImage& image,
                      Compression compression, QString* error);

// The pages from `first` to `last` (1-based, clipped to the file), copied without decoding their
// pixels, appended to `base` (a TIFF file) or, with an empty base, as a file of their own. Tags
// that describe a page and its pixels are kept; private directories (EXIF, GPS) of the copied pages
// are not.
QByteArray copyPages(const QByteArray& base, const QByteArray& source, int first, int last,
                     QString* error);

} // namespace tiffcodec
