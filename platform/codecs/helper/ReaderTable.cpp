#include "ReaderTable.h"

#include "ImageClaim.h"

#include <FreeImage.h>
#include <algorithm>
#include <array>

namespace readertable {

namespace {

using namespace Qt::StringLiterals;

constexpr std::array<OwnReader, 0> kNone{};
constexpr std::array kPngReaders{OwnReader::Png};
constexpr std::array kBmpReaders{OwnReader::BmpDirect, OwnReader::BmpRunLength};
constexpr std::array kTgaReaders{OwnReader::Tga};
constexpr std::array kPcxReaders{OwnReader::Pcx};
constexpr std::array kWebpReaders{OwnReader::Webp};
constexpr std::array kBeforeTyping{OwnReader::Netpbm};

constexpr std::array<QByteArrayView, 0> kUnsniffed{};
constexpr std::array kJpegSignatures{QByteArrayView("\xFF\xD8\xFF", 3)};
constexpr std::array kPngSignatures{QByteArrayView("\x89PNG\r\n\x1a\n", 8)};
constexpr std::array kTiffSignatures{QByteArrayView("II*\0", 4), QByteArrayView("MM\0*", 4),
                                     QByteArrayView("II+\0", 4), QByteArrayView("MM\0+", 4)};

using enum Claim;
using enum FirstPicture;

constexpr std::array kFormats{
    FormatRow{"JPEG"_L1, FIF_JPEG, kJpegSignatures, WholeBytes, kNone, FirstPicture::Jpeg,
              BoxReader::Jpeg, BatchRead::FirstRowFolded, BandReader::None, false},
    FormatRow{"PNG"_L1, FIF_PNG, kPngSignatures, Header, kPngReaders, FirstPicture::Png,
              BoxReader::General, BatchRead::Box, BandReader::Png, true},
    FormatRow{"TIFF"_L1, FIF_TIFF, kTiffSignatures, Header, kNone, Other, BoxReader::TiffPages,
              BatchRead::Box, BandReader::TiffPage, false},
    FormatRow{"BMP"_L1, FIF_BMP, kUnsniffed, Header, kBmpReaders, Other, BoxReader::General,
              BatchRead::Box, BandReader::None, true},
    FormatRow{"TGA"_L1, FIF_TARGA, kUnsniffed, Header, kTgaReaders, Other, BoxReader::General,
              BatchRead::Box, BandReader::None, false},
    FormatRow{"PCX"_L1, FIF_PCX, kUnsniffed, Header, kPcxReaders, Other, BoxReader::General,
              BatchRead::Box, BandReader::None, false},
    FormatRow{"WebP"_L1, FIF_WEBP, kUnsniffed, Header, kWebpReaders, Other, BoxReader::General,
              BatchRead::Box, BandReader::None, false},
    FormatRow{"JPEG 2000"_L1, FIF_JP2, kUnsniffed, Header, kNone, FirstPicture::Jpeg2000,
              BoxReader::General, BatchRead::Box, BandReader::None, false},
    FormatRow{"JPEG 2000 codestream"_L1, FIF_J2K, kUnsniffed, Header, kNone, FirstPicture::Jpeg2000,
              BoxReader::General, BatchRead::Box, BandReader::None, false},
};

constexpr FormatRow kLibraryAlone{
    "other"_L1, FIF_UNKNOWN,        kUnsniffed,     Header,           kNone,
    Other,      BoxReader::General, BatchRead::Box, BandReader::None, false};

// In the order LoadPic tests its lists: the rarer formats DevIL reads, JPEG 2000, the metafiles,
// then what Qt's readers take first once the library has typed the content.
constexpr std::array kExtensions{
    ExtensionRow{"psp"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pic"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pix"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pxr"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"raw"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"dcx"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"lif"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"wal"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"mdl"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"oil"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"lmp"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"sgi"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"bw"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"rgb"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"rgba"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"act"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pal"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pbm"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"pgm"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"ppm"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"mng"_L1, Route::DevIL, false, false, false},
    ExtensionRow{"jp2"_L1, Route::Jpeg2000, false, false, false},
    ExtensionRow{"j2k"_L1, Route::Jpeg2000, false, false, false},
    ExtensionRow{"jpc"_L1, Route::Jpeg2000, false, false, false},
    ExtensionRow{"emf"_L1, Route::GdiPlus, true, false, false},
    ExtensionRow{"wmf"_L1, Route::GdiPlus, true, false, false},
    ExtensionRow{"tiff"_L1, Route::None, true, true, true},
    ExtensionRow{"tif"_L1, Route::None, true, true, true},
    ExtensionRow{"gif"_L1, Route::None, true, false, true},
    ExtensionRow{"jpeg"_L1, Route::None, true, true, true},
    ExtensionRow{"jpg"_L1, Route::None, true, true, true},
    ExtensionRow{"jpe"_L1, Route::None, true, false, false},
    ExtensionRow{"png"_L1, Route::None, true, false, true},
    ExtensionRow{"bmp"_L1, Route::None, true, false, true},
    // A PCX picture of a kind the library does not know for one (2 or 4 bits in one plane) is
    // read by our own reader, by its name.
    ExtensionRow{"pcx"_L1, Route::FreeImage, false, false, true},
    // Not one of LoadPic's lists: the library reads it, typed or not, and the image box reads it
    // for the batch.
    ExtensionRow{"psd"_L1, Route::None, false, false, true},
};

const ExtensionRow* extensionRow(QStringView extension) {
    for (const ExtensionRow& row : kExtensions)
        if (extension.compare(row.extension, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

} // namespace

std::span<const FormatRow> formatRows() {
    return kFormats;
}

std::span<const ExtensionRow> extensionRows() {
    return kExtensions;
}

const FormatRow& formatRow(int type) {
    for (const FormatRow& row : kFormats)
        if (row.type == type)
            return row;
    return kLibraryAlone;
}

const FormatRow* rowOfSignature(QByteArrayView head) {
    for (const FormatRow& row : kFormats)
        for (const QByteArrayView signature : row.signatures)
            if (head.startsWith(signature))
                return &row;
    return nullptr;
}

std::span<const OwnReader> readersBeforeTyping() {
    return kBeforeTyping;
}

Route route(int type, QStringView extension) {
    const ExtensionRow* row = extensionRow(extension);
    if (type == FIF_UNKNOWN) {
        if (row)
            return row->untyped;
        // A format without a signature is read by its name.
        return imageclaim::isUnsignedFormat(extension) ? Route::FreeImage : Route::None;
    }
    return row && row->typedByQt ? Route::GdiPlus : Route::FreeImage;
}

FirstPicture firstPicture(int type, int nameType, QStringView extension) {
    const Route road = route(type, extension);
    if (road == Route::Jpeg2000)
        return FirstPicture::Jpeg2000; // our reader, at one of its resolution levels
    const FirstPicture first = formatRow(type).firstPicture;
    if (first != FirstPicture::Jpeg2000)
        return first; // our JPEG and PNG decoders read such a file whatever its name
    // The library reads a JPEG 2000 file as the format its name says.
    return road == Route::FreeImage && nameType == type ? FirstPicture::Jpeg2000 : Other;
}

bool previewInBox(QStringView extension) {
    const ExtensionRow* row = extensionRow(extension);
    return row && row->previewInBox;
}

bool boxReads(QStringView extension) {
    const ExtensionRow* row = extensionRow(extension);
    return row && row->boxReads;
}

} // namespace readertable
