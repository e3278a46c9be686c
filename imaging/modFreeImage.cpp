#include "modFreeImage.h"

#include "DecoderHelper.h"
#include "FreeImageCodec.h"
#include "ImageClaim.h"
#include "LoadMode.h"
#include "MappedFile.h"
#include "RegularFile.h"
#include "SharedMemory.h"
#include "WebpDirect.h"
#include "modConvert.h"

#include <QFile>
#include <QSaveFile>

namespace modFreeImage {

namespace {

// One handler of the library's messages serves both this layer and the box's reading, which
// names the damage it found from them.
void ensureInitialised() {
    freeimagecodec::initialise();
}

QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

bool fitsPictureLimit(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

void setError(ImagingError* error, ImagingError value) {
    if (error)
        *error = value;
}

// The bitmap the library made, the input released when the caller asked; the input itself when
// the library made nothing.
FIBITMAP* takeResult(FIBITMAP* input, FIBITMAP* made, bool unloadSource) {
    if (!made)
        return input;
    if (unloadSource && made != input)
        FreeImage_Unload(input);
    return made;
}

// Applies a conversion to a 24-bit copy of the bitmap; nullptr when either step fails.
template <typename Step> FIBITMAP* via24Bits(FIBITMAP* bitmap, Step step) {
    FIBITMAP* bits24 = FreeImage_ConvertTo24Bits(bitmap);
    if (!bits24)
        return nullptr;
    FIBITMAP* result = step(bits24);
    FreeImage_Unload(bits24);
    return result;
}

FIBITMAP* quantize(FIBITMAP* bits24, FREE_IMAGE_QUANTIZE method, int paletteSize,
                   std::span<const RGBQUAD> reserve, int reserveSize) {
    if (paletteSize == 256)
        return FreeImage_ColorQuantize(bits24, method);
    // The reserve never reaches beyond the palette the caller handed in.
    const int available = static_cast<int>(reserve.size());
    if (reserveSize <= 0 || reserveSize > available)
        reserveSize = available;
    return FreeImage_ColorQuantizeEx(bits24, method, paletteSize, reserveSize,
                                     reserveSize > 0 ? const_cast<RGBQUAD*>(reserve.data())
                                                     : nullptr);
}

int resolveSide(const FISize& size, unsigned current, bool percent) {
    if (const auto* whole = std::get_if<std::int32_t>(&size))
        return *whole;
    if (const auto* factor = std::get_if<double>(&size)) {
        int pixels = modConvert::fncRoundClamped(*factor * current);
        if (percent)
            pixels = modConvert::fncRoundClamped(pixels / 100.0);
        return pixels;
    }
    return 0;
}

bool hasSize(const FISize& size) {
    return !std::holds_alternative<std::monostate>(size);
}

// A standard 8-bit-per-channel bitmap of any FreeImage image type; nullptr when none can be made.
FIBITMAP* to32Bits(FIBITMAP* bitmap) {
    if (FIBITMAP* direct = FreeImage_ConvertTo32Bits(bitmap))
        return direct;
    FIBITMAP* standard = freeimagecodec::eightBitsPerSample(bitmap);
    if (!standard)
        standard = FreeImage_ToneMapping(bitmap, FITMO_DRAGO03);
    if (!standard)
        return nullptr;
    FIBITMAP* result = FreeImage_ConvertTo32Bits(standard);
    FreeImage_Unload(standard);
    return result;
}

// A still WebP file read by our own reader straight into the picture handed back, as the
// library's loading gives it (alpha straight), or why it cannot be read; nullopt for what that
// reader leaves to the library: an animation, one that is no WebP after all.
std::optional<DecodedImage> readWebp(const QString& fileName) {
    QFile file;
    if (!regularfile::open(file, fileName))
        return std::nullopt;
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    return webpdirect::decode(contents.bytes, webpdirect::Alpha::Straight);
}

// Whether the file is of a kind our own readers take before the library: Netpbm by its content,
// TGA and PCX by the format the name gives.
bool readByOwnReaders(const QString& fileName, FREE_IMAGE_FORMAT format) {
    if (format == FIF_TARGA || format == FIF_PCX)
        return true;
    QFile file;
    if (!regularfile::open(file, fileName))
        return false;
    const QByteArray head = file.read(3);
    return head.size() == 3 && head[0] == 'P' && QByteArray("123456Ff").contains(head[1]) &&
           QChar(head[2]).isSpace();
}

// Why the library could not load the file, as the box's own reading of its content says: in the
// program's words, naming the damage where the format's reader knows it.
QString whyUnreadable(const QString& fileName) {
    constexpr qint64 kMaxBytes = qint64(1) << 30;
    QFile file;
    if (!regularfile::open(file, fileName) || file.size() > kMaxBytes)
        return {};
    return freeimagecodec::decodeInProcess(mappedfile::readWhole(file).bytes, fileName).error;
}

} // namespace

FREE_IMAGE_FORMAT fncFIGetFileType(const QString& path) {
    ensureInitialised();
    return FreeImage_GetFileType(nativeName(path).constData(), 0);
}

QString fncFIGetExtensionList(FREE_IMAGE_FORMAT format) {
    ensureInitialised();
    const char* list = FreeImage_GetFIFExtensionList(format);
    return list ? QString::fromLatin1(list) : QString();
}

QString fncFIGetPrimaryExtension(FREE_IMAGE_FORMAT format) {
    return fncFIGetExtensionList(format).section(QLatin1Char(','), 0, 0);
}

bool fncFIIsExtensionValid(FREE_IMAGE_FORMAT format, const QString& fileName,
                           Qt::CaseSensitivity compare) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString list = fncFIGetExtensionList(format) + QLatin1Char(',');
    return list.contains(fileName.mid(dot + 1), compare);
}

std::span<RGBQUAD> fncFIGetPalette(FIBITMAP* bitmap) {
    if (!bitmap)
        return {};
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (!palette)
        return {};
    return {palette, FreeImage_GetColorsUsed(bitmap)};
}

bool fncFIIsGreyscale(FIBITMAP* bitmap) {
    if (!bitmap)
        return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 1 && bpp != 4 && bpp != 8)
        return false;
    for (const RGBQUAD& entry : fncFIGetPalette(bitmap)) {
        if (entry.rgbRed != entry.rgbGreen || entry.rgbGreen != entry.rgbBlue)
            return false;
    }
    return true;
}

