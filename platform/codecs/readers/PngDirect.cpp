#include "PngDirect.h"

#include "AlphaInPlace.h"
#include "Cancellation.h"
#include "ImageResult.h"
#include "PngStream.h"
#include "RowCourier.h"
#include "SharedMemory.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <png.h>
#include <vector>

namespace pngdirect {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

constexpr char kEndsEarly[] = "the file ends early";

struct Source {
    // A file read a piece at a time is read a few hundred kilobytes at once: the decoder asks for
    // a chunk's head, then its data, a few kilobytes each.
    explicit Source(const filepieces::Reader& file)
        : file(file), spans(file, std::size_t(256) << 10) {}
    // From here on the file is read ahead of the decoder, on a thread of its own: for its rows.
    void readAhead() { ahead.emplace(file, at, std::size_t(1) << 20); }

    const filepieces::Reader& file;
    filepieces::Spans spans;
    std::optional<filepieces::ReadAhead> ahead;
    qint64 at = 0;
    const cancellation::Token* token = cancellation::current(); // of the work reading it
};

// The decoder reads its data a few kilobytes at a time: a cancelled read ends at the next.
void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (cancellation::requested(source->token))
        png_error(png, "cancelled");
    if (source->ahead) {
        if (!source->ahead->take(out, length))
            png_error(png, kEndsEarly);
    } else {
        std::size_t available = 0;
        const uchar* bytes = source->spans.at(source->at, length, &available);
        if (!bytes)
            png_error(png, kEndsEarly);
        std::memcpy(out, bytes, length);
    }
    source->at += qint64(length);
}

// libpng's words for why it stopped, kept where its error handler can write them without
// allocating (it jumps out right after).
struct Stop {
    char message[160] = {};
};

[[noreturn]] void stop(png_structp png, png_const_charp message) {
    if (auto* kept = static_cast<Stop*>(png_get_error_ptr(png)); kept && message)
        std::strncpy(kept->message, message, sizeof kept->message - 1);
    png_longjmp(png, 1);
}

// The cause of a stop in the program's words. libpng names a chunk whose checksum fails or whose
// compressed data is corrupt before a colon ("IDAT: CRC error").
QString cause(const Stop& stop) {
    const QByteArray message(stop.message);
    QString why;
    if (message.endsWith("CRC error"))
        why = message.startsWith("IHDR:")   ? tr("its header fails its checksum.")
              : message.startsWith("IDAT:") ? tr("its pixel data fails its checksum.")
                                            : tr("a part of it fails its checksum.");
    else if (message == kEndsEarly)
        why = tr("its data ends early.");
    else if (message.contains("Not enough image data"))
        why = tr("its pixel data ends before its last row.");
    else if (message.startsWith("IDAT:"))
        why = tr("its compressed pixel data is corrupt.");
    else if (message.contains("IHDR"))
        why = tr("its header is not one of a PNG picture.");
    else
        why = tr("its data is corrupt.");
    return tr("The image is damaged: %1").arg(why);
}

void ignore(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int channels = 0; // stored: a palette index counts as one
    bool transparentColour = false;
    bool interlaced = false;
};

// The functions that libpng may jump out of hold nothing that needs destroying.
bool readHeader(png_structp png, png_infop info, Header* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Text says nothing of the pixels, and libpng would inflate every compressed text chunk it
    // passes, megabytes each: they are passed over (their check sums still read). The metadata
    // is read from the file apart, within its bound.
    static constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    png_read_info(png, info);
    int interlace = PNG_INTERLACE_NONE;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType,
                 &interlace, nullptr, nullptr);
    header->interlaced = interlace != PNG_INTERLACE_NONE;
    header->channels = png_get_channels(png, info);
    header->transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    return true;
}

bool hasAlpha(const Header& header) {
    return (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || header.transparentColour;
}

// Asks for every row as BGRA of 8 bits a channel (BGRX without alpha, the filler 0xFF), QImage's
// 32-bit layout on a little-endian machine, whatever the file stores: a palette or grey expanded
// to colours, a transparent colour to alpha, and 16-bit samples by their high byte, as stored.
// False when libpng would lay the rows any other way.
bool askForBgra(png_structp png, png_infop info, const Header& header) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!hasAlpha(header))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == std::size_t(header.width) * 4;
}

// A grey file without a transparent grey, whose bands are handed out as one grey byte a pixel:
// the value askForBgra would give each of the pixel's three colours.
bool bandsInGrey(const Header& header) {
    return header.colorType == PNG_COLOR_TYPE_GRAY && !header.transparentColour;
}

bool askForGrey(png_structp png, png_infop info, const Header& header) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == std::size_t(header.width);
}

// Reads the rows as askForBgra lays them, minor errors let through. The general decoder reads an
// 8-bit RGB or RGBA file the same way (as BGR or BGRA) before its conversion adds the filler. The
// rows go into `rows`, or through the courier when there is one.
bool readRows(png_structp png, png_infop info, png_bytepp rows, RowCourier* courier,
              const Header& header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!askForBgra(png, info, header))
        png_error(png, "the rows are not laid as asked");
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

