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

template <typename T> constexpr std::span<const T> none() {
    return {};
}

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

constexpr std::array kTgaNames{"tga"_L1, "targa"_L1, "icb"_L1, "vda"_L1, "vst"_L1};
constexpr std::array kWbmpNames{"wbmp"_L1, "wbm"_L1, "wap"_L1};
constexpr std::array kKoalaNames{"koa"_L1, "kla"_L1};
constexpr std::array kPhotoCdNames{"pcd"_L1};
constexpr std::array kCutNames{"cut"_L1};
constexpr std::array kAliasNames{"pix"_L1};
constexpr std::array kPixarNames{"pxr"_L1};
constexpr std::array kRawNames{"raw"_L1};
constexpr std::array kPictNames{"pct"_L1, "pict"_L1};

// `length` bytes of the data from `at`; empty where it is shorter.
QByteArrayView part(QByteArrayView data, qsizetype at, qsizetype length) {
    return data.size() >= at + length ? data.sliced(at, length) : QByteArrayView();
}

bool isHeif(QByteArrayView head) {
    return head.size() >= 12 && part(head, 4, 4) == "ftyp" &&
           (part(head, 8, 4) == "heic" || part(head, 8, 4) == "heix" ||
            part(head, 8, 4) == "mif1" || part(head, 8, 4) == "avif");
}

// A row read by the decoder helper: our own readers first, then the general library.
constexpr FormatRow helperRow(QLatin1StringView name, std::span<const QByteArrayView> signatures,
                              bool (*takes)(QByteArrayView),
                              std::span<const QLatin1StringView> extensions, Weigher weigh,
                              std::span<const OwnReader> own, int libraryType) {
    return {name,
            signatures,
            takes,
            extensions,
            weigh,
            Decoder::Helper,
            own,
            libraryType,
            FirstPicture::Other,
            BatchRead::Box,
            BandReader::None};
}

constexpr FormatRow devilRow(QLatin1StringView name, std::span<const QByteArrayView> signatures,
                             std::span<const QLatin1StringView> extensions, Weigher weigh,
                             int type) {
    return {name,
            signatures,
            nullptr,
            extensions,
            weigh,
            Decoder::DevIL,
            none<OwnReader>(),
            type,
            FirstPicture::Other,
            BatchRead::Box,
            BandReader::None};
}

// A kind known and named, and not read.
constexpr FormatRow notRead(QLatin1StringView name, std::span<const QByteArrayView> signatures,
                            bool (*takes)(QByteArrayView) = nullptr,
                            std::span<const QLatin1StringView> extensions = {}) {
    return {name,
            signatures,
            takes,
            extensions,
            nullptr,
            Decoder::None,
            none<OwnReader>(),
            -1,
            FirstPicture::Other,
            BatchRead::Box,
            BandReader::None};
}