FIBITMAP* fncFIConvertColorDepth(FIBITMAP* bitmap, int conversion, bool unloadSource,
                                 BYTE threshold, FREE_IMAGE_DITHER dither,
                                 FREE_IMAGE_QUANTIZE quantizeMethod, int paletteSize,
                                 std::span<const RGBQUAD> reservePalette, int reserveSize) {
    if (!bitmap)
        return nullptr;
    const bool onlyPaletted = (conversion & kOnlyPaletted) != 0;
    const int target = conversion & ~kOnlyPaletted;
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const bool paletted = FreeImage_GetColorType(bitmap) == FIC_PALETTE;
    const bool needsConversion = onlyPaletted ? paletted : !fncFIIsGreyscale(bitmap);

    FIBITMAP* made = nullptr;
    switch (target) {
    case kThreshold1:
    case kDither1: {
        const auto toOneBit = [&](FIBITMAP* source) {
            return target == kThreshold1 ? FreeImage_Threshold(source, threshold)
                                         : FreeImage_Dither(source, dither);
        };
        made =
            (bpp == 4 || (bpp == 8 && paletted)) ? via24Bits(bitmap, toOneBit) : toOneBit(bitmap);
        break;
    }
    case kGreyscale4:
        if (bpp != 4) {
            made = FreeImage_ConvertTo4Bits(bitmap);
        } else if (needsConversion) {
            if (FIBITMAP* bits8 = FreeImage_ConvertTo8Bits(bitmap)) {
                made = FreeImage_ConvertTo4Bits(bits8);
                FreeImage_Unload(bits8);
            }
        }
        break;
    case kQuantize8: {
        paletteSize = std::clamp(paletteSize, 2, 256);
        const auto quantizeAt = [&](FIBITMAP* bits24) {
            return quantize(bits24, quantizeMethod, paletteSize, reservePalette, reserveSize);
        };
        if (bpp == 8) {
            if (paletteSize != 256)
                made = via24Bits(bitmap, quantizeAt);
        } else if (bpp == 24) {
            made = quantizeAt(bitmap);
        } else {
            made = via24Bits(bitmap, quantizeAt);
        }
        break;
    }
    case kGreyscale8:
        if (bpp != 4 && bpp != 8)
            made = FreeImage_ConvertTo8Bits(bitmap);
        else if (needsConversion)
            made = via24Bits(bitmap, FreeImage_ConvertTo8Bits);
        else if (bpp == 4)
            made = FreeImage_ConvertTo8Bits(bitmap);
        break;
    case kBits15:
        if (bpp != 15)
            made = FreeImage_ConvertTo16Bits555(bitmap);
        break;
    case kBits16:
        if (bpp != 16)
            made = FreeImage_ConvertTo16Bits565(bitmap);
        break;
    case kBits24:
        if (bpp != 24)
            made = FreeImage_ConvertTo24Bits(bitmap);
        break;
    case kBits32:
        if (bpp != 32)
            made = FreeImage_ConvertTo32Bits(bitmap);
        break;
    case kReadyForRescale:
        if (bpp == 1)
            made = FreeImage_ConvertTo24Bits(bitmap);
        else if (bpp == 4)
            made = FreeImage_ConvertTo8Bits(bitmap);
        break;
    default:
        break;
    }
    return takeResult(bitmap, made, unloadSource);
}

