#include "FreeImageCodec.h"

#include "BmpDirect.h"
#include "BmpKinds.h"
#include "BmpRunLength.h"
#include "CountedReading.h"
#include "DecoderHelper.h"
#include "ImageClaim.h"
#include "ImageReaders.h"
#include "ImageResult.h"
#include "PngDirect.h"
#include "ReaderTable.h"
#include "SharedMemory.h"
#include "SimpleReaders.h"
#include "TiffCodec.h"
#include "WebpDirect.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace freeimagecodec {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

thread_local QString t_lastMessage;

void recordMessage(FREE_IMAGE_FORMAT, const char* message) {
    t_lastMessage = QString::fromUtf8(message ? message : "");
}

using Dib = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
using Memory = std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)>;

Dib makeDib(FIBITMAP* dib) {
    return Dib(dib, &FreeImage_Unload);
}

// Reading through handle procedures of our own: FreeImage's memory stream copies a negative
// length when a damaged file makes a plug-in seek past its end.
using Reader = CountedReading;

// Like fread, copies what there is of the last item when the file ends inside it.
unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    const qint64 copied = static_cast<Reader*>(handle)->read(buffer, qint64(size) * count);
    return size == 0 ? 0 : unsigned(copied / size);
}

unsigned DLL_CALLCONV writeProc(void*, unsigned, unsigned, fi_handle) {
    return 0;
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin) {
    static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
    return static_cast<Reader*>(handle)->seek(offset, origin) ? 0 : -1;
}

long DLL_CALLCONV tellProc(fi_handle handle) {
    return long(static_cast<Reader*>(handle)->position);
}

quint32 be32(const QByteArray& b, qsizetype at) {
    return (quint32(std::uint8_t(b[at])) << 24) | (quint32(std::uint8_t(b[at + 1])) << 16) |
           (quint32(std::uint8_t(b[at + 2])) << 8) | quint32(std::uint8_t(b[at + 3]));
}

