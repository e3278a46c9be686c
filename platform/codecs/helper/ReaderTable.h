#pragma once
// The table of readers: every kind of picture the program knows is one row, and the row is the
// one place the kind lives. It says how a file of the kind is known (the bytes it begins with, a
// test of its header, or where it has neither, its name), the weigher of its claim (which every
// road runs before any decoder takes memory), the one reader every road reads it with (the
// thumbnail, the preview, the edit view, the image box and the batch alike; the preview may ask
// that reader for a reduced picture), and what the batch's faster roads may do with it. A row
// without a weigher is a kind that is known but not read: its files are refused, the kind named.
//
// Adding a kind is adding a row; the table's test walks every row on every road.
#include "ImageClaim.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <span>

namespace readertable {

// Who decodes the files of a row, on every road.
enum class Decoder {
    None,      // nobody: the kind is known, not read
    Jpeg,      // our JPEG decoder, in the program
    TiffPages, // our TIFF reader, in the program (any page)
    Helper,    // in the decoder helper: the row's own readers, then the general library
    DevIL,     // DevIL, in the decoder helper
    Jpeg2000,  // our JPEG 2000 reader, in the decoder helper
    Metafile,  // the metafile player, in the decoder helper
};

// Our own readers, offered a file of their row in order before the general library (where the
// row has one); each declines the layouts it does not read.
enum class OwnReader {
    Netpbm,       // every Netpbm file
    BmpDirect,    // uncompressed BMP of 16, 24 or 32 bits, any mask order
    BmpRunLength, // run-length BMP of 4 or 8 bits
    Tga,          // every TGA picture
    Pcx,          // every PCX picture
    Dcx,          // the first page of a multi-page PCX
    Gif,          // the first picture of a GIF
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

struct FormatRow {
    QLatin1StringView name; // the kind in the program's words, as refusals name it
    // How a file of the row is known: the bytes it begins with, or a test of its header; a row
    // with neither by its name's extension (any case), its header then weighed as the row's.
    std::span<const QByteArrayView> signatures = {};
    bool (*takes)(QByteArrayView head) = nullptr;
    std::span<const QLatin1StringView> extensions = {};
    imageclaim::Weigher weigh = nullptr; // null: the kind is not read
    Decoder decoder = Decoder::Helper;
    std::span<const OwnReader> ownReaders = {}; // for the helper: ours, before the library
    int libraryType = -1; // the general library's format (FreeImage) or DevIL's type; -1: none
    FirstPicture firstPicture = FirstPicture::Other;
    BatchRead batch = BatchRead::Box;
    BandReader banded = BandReader::None; // the banded road's reader; its own check then decides
    bool palette = false; // colours for other pictures and none of its own: never read

    bool read() const { return weigh != nullptr; }
};

// Extension rows: what the preview and the batch do with a file by its name (lower case).
struct ExtensionRow {
    QLatin1StringView extension;
    bool previewInBox; // the preview hands the file to the image box, whatever it holds
    bool boxReads;     // the batch and the packages load it into the image box itself; the
                       // general picture loader (LoadPic) reads every other file for them
};

std::span<const FormatRow> formatRows();
std::span<const ExtensionRow> extensionRows();

// The row of a file whose first bytes are `head` (its first 128, or all of a shorter file) and
// whose name ends in `extension`: the row whose signature or header test the bytes meet, else the
// row known by that name; null for none. Every road types a file by this alone.
const FormatRow* rowOf(QByteArrayView head, QStringView extension);

// The row of the general library's format `type`; null for none.
const FormatRow* rowOfLibraryType(int type);

// Why a file of a row that is not read is refused, in the program's words: a kind not read, or
// a palette that holds no picture.
QString whyNotRead(const FormatRow& row);

// How many bytes of a file's start rowOf and the weighers are given to look at.
inline constexpr qsizetype kHeadBytes = 128;

// Whether the preview hands a file of this extension (any case) to the image box.
bool previewInBox(QStringView extension);

// Whether the batch and the packages hand a file of this extension (any case) to the image box.
bool boxReads(QStringView extension);

} // namespace readertable