FIBITMAP* fncFIRescale(FIBITMAP* bitmap, FISize width, FISize height, bool percent,
                       bool unloadSource, FREE_IMAGE_FILTER filter) {
    if (!bitmap)
        return nullptr;
    const unsigned sourceWidth = FreeImage_GetWidth(bitmap);
    const unsigned sourceHeight = FreeImage_GetHeight(bitmap);
    int newWidth = resolveSide(width, sourceWidth, percent);
    int newHeight = resolveSide(height, sourceHeight, percent);
    if (newWidth <= 0 && newHeight <= 0)
        return bitmap;
    const double ratio = double(sourceWidth) / sourceHeight;
    if (newHeight <= 0)
        newHeight = modConvert::fncRoundClamped(newWidth / ratio);
    else if (newWidth <= 0)
        newWidth = modConvert::fncRoundClamped(ratio * newHeight);
    if (!fitsPictureLimit(newWidth, newHeight))
        return bitmap;
    return takeResult(bitmap, FreeImage_Rescale(bitmap, newWidth, newHeight, filter), unloadSource);
}

QImage fncFIToPicture(FIBITMAP* bitmap, bool unloadSource) {
    if (!bitmap)
        return {};
    QImage picture;
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    if (fitsPictureLimit(width, height)) {
        if (FIBITMAP* bits32 = to32Bits(bitmap)) {
            const bool transparent = FreeImage_IsTransparent(bitmap);
            picture = sharedmemory::allocatePicture(int(width), int(height),
                                                    transparent ? QImage::Format_ARGB32
                                                                : QImage::Format_RGB32);
            for (unsigned y = 0; y < height && !picture.isNull(); ++y) {
                // FreeImage stores rows bottom-up.
                const BYTE* source = FreeImage_GetScanLine(bits32, height - 1 - y);
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
                for (unsigned x = 0; x < width; ++x, source += 4) {
                    line[x] =
                        qRgba(source[FI_RGBA_RED], source[FI_RGBA_GREEN], source[FI_RGBA_BLUE],
                              transparent ? source[FI_RGBA_ALPHA] : 255);
                }
            }
            FreeImage_Unload(bits32);
        }
    }
    if (unloadSource)
        FreeImage_Unload(bitmap);
    return picture;
}