// Sums of factor x factor blocks of BGRA (or BGRX) rows, one block column after another.
class BlockAverage {
  public:
    BlockAverage(int width, int factor, bool alpha)
        : m_width(width), m_factor(factor), m_alpha(alpha),
          m_sums(std::size_t((width + factor - 1) / factor) * 4) {}

    void add(const png_byte* row) {
        std::uint64_t* sum = m_sums.data();
        for (int x = 0; x < m_width; x += m_factor, sum += 4) {
            const int end = std::min(m_width, x + m_factor);
            std::uint64_t b = 0, g = 0, r = 0, a = 0;
            for (const png_byte* p = row + x * 4; p < row + end * 4; p += 4) {
                if (m_alpha) {
                    b += std::uint32_t(p[0]) * p[3];
                    g += std::uint32_t(p[1]) * p[3];
                    r += std::uint32_t(p[2]) * p[3];
                    a += p[3];
                } else {
                    b += p[0];
                    g += p[1];
                    r += p[2];
                }
            }
            sum[0] += b;
            sum[1] += g;
            sum[2] += r;
            sum[3] += a;
        }
        ++m_rows;
    }

    // Lays the averages of the rows added into `out` (with alpha, of the colours multiplied by
    // it) and starts the next band of rows.
    void flush(QRgb* out) {
        const std::uint64_t* sum = m_sums.data();
        for (int x = 0, column = 0; x < m_width; x += m_factor, ++column, sum += 4) {
            const std::uint64_t count = std::uint64_t(std::min(m_factor, m_width - x)) * m_rows;
            if (m_alpha) {
                const std::uint64_t scale = count * 255;
                out[column] =
                    qRgba(int((sum[2] + scale / 2) / scale), int((sum[1] + scale / 2) / scale),
                          int((sum[0] + scale / 2) / scale), int((sum[3] + count / 2) / count));
            } else {
                out[column] =
                    qRgb(int((sum[2] + count / 2) / count), int((sum[1] + count / 2) / count),
                         int((sum[0] + count / 2) / count));
            }
        }
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_rows = 0;
    }

  private:
    int m_width;
    int m_factor;
    bool m_alpha;
    std::vector<std::uint64_t> m_sums;
    int m_rows = 0;
};

// Reads every row as askForBgra lays them into `row` (the width's BGRA bytes) and shrinks each
// band of `factor` rows through `blocks` into a row of `out`. Everything it fills is the caller's:
// libpng's jump out of a damaged file must pass no destructor.
bool readShrunk(png_structp png, png_infop info, const Header& header, int factor, png_bytep row,
                BlockAverage& blocks, QImage& out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!askForBgra(png, info, header))
        return false;
    for (png_uint_32 y = 0; y < header.height; ++y) {
        png_read_row(png, row, nullptr);
        blocks.add(row);
        if ((y + 1) % png_uint_32(factor) == 0 || y + 1 == header.height)
            blocks.flush(reinterpret_cast<QRgb*>(out.scanLine(int(y) / factor)));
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

std::optional<QSize> imageSize(const QByteArray& bytes) {
    if (bytes.size() < 24 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8))
        return std::nullopt;
    const auto* ihdr = reinterpret_cast<const png_byte*>(bytes.constData()) + 16;
    const png_uint_32 width = png_get_uint_32(ihdr);
    const png_uint_32 height = png_get_uint_32(ihdr + 4);
    if (width > png_uint_32(INT32_MAX) || height > png_uint_32(INT32_MAX))
        return std::nullopt;
    return QSize(int(width), int(height));
}

QImage decodeReduced(const QByteArray& bytes, QSize covering) {
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) ||
        covering.isEmpty())
        return {};
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, ignore);
    if (!reader.png)
        return {};
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return {};
    const filepieces::Reader file(bytes);
    Source source(file);
    png_set_read_fn(reader.png, &source, readBytes);
    Header header;
    if (!readHeader(reader.png, reader.info, &header)) {
        cancellation::throwIfRequested();
        return {};
    }
    if (header.interlaced || !imageops::checkImageSize(header.width, header.height).isEmpty())
        return {};
    const int factor = int(std::min(header.width / png_uint_32(covering.width()),
                                    header.height / png_uint_32(covering.height())));
    if (factor < 2)
        return {};
    const bool alpha = hasAlpha(header);
    QImage out(int((header.width + png_uint_32(factor) - 1) / png_uint_32(factor)),
               int((header.height + png_uint_32(factor) - 1) / png_uint_32(factor)),
               alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    std::vector<png_byte> row(std::size_t(header.width) * 4);
    BlockAverage blocks(int(header.width), factor, alpha);
    if (!readShrunk(reader.png, reader.info, header, factor, row.data(), blocks, out)) {
        cancellation::throwIfRequested();
        return {};
    }
    return out;
}

bool takes(QByteArrayView head) {
    return head.size() >= 8 && !png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8);
}

