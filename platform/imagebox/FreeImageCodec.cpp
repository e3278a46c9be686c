/*
 * Decodes image bytes into the working QImage format, and encodes reduced-colour images as BMP,
 * GIF, PNG, WBMP or PSD, using FreeImage on memory buffers. decode takes the format from the
 * bytes, or else from the file name. It checks the picture's size before pixels are decoded when
 * the size can be learned cheaply, then loads, checks again and converts to 32 bits. encode builds
 * a FreeImage bitmap from the ReducedImage and saves it to a memory stream. FreeImage messages are
 * kept per thread in t_lastMessage, cleared at the start of each call and added to failure text.
 */
#include "FreeImageCodec.h"

#include "ImageResult.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <memory>

namespace freeimagecodec {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// thread_local because FreeImage reports through one global callback while decode and encode may
// run on several threads at once.
thread_local QString t_lastMessage;

void recordMessage(FREE_IMAGE_FORMAT, const char* message) {
    t_lastMessage = QString::fromUtf8(message ? message : "");
}

void initialise() {
    // The static initializer runs exactly once, and thread-safely, before any FreeImage call made
    // here.
    static const bool done = [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(recordMessage);
        return true;
    }();
    Q_UNUSED(done);
}

using Dib = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;
using Memory = std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)>;

Dib makeDib(FIBITMAP* dib) {
    return Dib(dib, &FreeImage_Unload);
}

Memory openMemory(const QByteArray& bytes) {
    // FreeImage only reads from the buffer when it is given one.
    return Memory(
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())),
                             DWORD(bytes.size())),
        &FreeImage_CloseMemory);
}

// Little-endian 16-bit read; callers check the length first.
quint16 le16(const QByteArray& b, int at) {
    return quint16(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Sizes of formats whose FreeImage plug-in cannot read a header alone; 0 x 0 when unknown.
QSize sniffSize(const QByteArray& bytes, FREE_IMAGE_FORMAT fif) {
    // A GIF's logical screen width and height follow its six-byte signature.
    if (fif == FIF_GIF && bytes.size() >= 10)
        return {le16(bytes, 6), le16(bytes, 8)};
    // PCX holds Xmin, Ymin, Xmax, Ymax from byte 4 with inclusive bounds, so the width is Xmax -
    // Xmin + 1: 0 and 639 give 640.
    if (fif == FIF_PCX && bytes.size() >= 12)
        return {le16(bytes, 8) - le16(bytes, 4) + 1, le16(bytes, 10) - le16(bytes, 6) + 1};
    return {};
}

QImage toQImage(FIBITMAP* source) {
    Dib standard = makeDib(nullptr);
    FIBITMAP* dib = source;
    if (FreeImage_GetImageType(source) != FIT_BITMAP) {
        standard = makeDib(FreeImage_ConvertToStandardType(source, TRUE));
        dib = standard.get();
        if (!dib)
            return {};
    }
    // Transparency is judged before the 32-bit conversion, on the image as stored. Without it,
    // alpha is forced to 255 and the result is RGB32.
    const bool alpha = FreeImage_IsTransparent(dib) != FALSE;
    Dib converted = makeDib(FreeImage_ConvertTo32Bits(dib));
    if (!converted)
        return {};
    const int width = int(FreeImage_GetWidth(converted.get()));
    const int height = int(FreeImage_GetHeight(converted.get()));
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const BYTE* src = FreeImage_GetScanLine(converted.get(), height - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, src += 4) {
            // The FI_RGBA_* constants give each channel's byte offset within a FreeImage pixel on
            // this platform.
            dst[x] = qRgba(src[FI_RGBA_RED], src[FI_RGBA_GREEN], src[FI_RGBA_BLUE],
                           alpha ? src[FI_RGBA_ALPHA] : 255);
        }
    }
    return imageops::toWorkingFormat(std::move(image));
}

// Gray8 is always written at 8 bits; other kinds use image.bits. Rows are flipped bottom-up as in
// toQImage. A null bitmap is returned when allocation fails.
Dib toDib(const colorreduction::ReducedImage& image) {
    using Kind = colorreduction::ReducedImage::Kind;
    const int bpp = image.kind == Kind::Gray8 ? 8 : image.bits;
    Dib dib = makeDib(FreeImage_Allocate(image.width, image.height, bpp));
    if (!dib)
        return dib;
    if (bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib.get());
        // A Palette image's colours fill the first entries and black fills the rest, e.g. 4 bits
        // gives 16 entries, and a 10-colour palette leaves entries 10-15 black. Other kinds get a
        // grey ramp.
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
            // Indexed rows are copied byte for byte, image.stride bytes per row.
            std::memcpy(dst, src, std::size_t(image.stride));
            continue;
        }
        // Deeper rows hold R, G, B and, at 32 bits, A in that order. Each channel is moved to the
        // offset FreeImage expects.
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
    // 3780 dots per metre is 96 dots per inch (3780 × 0.0254 ≈ 96).
    FreeImage_SetDotsPerMeterX(dib.get(), 3780);
    FreeImage_SetDotsPerMeterY(dib.get(), 3780);
    return dib;
}

} // namespace