FIBITMAP* fncFIFromPicture(const QImage& picture) {
    if (picture.isNull())
        return nullptr;
    ensureInitialised();
    const bool alpha = picture.hasAlphaChannel();
    const QImage source =
        picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    const int bytesPerPixel = alpha ? 4 : 3;
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bytesPerPixel * 8, FI_RGBA_RED_MASK,
                                          FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!bitmap)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        BYTE* target = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x, target += bytesPerPixel) {
            target[FI_RGBA_RED] = BYTE(qRed(line[x]));
            target[FI_RGBA_GREEN] = BYTE(qGreen(line[x]));
            target[FI_RGBA_BLUE] = BYTE(qBlue(line[x]));
            if (alpha)
                target[FI_RGBA_ALPHA] = BYTE(qAlpha(line[x]));
        }
    }
    return bitmap;
}

QImage fncFILoadPictureInProcess(const QString& fileName, FISize width, FISize height, bool percent,
                                 FREE_IMAGE_FILTER filter, int& formatCode, ImagingError* error,
                                 QString* why) {
    if (fileName.isEmpty())
        return {};
    ensureInitialised();
    const QByteArray name = nativeName(fileName);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.constData());
    formatCode = format;
    // Netpbm files (known by their content, whatever their name), TGA and PCX go through the
    // box's reading, whose own readers read the kinds the library misreads.
    if (!hasSize(width) && !hasSize(height) && readByOwnReaders(fileName, format)) {
        QFile file;
        constexpr qint64 kMaxBytes = qint64(1) << 30;
        const DecodedImage read = regularfile::open(file, fileName) && file.size() <= kMaxBytes
                                      ? freeimagecodec::decodeInProcess(file.readAll(), fileName)
                                      : DecodedImage::failure(QString());
        if (!read.ok()) {
            setError(error, ImagingError::InvalidPicture);
            if (why)
                *why = read.error;
        }
        return read.image;
    }
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        setError(error, ImagingError::InvalidPicture);
        return {};
    }
    // A PSD goes through the box's reading, which checks the file's structure and leaves out
    // the image resources before the library's reader sees it.
    if (format == FIF_PSD && !hasSize(width) && !hasSize(height)) {
        QFile file;
        constexpr qint64 kMaxPsdBytes = qint64(1) << 30;
        const QImage picture = regularfile::open(file, fileName) && file.size() <= kMaxPsdBytes
                                   ? freeimagecodec::decodeInProcess(file.readAll(), fileName).image
                                   : QImage();
        if (picture.isNull())
            setError(error, ImagingError::InvalidPicture);
        return picture;
    }
    if (format == FIF_WEBP && !hasSize(width) && !hasSize(height)) {
        if (std::optional<DecodedImage> read = readWebp(fileName)) {
            // A damaged file goes no further: the library would take the whole picture's memory
            // again before it found the damage.
            if (!read->ok()) {
                setError(error, ImagingError::InvalidPicture);
                if (why)
                    *why = read->error;
            }
            return std::move(read->image);
        }
    }
    // Where the format allows it, the size is read first so that a hostile header cannot make
    // the library allocate an absurd bitmap.
    if (FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = FreeImage_Load(format, name.constData(), FIF_LOAD_NOPIXELS);
        const bool fits =
            header && fitsPictureLimit(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
        if (header)
            FreeImage_Unload(header);
        if (!fits) {
            setError(error, ImagingError::InvalidPicture);
            if (why)
                *why = whyUnreadable(fileName);
            return {};
        }
    }
    FIBITMAP* bitmap =
        FreeImage_Load(format, name.constData(), freeimagecodec::pixelLoadFlags(format));
    if (!bitmap) {
        setError(error, ImagingError::InvalidPicture);
        if (why)
            *why = whyUnreadable(fileName);
        return {};
    }
    if (format == FIF_JP2 || format == FIF_J2K) {
        QFile file;
        if (regularfile::open(file, fileName))
            freeimagecodec::scaleToPrecision(bitmap,
                                             imageclaim::jpeg2000Precisions(file, file.size()));
    }
    if (hasSize(width) || hasSize(height)) {
        bitmap =
            fncFIConvertColorDepth(bitmap, kReadyForRescale, true, 128, FID_FS, FIQ_WUQUANT, 256);
        bitmap = fncFIRescale(bitmap, width, height, percent, true, filter);
    }
    QImage picture = fncFIToPicture(bitmap, true);
    if (picture.isNull())
        setError(error, ImagingError::InvalidPicture);
    return picture;
}