std::optional<DecodedImage> decode(const QByteArray& bytes) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "rows are read in QImage's little-endian order");
    if (!takes(bytes))
        return std::nullopt;
    Stop stopped;
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stopped, stop, ignore);
    if (!reader.png)
        return std::nullopt;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return std::nullopt;
    const filepieces::Reader file(bytes);
    Source source(file);
    png_set_read_fn(reader.png, &source, readBytes);
    Header header;
    if (!readHeader(reader.png, reader.info, &header)) {
        cancellation::throwIfRequested(); // its reads were refused: nothing is wrong with it
        return DecodedImage::failure(cause(stopped));
    }
    // A gamma is left alone, on this road as on every other.
    const QString tooLarge = imageops::checkImageSize(header.width, header.height);
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, true);
    const bool alpha = hasAlpha(header);
    QImage image =
        sharedmemory::allocatePicture(int(header.width), int(header.height),
                                      alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return DecodedImage::failure(tr("There is not enough memory to read the image."));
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
    if (!readRows(reader.png, reader.info, rows.data(), courier ? &*courier : nullptr, header)) {
        cancellation::throwIfRequested();
        return DecodedImage::failure(cause(stopped));
    }
    if (courier)
        courier->finish();
    DecodedImage result;
    result.bitsPerPixel = header.bitDepth * header.channels; // as the file stores them
    if (alpha)
        alphainplace::premultiply(image);
    result.image = std::move(image);
    return result;
}

namespace {

// What decode reads itself and hands out row by row: any kind within the bounds that is not
// interlaced (an interlaced picture's passes fill every row several times, to the last).
bool readsInBands(const Header& header) {
    return !header.interlaced && imageops::checkImageSize(header.width, header.height).isEmpty();
}

// What pngstream decodes: 8-bit RGB or RGBA without a transparent colour.
bool streams(const Header& header) {
    return header.bitDepth == 8 &&
           (header.colorType == PNG_COLOR_TYPE_RGB ||
            header.colorType == PNG_COLOR_TYPE_RGB_ALPHA) &&
           !header.transparentColour;
}

// Rows read as decode reads them, a band at a time, in three steps that libpng may jump out of
// and that hold nothing needing destruction.
bool startRows(png_structp png, png_infop info, const Header& header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!(bandsInGrey(header) ? askForGrey(png, info, header) : askForBgra(png, info, header)))
        return false;
    png_set_benign_errors(png, 1);
    return true;
}

bool readBand(png_structp png, png_bytepp rows, int count) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int r = 0; r < count; ++r)
        png_read_row(png, rows[r], nullptr);
    return true;
}

bool endRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, info);
    return true;
}

// A reader past the header of `bytes`; false when the data is no PNG whose header can be read.
bool openReader(Reader& reader, Source& source, Header& header) {
    std::size_t available = 0;
    const uchar* signature = source.spans.at(0, 8, &available);
    if (!signature || png_sig_cmp(signature, 0, 8))
        return false;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop, ignore);
    if (!reader.png)
        return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return false;
    png_set_read_fn(reader.png, &source, readBytes);
    return readHeader(reader.png, reader.info, &header);
}

} // namespace

std::optional<rowbands::Picture> bandedPicture(const QByteArray& bytes) {
    Reader reader;
    const filepieces::Reader file(bytes);
    Source source(file);
    Header header;
    if (!openReader(reader, source, header) || !readsInBands(header))
        return std::nullopt;
    return rowbands::Picture{QSize(int(header.width), int(header.height)), hasAlpha(header),
                             bandsInGrey(header)};
}

bool decodeBands(const filepieces::Reader& file, const rowbands::TakeBand& take, QString* why) {
    Reader reader;
    Source source(file);
    Header header;
    if (!openReader(reader, source, header) || !readsInBands(header)) {
        *why = QStringLiteral("the PNG is not of a kind read in bands");
        return false;
    }
    if (streams(header))
        return pngstream::decodeBands(file, take, why);
    // Every other kind through libpng, with decode's own settings: the same pixels.
    const int width = int(header.width), height = int(header.height);
    const QImage::Format format = bandsInGrey(header) ? QImage::Format_Grayscale8
                                  : hasAlpha(header)  ? QImage::Format_ARGB32
                                                      : QImage::Format_RGB32;
    const auto damaged = [why] {
        *why = QStringLiteral("the PNG data is damaged or ends early");
        return false;
    };
    source.readAhead();
    if (!startRows(reader.png, reader.info, header))
        return damaged();
    const int bandRows = rowbands::bandRows(width);
    std::vector<png_bytep> rows(std::size_t(bandRows), nullptr);
    for (int first = 0; first < height; first += bandRows) {
        QImage band(width, std::min(bandRows, height - first), format);
        if (band.isNull()) {
            *why = tr("There is not enough memory to read the image.");
            return false;
        }
        for (int r = 0; r < band.height(); ++r)
            rows[std::size_t(r)] = band.scanLine(r);
        if (!readBand(reader.png, rows.data(), band.height()))
            return damaged();
        if (!take(std::move(band))) {
            *why = QStringLiteral("the reading was stopped");
            return false;
        }
    }
    return endRows(reader.png, reader.info) || damaged();
}

} // namespace pngdirect