DecodedImage decode(const QByteArray& bytes, const QString& fileName) {
    initialise();
    t_lastMessage.clear();
    Memory memory = openMemory(bytes);
    if (!memory)
        return DecodedImage::failure(tr("There is not enough memory to read the file."));
    // The content decides first; the extension is only a fallback for data FreeImage does not
    // recognise.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(QFileInfo(fileName).fileName().toUtf8().constData());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return DecodedImage::failure(tr("The file is no image of a known format."));

    QSize size;
    // Formats that can load headers alone give their size cheaply. The stream must then be rewound
    // before the full load reads it again.
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        Dib header = makeDib(FreeImage_LoadFromMemory(fif, memory.get(), FIF_LOAD_NOPIXELS));
        if (!header)
            return DecodedImage::failure(tr("The image cannot be read: %1").arg(t_lastMessage));
        size = QSize(int(FreeImage_GetWidth(header.get())), int(FreeImage_GetHeight(header.get())));
        FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
    } else {
        size = sniffSize(bytes, fif);
    }
    // An empty size means it is unknown, and the early check is skipped. The loaded bitmap is
    // checked again below in every case.
    if (!size.isEmpty()) {
        const QString tooLarge = imageops::checkImageSize(size.width(), size.height());
        if (!tooLarge.isEmpty())
            return DecodedImage::failure(tooLarge, size.width() > 0 && size.height() > 0);
    }

    Dib dib = makeDib(FreeImage_LoadFromMemory(fif, memory.get(), 0));
    if (!dib || !FreeImage_HasPixels(dib.get()))
        return DecodedImage::failure(tr("The image cannot be read: %1").arg(t_lastMessage));
    const QString tooLarge =
        imageops::checkImageSize(FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()));
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);

    DecodedImage result;
    // The depth as stored, before the conversion to 32 bits.
    result.bitsPerPixel = int(FreeImage_GetBPP(dib.get()));
    result.image = toQImage(dib.get());
    if (result.image.isNull())
        return DecodedImage::failure(tr("The image cannot be converted for display."));
    return result;
}

QByteArray encode(const colorreduction::ReducedImage& image, Format format, QString* error) {
    initialise();
    t_lastMessage.clear();
    // The initial values apply if format matches no case below.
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
        flags = PNG_DEFAULT;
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
    // Checked before saving, so the message can name the depth the format refuses.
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
    // The pointer refers to the stream's own buffer, which is freed with the stream, so the bytes
    // are copied into the QByteArray before memory goes out of scope.
    FreeImage_AcquireMemory(memory.get(), &data, &size);
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace freeimagecodec