QByteArray fncPackSize(const FISize& size) {
    return decoderhelper::pack(qint32(size.index()),
                               qint32(hasSize(size) && std::holds_alternative<std::int32_t>(size)
                                          ? std::get<std::int32_t>(size)
                                          : 0),
                               std::holds_alternative<double>(size) ? std::get<double>(size) : 0.0);
}

FISize fncUnpackSize(QDataStream& in) {
    qint32 kind = 0, whole = 0;
    double fraction = 0;
    in >> kind >> whole >> fraction;
    if (kind == 1)
        return std::int32_t(whole);
    if (kind == 2)
        return fraction;
    return {};
}

QImage fncFILoadPicture(const QString& fileName, FISize width, FISize height, bool percent,
                        FREE_IMAGE_FILTER filter, int& formatCode, ImagingError* error) {
    if (fileName.isEmpty())
        return {};
    // The library runs in the decoder helper, where a hostile file can only end the helper.
    const decoderhelper::Reply reply =
        decoderhelper::run(decoderhelper::Job::FreeImageFile,
                           decoderhelper::pack(fileName) + fncPackSize(width) +
                               fncPackSize(height) + decoderhelper::pack(percent, qint32(filter)));
    formatCode = reply.helperFailed ? FreeImage_GetFIFFromFilename(nativeName(fileName).constData())
                                    : reply.number;
    if (reply.image.isNull())
        setError(error, ImagingError::InvalidPicture);
    return reply.image;
}

bool fncFISavePicture(const QImage& picture, const QString& fileName, int& formatCode, int flags,
                      FISize width, FISize height, bool percent, FREE_IMAGE_FILTER filter,
                      ImagingError* error) {
    if (picture.isNull()) {
        setError(error, ImagingError::ObjectNotSet);
        return false;
    }
    FIBITMAP* bitmap = fncFIFromPicture(picture);
    if (!bitmap) {
        setError(error, ImagingError::InvalidPicture);
        return false;
    }
    if (hasSize(width) || hasSize(height)) {
        bitmap = fncFIConvertColorDepth(bitmap, kReadyForRescale, true);
        bitmap = fncFIRescale(bitmap, width, height, percent, true, filter);
    }
    if (formatCode == FIF_UNKNOWN)
        formatCode = FreeImage_GetFIFFromFilename(nativeName(fileName).constData());
    if (formatCode == FIF_UNKNOWN) {
        FreeImage_Unload(bitmap);
        return false;
    }
    const auto format = static_cast<FREE_IMAGE_FORMAT>(formatCode);
    QString target = fileName;
    if (!fncFIIsExtensionValid(format, target, Qt::CaseSensitive))
        target += QLatin1Char('.') + fncFIGetPrimaryExtension(format);

    // Encoded in memory first, then written through a save file, so a failed save never leaves
    // a partial file or destroys the previous one.
    bool saved = false;
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (memory && FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        QSaveFile file(target);
        if (FreeImage_AcquireMemory(memory, &data, &size) && file.open(QIODevice::WriteOnly) &&
            file.write(reinterpret_cast<const char*>(data), size) == qint64(size))
            saved = file.commit();
    }
    if (memory)
        FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return saved;
}

} // namespace modFreeImage