// Rows with a signature or a header test are tried first, in this order (the weak tests last);
// then the rows known by their names.
constexpr std::array kFormats{
    FormatRow{"JPEG picture"_L1,
              kJpeg,
              nullptr,
              {},
              weighJpeg,
              Decoder::Jpeg,
              none<OwnReader>(),
              FIF_JPEG,
              FirstPicture::Jpeg,
              BatchRead::FirstRowFolded,
              BandReader::None},
    FormatRow{"PNG picture"_L1,
              kPng,
              nullptr,
              {},
              weighPng,
              Decoder::Helper,
              kPngReaders,
              FIF_PNG,
              FirstPicture::Png,
              BatchRead::Box,
              BandReader::Png},
    FormatRow{"TIFF picture"_L1,
              kTiff,
              nullptr,
              {},
              weighTiff,
              Decoder::TiffPages,
              none<OwnReader>(),
              FIF_TIFF,
              FirstPicture::Other,
              BatchRead::Box,
              BandReader::TiffPage},
    helperRow("BMP picture"_L1, kBmp, nullptr, {}, weighBmp, kBmpReaders, FIF_BMP),
    helperRow("GIF picture"_L1, kGif, nullptr, {}, weighGif, kGifReaders, -1),
    helperRow("Photoshop picture"_L1, kPsd, nullptr, {}, weighPsd, none<OwnReader>(), FIF_PSD),
    helperRow("WebP picture"_L1, {}, isWebp, {}, weighWebp, kWebpReaders, FIF_WEBP),
    FormatRow{"JPEG 2000 picture"_L1,
              kJp2,
              nullptr,
              {},
              weighJp2,
              Decoder::Jpeg2000,
              none<OwnReader>(),
              FIF_JP2,
              FirstPicture::Jpeg2000,
              BatchRead::Box,
              BandReader::None},
    FormatRow{"JPEG 2000 codestream"_L1,
              kJ2k,
              nullptr,
              {},
              weighJ2k,
              Decoder::Jpeg2000,
              none<OwnReader>(),
              FIF_J2K,
              FirstPicture::Jpeg2000,
              BatchRead::Box,
              BandReader::None},
    helperRow("multi-page PCX picture"_L1, kDcx, nullptr, {}, weighDcx, kDcxReaders, -1),
    helperRow("Sun raster picture"_L1, kSunRaster, nullptr, {}, weighSunRaster, none<OwnReader>(),
              FIF_RAS),
    helperRow("SGI picture"_L1, kSgi, nullptr, {}, weighSgi, none<OwnReader>(), FIF_SGI),
    helperRow("MNG animation"_L1, kMng, nullptr, {}, weighMng, none<OwnReader>(), FIF_MNG),
    helperRow("JNG picture"_L1, kJng, nullptr, {}, weighJng, none<OwnReader>(), FIF_JNG),
    helperRow("XPM picture"_L1, kXpm, nullptr, {}, weighXpm, none<OwnReader>(), FIF_XPM),
    helperRow("IFF picture"_L1, {}, isIff, {}, weighIff, none<OwnReader>(), FIF_IFF),
    helperRow("Windows icon"_L1, {}, isIco, {}, weighIco, none<OwnReader>(), FIF_ICO),
    // The only readers of these on this system (DevIL's) write past the picture's memory.
    notRead("Paint Shop Pro picture"_L1, kPaintShopPro),
    notRead("Softimage picture"_L1, kSoftimage),
    notRead("OS/2 bitmap array"_L1, {}, isBitmapArray),
    FormatRow{"Windows metafile"_L1,
              {},
              isMetafile,
              {},
              weighMetafile,
              Decoder::Metafile,
              none<OwnReader>(),
              -1,
              FirstPicture::Other,
              BatchRead::Box,
              BandReader::None},
    notRead("Windows enhanced metafile"_L1, {}, isEnhancedMetafile),
    notRead("OpenEXR picture"_L1, kExr),
    notRead("Radiance picture"_L1, kRadiance),
    notRead("DirectDraw surface"_L1, kDds),
    notRead("JPEG XR picture"_L1, kJpegXr),
    notRead("HEIF picture"_L1, {}, isHeif),
    helperRow("Netpbm picture"_L1, {}, simplereaders::takesNetpbm, {}, weighNetpbm, kNetpbmReaders,
              -1),
    helperRow("PCX picture"_L1, {}, simplereaders::takesPcx, {}, weighPcx, kPcxReaders, -1),
    // Known by their names.
    helperRow("TGA picture"_L1, {}, nullptr, kTgaNames, weighTga, kTgaReaders, -1),
    helperRow("WBMP picture"_L1, {}, nullptr, kWbmpNames, weighWbmp, none<OwnReader>(), FIF_WBMP),
    helperRow("Koala picture"_L1, {}, nullptr, kKoalaNames, weighKoala, none<OwnReader>(),
              FIF_KOALA),
    helperRow("Photo CD picture"_L1, {}, nullptr, kPhotoCdNames, weighPhotoCd, none<OwnReader>(),
              FIF_PCD),
    helperRow("Dr. Halo picture"_L1, {}, nullptr, kCutNames, weighCut, none<OwnReader>(), FIF_CUT),
    devilRow("Alias picture"_L1, {}, kAliasNames, weighAliasPix, IL_PIX),
    devilRow("Pixar picture"_L1, {}, kPixarNames, weighPixar, IL_PXR),
    devilRow("raw picture"_L1, {}, kRawNames, weighDevilRaw, IL_RAW),
    notRead("Macintosh PICT picture"_L1, {}, nullptr, kPictNames),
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

bool previewInBox(QStringView extension) {
    const ExtensionRow* row = extensionRow(extension);
    return row && row->previewInBox;
}

bool boxReads(QStringView extension) {
    const ExtensionRow* row = extensionRow(extension);
    return row && row->boxReads;
}

} // namespace readertable