quint16 be16(const QByteArray& b, qsizetype at) {
    return quint16((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

// True when every PackBits run of the row stays within the row's bytes and gives `width` bytes.
bool packBitsRowFits(const char* data, qsizetype size, qsizetype width) {
    qsizetype in = 0, out = 0;
    while (in < size && out < width) {
        const int n = static_cast<signed char>(data[in++]);
        if (n >= 0) {
            if (in + n + 1 > size)
                return false;
            in += n + 1;
            out += n + 1;
        } else if (n != -128) {
            if (in + 1 > size)
                return false;
            in += 1;
            out += 1 - n;
        }
    }
    return out == width;
}

// The limits of the PSD format itself: a file that claims more is damaged or hostile.
constexpr quint32 kPsdMaxChannels = 56;
constexpr quint32 kPsdMaxSide = 30000;
constexpr quint32 kPsbMaxSide = 300000;
constexpr quint16 kPsdIndexedMode = 2;
constexpr quint32 kPsdPaletteBytes = 768;

} // namespace

void initialise() {
    static const bool done = [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(recordMessage);
        tiffcodec::subInstallMessageHandlers();
        return true;
    }();
    Q_UNUSED(done);
}

// The image resources are left out because the box reads them through Exiv2 and the library's
// reader does not survive damaged ones; the sections and rows are checked because that reader
// copies what a damaged file declares. Every offset is compared with what is left of the file
// before it is added, so no declared length can wrap the arithmetic.
QByteArray psdForReader(const QByteArray& psd) {
    constexpr quint64 kHeader = 26;
    const quint64 fileSize = quint64(psd.size());
    if (fileSize < kHeader + 4 || !psd.startsWith("8BPS"))
        return {};
    const quint16 version = be16(psd, 4);
    if (version != 1 && version != 2)
        return {};
    const bool large = version == 2;
    const quint32 channels = be16(psd, 12);
    const quint32 height = be32(psd, 14);
    const quint32 width = be32(psd, 18);
    const quint32 depth = be16(psd, 22);
    const quint16 mode = be16(psd, 24);
    const quint32 maxSide = large ? kPsbMaxSide : kPsdMaxSide;
    if (channels == 0 || channels > kPsdMaxChannels || width == 0 || height == 0 ||
        width > maxSide || height > maxSide ||
        (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return {};
    // Within the file: `length` bytes from `at`, compared without adding.
    const auto fits = [fileSize](quint64 at, quint64 length) {
        return at <= fileSize && length <= fileSize - at;
    };
    const quint64 colorModeLength = be32(psd, kHeader);
    if (mode == kPsdIndexedMode && colorModeLength != kPsdPaletteBytes)
        return {};
    if (!fits(kHeader + 4, colorModeLength))
        return {};
    const quint64 colorModeEnd = kHeader + 4 + colorModeLength;
    if (!fits(colorModeEnd, 4))
        return {};
    const quint64 resourcesLength = be32(psd, qsizetype(colorModeEnd));
    if (!fits(colorModeEnd + 4, resourcesLength))
        return {};
    const quint64 resourcesEnd = colorModeEnd + 4 + resourcesLength;
    const quint64 lengthSize = large ? 8 : 4;
    if (!fits(resourcesEnd, lengthSize))
        return {};
    const quint64 layerLength = large ? (quint64(be32(psd, qsizetype(resourcesEnd))) << 32) |
                                            be32(psd, qsizetype(resourcesEnd + 4))
                                      : quint64(be32(psd, qsizetype(resourcesEnd)));
    if (!fits(resourcesEnd + lengthSize, layerLength))
        return {};
    const quint64 imageData = resourcesEnd + lengthSize + layerLength;
    if (!fits(imageData, 2))
        return {};
    // With the sides and channels bounded above, these products stay far below 2^63.
    const quint64 rowBytes = (quint64(width) * depth + 7) / 8;
    const quint64 rows = quint64(channels) * height;
    const int compression = be16(psd, qsizetype(imageData));
    const quint64 at = imageData + 2;
    if (compression == 0) {
        if (rows > (fileSize - at) / rowBytes)
            return {};
    } else if (compression == 1) {
        const quint64 countSize = large ? 4 : 2;
        if (rows > (fileSize - at) / countSize)
            return {};
        quint64 data = at + rows * countSize;
        for (quint64 row = 0; row < rows; ++row) {
            const quint64 count = large ? quint64(be32(psd, qsizetype(at + row * 4)))
                                        : quint64(be16(psd, qsizetype(at + row * 2)));
            if (!fits(data, count) ||
                !packBitsRowFits(psd.constData() + data, qsizetype(count), qsizetype(rowBytes)))
                return {};
            data += count;
        }
    } else {
        return {};
    }
    return psd.left(qsizetype(colorModeEnd)) + QByteArray(4, '\0') +
           psd.mid(qsizetype(resourcesEnd));
}

namespace {

quint16 le16(const QByteArray& b, int at) {
    return quint16(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

quint32 le32(const QByteArray& b, int at) {
    return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16);
}

void putLe32(QByteArray& b, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

// The library's BMP reader knows only the 40-byte info header, while most programs write the
// later ones (52, 56, 108 or 124 bytes: the same fields followed by colour masks, a colour space
// and a profile). Those are handed over with the 40-byte header and, for bit-field pixels, the
// masks after it, where the older layout keeps them. The colour space and any profile are left
// behind, as the 40-byte header reads the pixels as sRGB anyway. Empty when nothing changes.
QByteArray bmpForReader(const QByteArray& bmp) {
    constexpr int kFileHeader = 14;
    constexpr int kInfoHeader = 40;
    constexpr quint32 kBitFields = 3;
    if (bmp.size() < kFileHeader + kInfoHeader || !bmp.startsWith("BM"))
        return {};
    const quint32 headerSize = le32(bmp, kFileHeader);
    if (headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return {};
    const quint32 pixels = le32(bmp, 10);
    const quint32 afterHeader = kFileHeader + headerSize;
    if (quint64(bmp.size()) < afterHeader || pixels < afterHeader || pixels > quint32(bmp.size()))
        return {};
    const bool bitFields = le32(bmp, kFileHeader + 16) == kBitFields;
    QByteArray older = bmp.left(kFileHeader + kInfoHeader);
    putLe32(older, kFileHeader, kInfoHeader);
    if (bitFields)
        older += bmp.mid(kFileHeader + kInfoHeader, 12);
    const quint32 shrunk = headerSize - kInfoHeader - (bitFields ? 12 : 0);
    putLe32(older, 10, pixels - shrunk);
    older += bmp.mid(afterHeader);
    putLe32(older, 2, quint32(older.size()));
    return older;
}

namespace {

// The bytes a BMP's reading may lack and still give every pixel: the padding of its last stored
// row, for pixels stored plainly; none where they are coded.
qint64 bmpSpareBytes(const QByteArray& bmp) {
    constexpr int kFileHeader = 14;
    if (bmp.size() < kFileHeader + 16)
        return 0;
    const bool oldHeader = le32(bmp, kFileHeader) == 12;
    const qint64 width = oldHeader ? le16(bmp, 18) : qint32(le32(bmp, 18));
    const quint16 bits = le16(bmp, oldHeader ? 24 : 28);
    const quint32 compression = oldHeader || bmp.size() < 34 ? 0 : le32(bmp, 30);
    constexpr quint32 kPlain = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (width <= 0 || bits == 0 ||
        (compression != kPlain && compression != kBitFields && compression != kAlphaBitFields))
        return 0;
    const qint64 rowBits = width * bits;
    return (rowBits + 31) / 32 * 4 - (rowBits + 7) / 8;
}

// The picture in its working format, written once into memory that can be handed over. A
// standard 24 or 32-bit bitmap is read as it is; any other goes through the library's 32-bit
// conversion first.
QImage toQImage(FIBITMAP* source) {
    Dib standard = makeDib(nullptr);
    FIBITMAP* dib = source;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    // 16 bits per channel colour (PNG, PSD) has no standard type of its own; the library's
    // 32-bit conversion takes it down to 8 bits per channel directly.
    if (type != FIT_BITMAP && type != FIT_RGB16 && type != FIT_RGBA16) {
        standard = makeDib(eightBitsPerSample(source));
        dib = standard.get();
        if (!dib)
            return {};
    }
    const bool alpha = FreeImage_IsTransparent(dib) != FALSE || type == FIT_RGBA16;
    const unsigned depth = FreeImage_GetBPP(dib);
    Dib converted = makeDib(nullptr);
    if (FreeImage_GetImageType(dib) != FIT_BITMAP || (depth != 24 && depth != 32)) {
        converted = makeDib(FreeImage_ConvertTo32Bits(dib));
        dib = converted.get();
        if (!dib)
            return {};
    }
    const int step = int(FreeImage_GetBPP(dib)) / 8;
    const int width = int(FreeImage_GetWidth(dib));
    const int height = int(FreeImage_GetHeight(dib));
    QImage image = sharedmemory::allocatePicture(
        width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const BYTE* src = FreeImage_GetScanLine(dib, height - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (!alpha) {
            for (int x = 0; x < width; ++x, src += step)
                dst[x] = qRgb(src[FI_RGBA_RED], src[FI_RGBA_GREEN], src[FI_RGBA_BLUE]);
            continue;
        }
        for (int x = 0; x < width; ++x, src += step)
            dst[x] = qPremultiply(qRgba(src[FI_RGBA_RED], src[FI_RGBA_GREEN], src[FI_RGBA_BLUE],
                                        step == 4 ? src[FI_RGBA_ALPHA] : 255));
    }
    return image;
}

Dib toDib(const colorreduction::ReducedImage& image) {
    using Kind = colorreduction::ReducedImage::Kind;
    const int bpp = image.kind == Kind::Gray8 ? 8 : image.bits;
    Dib dib = makeDib(FreeImage_Allocate(image.width, image.height, bpp));
    if (!dib)
        return dib;
    if (bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib.get());
        const int entries = 1 << bpp;
        for (int i = 0; i < entries; ++i) {
            QRgb c = qRgb(i, i, i);
            if (image.kind == Kind::Palette)
                c = i < image.palette.size() ? image.palette[i] : qRgb(0, 0, 0);
            palette[i].rgbRed = BYTE(qRed(c));
            palette[i].rgbGreen = BYTE(qGreen(c));
            palette[i].rgbBlue = BYTE(qBlue(c));
            palette[i].rgbReserved = 0;
        }
    }
    for (int y = 0; y < image.height; ++y) {
        BYTE* dst = FreeImage_GetScanLine(dib.get(), image.height - 1 - y);
        const std::uint8_t* src = image.row(y);
        if (bpp <= 8) {
            std::memcpy(dst, src, std::size_t(image.stride));
            continue;
        }
        const int channels = bpp / 8;
        for (int x = 0; x < image.width; ++x) {
            dst[channels * x + FI_RGBA_RED] = src[channels * x];
            dst[channels * x + FI_RGBA_GREEN] = src[channels * x + 1];
            dst[channels * x + FI_RGBA_BLUE] = src[channels * x + 2];
            if (channels == 4)
                dst[channels * x + FI_RGBA_ALPHA] = src[channels * x + 3];
        }
    }
    if (bpp <= 8 && image.transparentIndex >= 0)
        FreeImage_SetTransparentIndex(dib.get(), image.transparentIndex);
    FreeImage_SetDotsPerMeterX(dib.get(), 3780);
    FreeImage_SetDotsPerMeterY(dib.get(), 3780);
    return dib;
}

} // namespace

// The library hands a JPEG 2000 picture of 9 to 15 bits a sample over as 16-bit samples holding
// the values as coded, 0 to 2^bits - 1: each is scaled here to the 16-bit range as v * 255 / max,
// rounded, times 257, so that the conversion to 8 bits, which keeps each sample's high byte,
// gives exactly v * 255 / max, rounded.
void scaleToPrecision(FIBITMAP* dib, const std::vector<int>& precisions) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const int channels = type == FIT_UINT16   ? 1
                         : type == FIT_RGB16  ? 3
                         : type == FIT_RGBA16 ? 4
                                              : 0;
    if (channels == 0 || precisions.empty())
        return;
    std::vector<std::uint32_t> maxima;
    bool any = false;
    for (int c = 0; c < channels; ++c) {
        const int bits = precisions[std::min<std::size_t>(std::size_t(c), precisions.size() - 1)];
        maxima.push_back(bits > 8 && bits < 16 ? (1u << bits) - 1 : 0u);
        any = any || maxima.back() != 0;
    }
    if (!any)
        return;
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    for (unsigned y = 0; y < height; ++y) {
        auto* sample = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(dib, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c, ++sample) {
                const std::uint32_t max = maxima[std::size_t(c)];
                if (max == 0)
                    continue;
                const std::uint32_t value = std::min<std::uint32_t>(*sample, max);
                *sample = std::uint16_t((value * 255 + max / 2) / max * 257);
            }
        }
    }
}

FIBITMAP* eightBitsPerSample(FIBITMAP* bitmap) {
    // The library's 8-bit conversion of 16-bit grey keeps the high byte.
    return FreeImage_GetImageType(bitmap) == FIT_UINT16
               ? FreeImage_ConvertTo8Bits(bitmap)
               : FreeImage_ConvertToStandardType(bitmap, TRUE);
}

namespace {

enum class DirectReaders { Used, Skipped };

bool looksLikeWebp(const QByteArray& bytes) {
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

// Why the library could not read a file of the row, in the program's words: the library's own
// say nothing a photographer can act on, and are not passed on.
DecodedImage unreadable(const readertable::FormatRow& row, FREE_IMAGE_FORMAT fif,
                        const QByteArray& bytes) {
    if (fif == FIF_JP2 || fif == FIF_J2K) {
        const bool header = t_lastMessage.contains(QLatin1String("header"), Qt::CaseInsensitive);
        return DecodedImage::failure(imageclaim::jpeg2000Failure(
            bytes, header ? imageclaim::Jpeg2000Stage::Header : imageclaim::Jpeg2000Stage::Data));
    }
    if (fif == FIF_WEBP)
        return DecodedImage::failure(
            looksLikeWebp(bytes) ? tr("The image is damaged: its data is corrupt.")
                                 : tr("The image is damaged: its header is not one of a WebP "
                                      "picture."));
    if (fif == FIF_BMP) {
        if (const QString kind = bmpkinds::unreadKind(bytes); !kind.isEmpty())
            return DecodedImage::failure(tr("The image cannot be read: %1").arg(kind));
    }
    return DecodedImage::failure(
        tr("The image is damaged: its data cannot be decoded as a %1.").arg(row.name));
}

// One of our own readers: the check of a file's headers that chooses it, and its decode, which
// gives nullopt where it leaves the data to the library after all (a file that does not hold what
// its headers claim).
struct OwnReaderCalls {
    bool (*takes)(QByteArrayView head);
    std::optional<DecodedImage> (*decode)(const QByteArray& bytes);
};

OwnReaderCalls callsOf(readertable::OwnReader reader) {
    switch (reader) {
    case readertable::OwnReader::Netpbm:
        return {simplereaders::takesNetpbm, simplereaders::decodeNetpbm};
    case readertable::OwnReader::BmpDirect:
        return {bmpdirect::takes, bmpdirect::decode};
    case readertable::OwnReader::BmpRunLength:
        return {bmprunlength::takes, bmprunlength::decode};
    case readertable::OwnReader::Tga:
        return {simplereaders::takesTga, simplereaders::decodeTga};
    case readertable::OwnReader::Pcx:
        return {simplereaders::takesPcx, simplereaders::decodePcx};
    case readertable::OwnReader::Dcx:
        return {simplereaders::takesDcx, simplereaders::decodeDcx};
    case readertable::OwnReader::Gif:
        return {simplereaders::takesGif, simplereaders::decodeGif};
    case readertable::OwnReader::Webp:
        return {webpdirect::takes,
                [](const QByteArray& bytes) { return webpdirect::decode(bytes); }};
    case readertable::OwnReader::Png:
        return {pngdirect::takes, pngdirect::decode};
    }
    return {[](QByteArrayView) { return false; }, nullptr};
}

// The first of the readers that takes the data, chosen by its headers.
std::optional<DecodedImage> readOwn(std::span<const readertable::OwnReader> readers,
                                    const QByteArray& bytes) {
    for (const readertable::OwnReader reader : readers) {
        const OwnReaderCalls calls = callsOf(reader);
        if (!calls.takes(bytes))
            continue;
        if (std::optional<DecodedImage> read = calls.decode(bytes))
            return read;
    }
    return std::nullopt;
}

// The bytes a reading of the library may ask for past the file's end and still have every pixel:
// the padding of a BMP's last stored row, for pixels stored plainly; the end of a text it reads
// line by line. Nothing else: a picture whose reading ran past the end was made up in part.
qint64 spareBytes(FREE_IMAGE_FORMAT fif, const QByteArray& bytes) {
    switch (fif) {
    case FIF_BMP:
        return bmpSpareBytes(bytes);
    case FIF_XPM:
    case FIF_JP2: // its stream reads ahead; a cut codestream lacks its end marker instead
    case FIF_J2K:
        return INT64_MAX;
    default:
        return 0;
    }
}

DecodedImage decodeHere(const QByteArray& bytes, const QString& fileName, DirectReaders direct) {
    initialise();
    t_lastMessage.clear();
    if (bytes.isEmpty())
        return DecodedImage::failure(tr("The file is empty."));
    const readertable::FormatRow* row = readertable::rowOf(
        QByteArrayView(bytes).first(std::min(bytes.size(), readertable::kHeadBytes)),
        QFileInfo(fileName).suffix());
    if (!row)
        return DecodedImage::failure(imageclaim::notAPicture());
    if (!row->read())
        return DecodedImage::failure(readertable::whyNotRead(*row));
    if (direct == DirectReaders::Used) {
        if (std::optional<DecodedImage> read = readOwn(row->ownReaders, bytes))
            return std::move(*read);
    }
    const auto fif = FREE_IMAGE_FORMAT(row->libraryType);
    if (row->decoder == readertable::Decoder::DevIL || fif == FIF_UNKNOWN ||
        !FreeImage_FIFSupportsReading(fif))
        return DecodedImage::failure(
            tr("The image cannot be read: it is a %1 of a kind this program does not read.")
                .arg(row->name));
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    QByteArray checked; // what the reader is given in place of the file
    if (fif == FIF_PSD) {
        checked = psdForReader(bytes);
        if (checked.isEmpty())
            return DecodedImage::failure(
                tr("The PSD file is damaged or of a kind that cannot be read."));
    }
    if (fif == FIF_BMP)
        checked = bmpForReader(bytes);
    Reader pixels{checked.isEmpty() ? bytes : checked};

    if (FreeImage_FIFSupportsNoPixels(fif)) {
        Dib header = makeDib(FreeImage_LoadFromHandle(fif, &io, &pixels, FIF_LOAD_NOPIXELS));
        if (!header)
            return unreadable(*row, fif, bytes);
        const QSize size(int(FreeImage_GetWidth(header.get())),
                         int(FreeImage_GetHeight(header.get())));
        const QString tooLarge = imageops::checkImageSize(size.width(), size.height());
        if (!tooLarge.isEmpty())
            return DecodedImage::failure(tooLarge, size.width() > 0 && size.height() > 0);
    }

    pixels.rewind();
    Dib dib = makeDib(FreeImage_LoadFromHandle(fif, &io, &pixels, pixelLoadFlags(fif)));
    // Some of the library's readers hand back a bitmap whose rows past the end of the file are
    // left zero.
    if (pixels.missing > spareBytes(fif, pixels.bytes))
        return DecodedImage::failure(imageclaim::endsEarly());
    if (!dib || !FreeImage_HasPixels(dib.get()))
        return unreadable(*row, fif, bytes);
    const QString tooLarge =
        imageops::checkImageSize(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()));
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);

    if (fif == FIF_JP2 || fif == FIF_J2K)
        scaleToPrecision(dib.get(), imageclaim::jpeg2000Precisions(bytes));

    DecodedImage result;
    result.bitsPerPixel = int(FreeImage_GetBPP(dib.get()));
    result.image = toQImage(dib.get());
    if (result.image.isNull())
        return DecodedImage::failure(tr("The image cannot be converted for display."));
    return result;
}

} // namespace

int pixelLoadFlags(int format) {
    if (format == FIF_ICO)
        return ICO_MAKEALPHA;
    return format == FIF_PNG ? PNG_IGNOREGAMMA : 0;
}

DecodedImage decodeInProcess(const QByteArray& bytes, const QString& fileName) {
    return decodeHere(bytes, fileName, DirectReaders::Used);
}

DecodedImage decodeByLibrary(const QByteArray& bytes, const QString& fileName) {
    return decodeHere(bytes, fileName, DirectReaders::Skipped);
}

DecodedImage decode(const QByteArray& bytes, const QString& fileName) {
    return imagereaders::readByHelper(bytes, fileName);
}

QByteArray encode(const colorreduction::ReducedImage& image, Format format, QString* error) {
    initialise();
    t_lastMessage.clear();
    FREE_IMAGE_FORMAT fif = FIF_BMP;
    int flags = 0;
    switch (format) {
    case Format::Bmp:
        fif = FIF_BMP;
        flags = BMP_DEFAULT;
        break;
    case Format::Gif:
        fif = FIF_GIF;
        flags = GIF_DEFAULT;
        break;
    case Format::Png:
        fif = FIF_PNG;
        // zlib level 3 instead of the library's 6: on an 18-megapixel photo it encodes in less
        // than half the time for about a third more bytes, which keeps a PNG save of a camera
        // photo within seconds.
        flags = 3;
        break;
    case Format::Wbmp:
        fif = FIF_WBMP;
        flags = WBMP_DEFAULT;
        break;
    case Format::Psd:
        fif = FIF_PSD;
        flags = PSD_DEFAULT;
        break;
    }
    Dib dib = toDib(image);
    if (!dib) {
        *error = tr("There is not enough memory to encode the image.");
        return {};
    }
    if (!FreeImage_FIFSupportsExportBPP(fif, int(FreeImage_GetBPP(dib.get())))) {
        *error = tr("The format cannot store an image of %1 bits per pixel.")
                     .arg(FreeImage_GetBPP(dib.get()));
        return {};
    }
    Memory memory(FreeImage_OpenMemory(), &FreeImage_CloseMemory);
    if (!memory || !FreeImage_SaveToMemory(fif, dib.get(), memory.get(), flags)) {
        *error = tr("The image could not be encoded: %1").arg(t_lastMessage);
        return {};
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory.get(), &data, &size);
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace freeimagecodec
