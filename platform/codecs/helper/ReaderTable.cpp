#include "ReaderTable.h"

#include "FormatClaims.h"
#include "SimpleReaders.h"

#include <FreeImage.h>
#include <IL/il.h>
#include <array>

namespace readertable {

namespace {

using namespace Qt::StringLiterals;
using namespace imageclaim;

constexpr std::array kPngReaders{OwnReader::Png};
constexpr std::array kBmpReaders{OwnReader::BmpDirect, OwnReader::BmpRunLength};
constexpr std::array kTgaReaders{OwnReader::Tga};
constexpr std::array kPcxReaders{OwnReader::Pcx};
constexpr std::array kDcxReaders{OwnReader::Dcx};
constexpr std::array kGifReaders{OwnReader::Gif};
constexpr std::array kWebpReaders{OwnReader::Webp};
constexpr std::array kNetpbmReaders{OwnReader::Netpbm};

constexpr std::array kJpeg{QByteArrayView("\xFF\xD8", 2)}; // stray bytes may follow
constexpr std::array kPng{QByteArrayView("\x89PNG\r\n\x1a\n", 8)};
constexpr std::array kTiff{QByteArrayView("II*\0", 4), QByteArrayView("MM\0*", 4),
                           QByteArrayView("II+\0", 4), QByteArrayView("MM\0+", 4)};
constexpr std::array kBmp{QByteArrayView("BM", 2)};
constexpr std::array kGif{QByteArrayView("GIF87a", 6), QByteArrayView("GIF89a", 6)};
constexpr std::array kPsd{QByteArrayView("8BPS", 4)};
constexpr std::array kJp2{QByteArrayView("\0\0\0\x0CjP  \r\n\x87\n", 12)};
constexpr std::array kJ2k{QByteArrayView("\xFF\x4F\xFF\x51", 4)};
constexpr std::array kDcx{QByteArrayView("\xB1\x68\xDE\x3A", 4)};
constexpr std::array kSunRaster{QByteArrayView("\x59\xA6\x6A\x95", 4)};
constexpr std::array kSgi{QByteArrayView("\x01\xDA", 2)};
constexpr std::array kMng{QByteArrayView("\x8AMNG\r\n\x1a\n", 8)};
constexpr std::array kJng{QByteArrayView("\x8BJNG\r\n\x1a\n", 8)};
constexpr std::array kXpm{QByteArrayView("/* XPM */", 9)};
constexpr std::array kPaintShopPro{QByteArrayView("Paint Shop Pro Image File\n\x1a", 27)};
constexpr std::array kSoftimage{QByteArrayView("\x53\x80\xF6\x34", 4)};
constexpr std::array kExr{QByteArrayView("\x76\x2F\x31\x01", 4)};
constexpr std::array kRadiance{QByteArrayView("#?RADIANCE", 10), QByteArrayView("#?RGBE", 6)};
constexpr std::array kDds{QByteArrayView("DDS ", 4)};
constexpr std::array kJpegXr{QByteArrayView("II\xBC", 3)};
constexpr std::array kHomeworld{QByteArrayView("Willy 7\0", 8)};
constexpr std::array kJascPalette{QByteArrayView("JASC-PAL", 8)};

constexpr std::array kTgaNames{"tga"_L1, "targa"_L1, "icb"_L1, "vda"_L1, "vst"_L1};
constexpr std::array kWbmpNames{"wbmp"_L1, "wbm"_L1, "wap"_L1};
constexpr std::array kKoalaNames{"koa"_L1, "kla"_L1};
constexpr std::array kPhotoCdNames{"pcd"_L1};
constexpr std::array kCutNames{"cut"_L1};
constexpr std::array kAliasNames{"pix"_L1};
constexpr std::array kPixarNames{"pxr"_L1};
constexpr std::array kRawNames{"raw"_L1};
constexpr std::array kPictNames{"pct"_L1, "pict"_L1};
constexpr std::array kQuake2Names{"wal"_L1};
constexpr std::array kLumpNames{"lmp"_L1};
constexpr std::array kOilNames{"oil"_L1};
constexpr std::array kPaletteNames{"act"_L1, "pal"_L1};

// `length` bytes of the data from `at`; empty where it is shorter.
QByteArrayView part(QByteArrayView data, qsizetype at, qsizetype length) {
    return data.size() >= at + length ? data.sliced(at, length) : QByteArrayView();
}

bool isHeif(QByteArrayView head) {
    return head.size() >= 12 && part(head, 4, 4) == "ftyp" &&
           (part(head, 8, 4) == "heic" || part(head, 8, 4) == "heix" ||
            part(head, 8, 4) == "mif1" || part(head, 8, 4) == "avif");
}

// Rows with a signature or a header test are tried first, in this order (the weak tests last);
// then the rows known by their names. A row the decoder helper reads offers a file to our own
// readers first, then to the general library.
constexpr std::array kFormats{
    FormatRow{.name = "JPEG picture"_L1,
              .signatures = kJpeg,
              .weigh = weighJpeg,
              .decoder = Decoder::Jpeg,
              .libraryType = FIF_JPEG,
              .firstPicture = FirstPicture::Jpeg,
              .batch = BatchRead::FirstRowFolded},
    FormatRow{.name = "PNG picture"_L1,
              .signatures = kPng,
              .weigh = weighPng,
              .ownReaders = kPngReaders,
              .libraryType = FIF_PNG,
              .firstPicture = FirstPicture::Png,
              .banded = BandReader::Png},
    FormatRow{.name = "TIFF picture"_L1,
              .signatures = kTiff,
              .weigh = weighTiff,
              .decoder = Decoder::TiffPages,
              .libraryType = FIF_TIFF,
              .banded = BandReader::TiffPage},
    FormatRow{.name = "BMP picture"_L1,
              .signatures = kBmp,
              .weigh = weighBmp,
              .ownReaders = kBmpReaders,
              .libraryType = FIF_BMP},
    // The library's reader of GIF pictures corrupts its memory on a frame larger than the screen.
    FormatRow{
        .name = "GIF picture"_L1, .signatures = kGif, .weigh = weighGif, .ownReaders = kGifReaders},
    FormatRow{.name = "Photoshop picture"_L1,
              .signatures = kPsd,
              .weigh = weighPsd,
              .libraryType = FIF_PSD},
    // An animation is left to the library.
    FormatRow{.name = "WebP picture"_L1,
              .takes = isWebp,
              .weigh = weighWebp,
              .ownReaders = kWebpReaders,
              .libraryType = FIF_WEBP},
    FormatRow{.name = "JPEG 2000 picture"_L1,
              .signatures = kJp2,
              .weigh = weighJp2,
              .decoder = Decoder::Jpeg2000,
              .firstPicture = FirstPicture::Jpeg2000},
    FormatRow{.name = "JPEG 2000 codestream"_L1,
              .signatures = kJ2k,
              .weigh = weighJ2k,
              .decoder = Decoder::Jpeg2000,
              .firstPicture = FirstPicture::Jpeg2000},
    FormatRow{.name = "multi-page PCX picture"_L1,
              .signatures = kDcx,
              .weigh = weighDcx,
              .ownReaders = kDcxReaders},
    FormatRow{.name = "Sun raster picture"_L1,
              .signatures = kSunRaster,
              .weigh = weighSunRaster,
              .libraryType = FIF_RAS},
    FormatRow{
        .name = "SGI picture"_L1, .signatures = kSgi, .weigh = weighSgi, .libraryType = FIF_SGI},
    FormatRow{
        .name = "MNG animation"_L1, .signatures = kMng, .weigh = weighMng, .libraryType = FIF_MNG},
    FormatRow{
        .name = "JNG picture"_L1, .signatures = kJng, .weigh = weighJng, .libraryType = FIF_JNG},
    FormatRow{
        .name = "XPM picture"_L1, .signatures = kXpm, .weigh = weighXpm, .libraryType = FIF_XPM},
    FormatRow{.name = "IFF picture"_L1, .takes = isIff, .weigh = weighIff, .libraryType = FIF_IFF},
    FormatRow{.name = "Windows icon"_L1, .takes = isIco, .weigh = weighIco, .libraryType = FIF_ICO},
    // The only readers of these on this system (DevIL's) write past the picture's memory.
    FormatRow{.name = "Paint Shop Pro picture"_L1, .signatures = kPaintShopPro},
    FormatRow{.name = "Softimage picture"_L1, .signatures = kSoftimage},
    FormatRow{.name = "OS/2 bitmap array"_L1, .takes = isBitmapArray},
    FormatRow{.name = "Windows metafile"_L1,
              .takes = isMetafile,
              .weigh = weighMetafile,
              .decoder = Decoder::Metafile},
    // No reader of these is on this system.
    FormatRow{.name = "Windows enhanced metafile"_L1, .takes = isEnhancedMetafile},
    FormatRow{.name = "OpenEXR picture"_L1, .signatures = kExr},
    FormatRow{.name = "Radiance picture"_L1, .signatures = kRadiance},
    FormatRow{.name = "DirectDraw surface"_L1, .signatures = kDds},
    FormatRow{.name = "JPEG XR picture"_L1, .signatures = kJpegXr},
    FormatRow{.name = "HEIF picture"_L1, .takes = isHeif},
    // Game textures, read by DevIL; a model's first texture is its picture.
    FormatRow{.name = "Homeworld texture"_L1,
              .signatures = kHomeworld,
              .weigh = weighLif,
              .decoder = Decoder::DevIL,
              .libraryType = IL_LIF},
    FormatRow{.name = "Half-Life model"_L1,
              .takes = isHalfLifeModel,
              .weigh = weighMdl,
              .decoder = Decoder::DevIL,
              .libraryType = IL_MDL},
    // Colours for other pictures, known by their text's or their chunk's header or by their names.
    FormatRow{.name = "colour palette"_L1,
              .signatures = kJascPalette,
              .takes = isRiffPalette,
              .extensions = kPaletteNames,
              .palette = true},
    FormatRow{.name = "Netpbm picture"_L1,
              .takes = simplereaders::takesNetpbm,
              .weigh = weighNetpbm,
              .ownReaders = kNetpbmReaders},
    FormatRow{.name = "PCX picture"_L1,
              .takes = simplereaders::takesPcx,
              .weigh = weighPcx,
              .ownReaders = kPcxReaders},
    // Known by their names.
    FormatRow{.name = "TGA picture"_L1,
              .extensions = kTgaNames,
              .weigh = weighTga,
              .ownReaders = kTgaReaders},
    FormatRow{.name = "WBMP picture"_L1,
              .extensions = kWbmpNames,
              .weigh = weighWbmp,
              .libraryType = FIF_WBMP},
    FormatRow{.name = "Koala picture"_L1,
              .extensions = kKoalaNames,
              .weigh = weighKoala,
              .libraryType = FIF_KOALA},
    FormatRow{.name = "Photo CD picture"_L1,
              .extensions = kPhotoCdNames,
              .weigh = weighPhotoCd,
              .libraryType = FIF_PCD},
    FormatRow{.name = "Dr. Halo picture"_L1,
              .extensions = kCutNames,
              .weigh = weighCut,
              .libraryType = FIF_CUT},
    FormatRow{.name = "Alias picture"_L1,
              .extensions = kAliasNames,
              .weigh = weighAliasPix,
              .decoder = Decoder::DevIL,
              .libraryType = IL_PIX},
    FormatRow{.name = "Pixar picture"_L1,
              .extensions = kPixarNames,
              .weigh = weighPixar,
              .decoder = Decoder::DevIL,
              .libraryType = IL_PXR},
    FormatRow{.name = "raw picture"_L1,
              .extensions = kRawNames,
              .weigh = weighDevilRaw,
              .decoder = Decoder::DevIL,
              .libraryType = IL_RAW},
    FormatRow{.name = "Quake II texture"_L1,
              .extensions = kQuake2Names,
              .weigh = weighWal,
              .decoder = Decoder::DevIL,
              .libraryType = IL_WAL},
    FormatRow{.name = "Macintosh PICT picture"_L1, .extensions = kPictNames},
    // The DevIL of this system has no reader of these.
    FormatRow{.name = "Quake lump picture"_L1, .extensions = kLumpNames},
    FormatRow{.name = ".oil picture"_L1, .extensions = kOilNames},
};

constexpr std::array kExtensions{
    ExtensionRow{"tiff"_L1, true, true}, ExtensionRow{"tif"_L1, true, true},
    ExtensionRow{"jpeg"_L1, true, true}, ExtensionRow{"jpg"_L1, true, true},
    ExtensionRow{"gif"_L1, false, true}, ExtensionRow{"png"_L1, false, true},
    ExtensionRow{"bmp"_L1, false, true}, ExtensionRow{"pcx"_L1, false, true},
    ExtensionRow{"psd"_L1, false, true},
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

const FormatRow* rowOf(QByteArrayView head, QStringView extension) {
    for (const FormatRow& row : kFormats) {
        for (const QByteArrayView signature : row.signatures)
            if (head.startsWith(signature))
                return &row;
        if (row.takes && row.takes(head))
            return &row;
    }
    for (const FormatRow& row : kFormats)
        for (const QLatin1StringView name : row.extensions)
            if (extension.compare(name, Qt::CaseInsensitive) == 0)
                return &row;
    return nullptr;
}

const FormatRow* rowOfLibraryType(int type) {
    for (const FormatRow& row : kFormats)
        if (row.decoder != Decoder::DevIL && type >= 0 && row.libraryType == type)
            return &row;
    return nullptr;
}

QString whyNotRead(const FormatRow& row) {
    return row.palette ? holdsNoPicture(row.name) : kindNotRead(row.name);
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
