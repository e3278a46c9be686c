#pragma once
// Which reader reads a file, on every road a picture takes: the thumbnail and the batch's general
// loading (LoadPic), the preview's first picture and its whole one, and the image box's own
// reading. A file is known by two things: the format the general library types its content as,
// and the extension of its name. The extension rows say which decoder LoadPic hands a file to
// (the library asked first, the extension deciding for files the library cannot type); the
// format rows say, for each format the library types, which check weighs its claimed size, which
// of our own readers are offered it before the library (each takes the layouts it reads and
// leaves the rest to the library), which reader gives the preview's first picture, which decoder
// the image box uses, and whether the batch may read it ahead with its first row folded in or
// send it down the banded road, and with which reader (whose own check then decides for the one
// file).
//
// Adding a layout is one reader and its place in a row; adding a format is one row.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <span>

namespace readertable {

// The decoder LoadPic hands a file to.
enum class Route {
    None,      // nothing reads it: the result is a null image, without a report
    GdiPlus,   // Qt's readers (our JPEG decoder for a JPEG, our own readers first where the
               // format's row says so); when they give nothing, the library
    FreeImage, // the general library in the decoder helper, typing the file by its name
    DevIL,     // DevIL
    Jpeg2000,  // our JPEG 2000 reader
};

// The check that weighs the size a file claims before any decoder sees it.
enum class Claim {
    WholeBytes, // read whole once, the check and the decoder sharing the bytes (it reads all of
                // a progressive JPEG to count its scans)
    Header,     // the header and the structure it points at, read from the open file
};

// Our own readers, offered a file before the general library; each declines what it does not
// read, and the library then reads it.
enum class OwnReader {
    Netpbm,       // every Netpbm file, by its signature
    BmpDirect,    // uncompressed BMP of 16, 24 or 32 bits, any mask order
    BmpRunLength, // run-length BMP of 4 or 8 bits
    Tga,          // grey with alpha
    Pcx,          // 2 or 4 bits in one plane, 1 bit in 3 or 4 planes
    Webp,         // still pictures
    Png,          // every PNG
};

// The reader of the preview's first picture, decoded at a reduced scale where it offers one.
enum class FirstPicture {
    Other,    // none: the file is read whole, or not at all
    Jpeg,     // our JPEG decoder at a DCT scale
    Jpeg2000, // a JPEG 2000 resolution level
    Png,      // a PNG's rows shrunk as they are read
};

// The decoder the image box reads a file with.
enum class BoxReader { Jpeg, TiffPages, General };

// How the batch reads a photo of a format the box reads.
enum class BatchRead {
    Box,            // the box reads the file
    FirstRowFolded, // read ahead, the first row's shrink or quarter turn folded into the decode
};

// The reader whose rows the batch's banded road takes in bands, as they are decoded.
enum class BandReader {
    None,     // the banded road is not asked: the whole road reads every file of the format
    Png,      // our PNG reader
    TiffPage, // the first page, by our TIFF reader
};

// Format rows: `type` is the general library's type of the content; `signatures` the bytes a file
// of it begins with, where our own roads know it by them before the library types it.
struct FormatRow {
    QLatin1StringView name;
    int type;
    std::span<const QByteArrayView> signatures;
    Claim claim;
    std::span<const OwnReader> ownReaders;
    FirstPicture firstPicture;
    BoxReader box;
    BatchRead batch;
    BandReader banded; // the banded road's reader; its own check then decides for the one file
    // Our own readers read it before Qt's on LoadPic's Qt route too: Qt's BMP reader widens
    // colour masks by shifting (a 5-bit white shows 248), where the box's picture is exact; Qt's
    // PNG reader inflates every text chunk of the file into the picture's texts, however many
    // megabytes they hold.
    bool ownBeforeQt;
};

// Extension rows: what LoadPic does with a file by its name (lower case).
struct ExtensionRow {
    QLatin1StringView extension;
    Route untyped;     // the content is not typed: None, DevIL, Jpeg2000, GdiPlus (metafiles) or
                       // FreeImage (formats without a signature, and PCX kinds the library misses)
    bool typedByQt;    // the content is typed: Qt's readers first (else the library alone)
    bool previewInBox; // the preview hands the file to the image box, whatever it holds
    bool boxReads;     // the batch and the packages load it into the image box itself; the
                       // general picture loader (LoadPic) reads every other file for them
};

std::span<const FormatRow> formatRows();
std::span<const ExtensionRow> extensionRows();

// The row of a content type; the library's alone (no own reader, nothing reduced, the box's
// general decoder, no read-ahead, no bands) for a type without one.
const FormatRow& formatRow(int type);

// The row whose signature the data begins with; null for none.
const FormatRow* rowOfSignature(QByteArrayView head);

// The readers offered a file before its content is typed: a Netpbm file is known by its
// signature, whatever the library or its name make of it.
std::span<const OwnReader> readersBeforeTyping();

// LoadPic's decoder for a file whose content the library typed as `type` (-1: not typed) and
// whose name ends in `extension` (any case). A JPEG is read by our JPEG decoder on any route that
// reaches the library.
Route route(int type, QStringView extension);

// The reader of the preview's first picture for a file LoadPic would read: `type` its content's,
// `nameType` the library's type for its name, `extension` its extension.
FirstPicture firstPicture(int type, int nameType, QStringView extension);

// Whether the preview hands a file of this extension (any case) to the image box.
bool previewInBox(QStringView extension);

// Whether the batch and the packages hand a file of this extension (any case) to the image box.
bool boxReads(QStringView extension);

} // namespace readertable
