#include "PngDirect.h"

#include "AlphaInPlace.h"
#include "ImageResult.h"
#include "RowCourier.h"
#include "SharedMemory.h"

#include <cmath>
#include <cstring>
#include <png.h>
#include <vector>

namespace pngdirect {

namespace {

struct Source {
    const QByteArray& bytes;
    qsizetype at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > std::size_t(source->bytes.size() - source->at))
        png_error(png, "the file ends early");
    std::memcpy(out, source->bytes.constData() + source->at, length);
    source->at += qsizetype(length);
}

[[noreturn]] void stop(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool transparentColour = false;
    bool gamma = false;
    double fileGamma = 0;
    bool interlaced = false;
};

// The functions that libpng may jump out of hold nothing that needs destroying.
bool readHeader(png_structp png, png_infop info, Header* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int interlace = PNG_INTERLACE_NONE;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
                 &interlace, nullptr, nullptr);
    header->interlaced = interlace != PNG_INTERLACE_NONE;
    header->transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->gamma = png_get_gAMA(png, info, &header->fileGamma) != 0;
    return true;
}

// Reads the rows BGRA (BGRX without alpha, the filler 0xFF): QImage's 32-bit layout on a
// little-endian machine. The general decoder reads them the same way (as BGR or BGRA, with
// minor errors let through) before its conversion adds the filler. The rows go into `rows`, or
// through the courier when there is one.
bool readRows(png_structp png, png_infop info, png_bytepp rows, RowCourier* courier, bool alpha,
              const Header& header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (header.gamma)
        png_set_gamma(png, 2.2, header.fileGamma);
    png_read_update_info(png, info);
    png_set_benign_errors(png, 1);
    if (courier) {
        for (png_uint_32 y = 0; y < header.height; ++y) {
            png_read_row(png, courier->take(int(y)), nullptr);
            courier->give(int(y));
        }
    } else {
        png_read_image(png, rows);
    }
    png_read_end(png, info);
    return true;
}

// Pictures from this size on are laid in by a courier.
constexpr qsizetype kCourierFromBytes = qsizetype(4) << 20;

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

std::optional<DecodedImage> decode(const QByteArray& bytes) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "rows are read in QImage's little-endian order");
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8))
        return std::nullopt;
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, ignore);
    if (!reader.png)
        return std::nullopt;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return std::nullopt;
    Source source{bytes};
    png_set_read_fn(reader.png, &source, readBytes);
    Header header;
    if (!readHeader(reader.png, reader.info, &header))
        return std::nullopt;
    const bool alpha = header.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    // A gamma the general decoder would correct by (any with alpha, else one far enough from the
    // screen's 2.2), or a transparent colour, is left to it.
    const bool gammaCorrects =
        header.gamma && (alpha || std::fabs(header.fileGamma * 2.2 - 1) > 0.04);
    if (header.bitDepth != 8 || (!alpha && header.colorType != PNG_COLOR_TYPE_RGB) ||
        header.transparentColour || gammaCorrects ||
        !imageops::checkImageSize(header.width, header.height).isEmpty())
        return std::nullopt;
    QImage image =
        sharedmemory::allocatePicture(int(header.width), int(header.height),
                                      alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // Row by row, a large picture's rows go through a courier; an interlaced one is read whole, as
    // its passes fill every row several times.
    std::optional<RowCourier> courier;
    std::vector<png_bytep> rows;
    if (!header.interlaced && image.sizeInBytes() >= kCourierFromBytes) {
        courier.emplace(image);
    } else {
        rows.resize(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y)
            rows[y] = image.scanLine(int(y));
    }
    if (!readRows(reader.png, reader.info, rows.data(), courier ? &*courier : nullptr, alpha,
                  header))
        return std::nullopt;
    if (courier)
        courier->finish();
    DecodedImage result;
    result.bitsPerPixel = alpha ? 32 : 24;
    if (alpha)
        alphainplace::premultiply(image);
    result.image = std::move(image);
    return result;
}

} // namespace pngdirect
