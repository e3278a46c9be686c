#include "TiffCodec.h"

#include "ByteChecksum.h"
#include "Cancellation.h"
#include "ImageClaim.h"
#include "ImageResult.h"
#include "Parallel.h"
#include "PixelMemory.h"
#include "ZlibPieceChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace tiffcodec {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// libtiff reports through process-wide handlers; keep the last message of this thread.
thread_local QString t_lastMessage;

void recordError(const char* module, const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    t_lastMessage = QString::fromUtf8(buffer);
    Q_UNUSED(module);
}

void quietWarning(const char*, const char*, va_list) {}

// A growable file in memory behind libtiff's client procedures; or, when `pieces` is set, a file
// read from there a piece at a time, and not written.
struct MemoryFile {
    QByteArray data;
    toff_t position = 0;
    const cancellation::Token* token = cancellation::current(); // of the work reading it
    bytechecksum::Running* taken = nullptr; // when set, sums the bytes the library takes in
    const filepieces::Reader* pieces = nullptr;
    toff_t size() const { return toff_t(pieces ? pieces->size() : data.size()); }
};

// The library reads a strip or a tile at a time: a cancelled read fails at the next.
tmsize_t memRead(thandle_t h, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(h);
    if (cancellation::requested(file->token))
        return -1;
    if (file->position >= file->size())
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(file->size() - file->position));
    if (!file->pieces)
        std::memcpy(buffer, file->data.constData() + file->position, std::size_t(n));
    else if (!file->pieces->read(qint64(file->position), buffer, std::size_t(n)))
        return -1;
    if (file->taken)
        file->taken->add(static_cast<const char*>(buffer), std::size_t(n)); // what it decodes
    file->position += toff_t(n);
    return n;
}

tmsize_t memWrite(thandle_t h, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(h);
    if (file->pieces)
        return -1;
    const toff_t end = file->position + toff_t(size);
    if (end > toff_t(file->data.size()))
        file->data.resize(qsizetype(end));
    std::memcpy(file->data.data() + file->position, buffer, std::size_t(size));
    file->position = end;
    return size;
}

toff_t memSeek(thandle_t h, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->size();
    file->position = base + offset;
    return file->position;
}

int memClose(thandle_t) {
    return 0;
}
toff_t memSize(thandle_t h) {
    return static_cast<MemoryFile*>(h)->size();
}
int memMap(thandle_t, void**, toff_t*) {
    return 0;
}
void memUnmap(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

Tiff open(MemoryFile& file, const char* mode) {
    subInstallMessageHandlers();
    t_lastMessage.clear();
    return Tiff(TIFFClientOpen("memory", mode, &file, memRead, memWrite, memSeek, memClose, memSize,
                               memMap, memUnmap));
}

bool writePage(TIFF* tif, const colorreduction::ReducedImage& image, Compression compression,
               QString* error) {
    using Kind = colorreduction::ReducedImage::Kind;
    const bool blackWhite = image.isBlackWhite();
    if (compression == Compression::Group4 && !blackWhite) {
        *error = tr("CCITT Group 4 compression needs a black and white image.");
        return false;
    }
    int samples = 1;
    int bitsPerSample = image.bits;
    int photometric = PHOTOMETRIC_MINISBLACK;
    switch (image.kind) {
    case Kind::Rgb24:
        samples = 3;
        bitsPerSample = 8;
        photometric = PHOTOMETRIC_RGB;
        break;
    case Kind::Rgba32:
        samples = 4;
        bitsPerSample = 8;
        photometric = PHOTOMETRIC_RGB;
        break;
    case Kind::Gray8:
        break;
    case Kind::Palette:
        photometric = blackWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        break;
    }
    int tiffCompression = COMPRESSION_NONE;
    switch (compression) {
    case Compression::None:
        break;
    case Compression::PackBits:
        tiffCompression = COMPRESSION_PACKBITS;
        break;
    case Compression::Group4:
        tiffCompression = COMPRESSION_CCITTFAX4;
        break;
    case Compression::Lzw:
        tiffCompression = COMPRESSION_LZW;
        break;
    }

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, std::uint16_t(photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, std::uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, std::uint16_t(tiffCompression));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, std::uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(image.dotsPerInchX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(image.dotsPerInchY));
    if (image.kind == Kind::Rgba32) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), extra);
    }
    std::vector<std::uint16_t> red, green, blue;
    if (photometric == PHOTOMETRIC_PALETTE) {
        const int entries = 1 << image.bits;
        red.assign(entries, 0);
        green.assign(entries, 0);
        blue.assign(entries, 0);
        for (int i = 0; i < std::min<int>(entries, int(image.palette.size())); ++i) {
            red[i] = std::uint16_t(qRed(image.palette[i]) * 257);
            green[i] = std::uint16_t(qGreen(image.palette[i]) * 257);
            blue[i] = std::uint16_t(qBlue(image.palette[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    std::vector<std::uint8_t> row(std::size_t(image.stride));
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(row.data(), image.row(y), row.size());
        if (TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) < 0) {
            *error = tr("The TIFF page could not be written.");
            return false;
        }
    }
    if (!TIFFWriteDirectory(tif)) {
        *error = tr("The TIFF page could not be written.");
        return false;
    }
    return true;
}

// Copies one tag of any of libtiff's value shapes from the current directory of `in` to `out`.
template <typename T> void copyField(TIFF* in, TIFF* out, ttag_t tag) {
    T value{};
    if (TIFFGetField(in, tag, &value))
        TIFFSetField(out, tag, value);
}

void copyText(TIFF* in, TIFF* out, ttag_t tag) {
    char* text = nullptr;
    if (TIFFGetField(in, tag, &text) && text)
        TIFFSetField(out, tag, text);
}

bool copyDirectoryRaw(TIFF* in, TIFF* out, qsizetype fileSize, QString* error) {
    for (const ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP,
                             TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH, TIFFTAG_SUBFILETYPE})
        copyField<std::uint32_t>(in, out, tag);
    for (const ttag_t tag :
         {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
          TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT,
          TIFFTAG_SAMPLEFORMAT, TIFFTAG_PREDICTOR, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_INKSET})
        copyField<std::uint16_t>(in, out, tag);
    for (const ttag_t tag :
         {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION})
        copyField<float>(in, out, tag);
    for (const ttag_t tag : {TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS})
        copyField<std::uint32_t>(in, out, tag);
    for (const ttag_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_PAGENAME, TIFFTAG_IMAGEDESCRIPTION,
                             TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME,
                             TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT})
        copyText(in, out, tag);
    std::uint16_t pageNumber = 0, pageCount = 0;
    if (TIFFGetField(in, TIFFTAG_PAGENUMBER, &pageNumber, &pageCount))
        TIFFSetField(out, TIFFTAG_PAGENUMBER, pageNumber, pageCount);
    std::uint16_t subX = 0, subY = 0;
    if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &subX, &subY))
        TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, subX, subY);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue))
        TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes))
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extraTypes);
    std::uint32_t tableSize = 0;
    void* table = nullptr;
    if (TIFFGetField(in, TIFFTAG_JPEGTABLES, &tableSize, &table))
        TIFFSetField(out, TIFFTAG_JPEGTABLES, tableSize, table);
    if (TIFFGetField(in, TIFFTAG_ICCPROFILE, &tableSize, &table))
        TIFFSetField(out, TIFFTAG_ICCPROFILE, tableSize, table);
    float* reference = nullptr;
    if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &reference))
        TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);

    const bool tiled = TIFFIsTiled(in);
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    std::uint64_t* sizes = nullptr;
    if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) ||
        !sizes) {
        *error = tr("A page of the TIFF file has no pixel data.");
        return false;
    }
    std::vector<std::uint8_t> buffer;
    for (std::uint32_t i = 0; i < pieces; ++i) {
        // A piece larger than the file cannot be real.
        if (sizes[i] > std::uint64_t(fileSize)) {
            *error = tr("A page of the TIFF file is damaged.");
            return false;
        }
        buffer.resize(std::size_t(sizes[i]));
        const tmsize_t got = tiled
                                 ? TIFFReadRawTile(in, i, buffer.data(), tmsize_t(buffer.size()))
                                 : TIFFReadRawStrip(in, i, buffer.data(), tmsize_t(buffer.size()));
        if (got < 0) {
            *error = tr("A page of the TIFF file is damaged: its coded data cannot be read.");
            return false;
        }
        const tmsize_t written = tiled ? TIFFWriteRawTile(out, i, buffer.data(), got)
                                       : TIFFWriteRawStrip(out, i, buffer.data(), got);
        if (written < 0) {
            *error = tr("A page of the TIFF file cannot be copied.");
            return false;
        }
    }
    if (!TIFFWriteDirectory(out)) {
        *error = tr("A page of the TIFF file cannot be copied.");
        return false;
    }
    return true;
}

// The byte ranges of the current page's strips (or tiles).
std::vector<imageclaim::ByteRange> stripRanges(TIFF* tif) {
    const std::uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::vector<imageclaim::ByteRange> ranges;
    ranges.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        ranges.emplace_back(TIFFGetStrileOffset(tif, i), TIFFGetStrileByteCount(tif, i));
    return ranges;
}

// Why the current page's deflate strips (or tiles) are damaged, read through `read`: one whose
// zlib stream breaks or fails its check, found by inflating each to its end. Empty when they are
// whole, or the page is compressed another way. The library stops inflating a piece as soon as it
// has the rows it needs, short of the stream's check, and would hand out the noise a garbled
// piece decodes to as its rows.
QString streamDamage(TIFF* tif, std::uint64_t fileSize, const zlibpiecechecks::ReadBytes& read) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE)
        return {};
    const bool tiled = TIFFIsTiled(tif);
    const auto holds = std::uint64_t(tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif));
    std::vector<zlibpiecechecks::Piece> pieces;
    for (const auto& [offset, length] : stripRanges(tif)) {
        // What lies past the file's end the claim check has told already.
        const std::uint64_t end = std::min<std::uint64_t>(offset + length, fileSize);
        pieces.push_back({offset, end > offset ? end - offset : 0, holds});
    }
    const zlibpiecechecks::Outcome outcome = zlibpiecechecks::check(pieces, read);
    const QString piece = (tiled ? tr("tile %1") : tr("strip %1")).arg(outcome.piece + 1);
    using zlibpiecechecks::Verdict;
    switch (outcome.verdict) {
    case Verdict::Whole:
        break;
    case Verdict::FailsCheck:
        return tr("the compressed data of its %1 fails its check.").arg(piece);
    case Verdict::Corrupt:
        return tr("the compressed data of its %1 is corrupt.").arg(piece);
    case Verdict::CutShort:
        return tr("the compressed data of its %1 ends early.").arg(piece);
    case Verdict::Overlong:
        return tr("the compressed data of its %1 inflates to far more than it holds.").arg(piece);
    case Verdict::Unread:
        return tr("its %1 could not be read.").arg(piece);
    }
    return {};
}

} // namespace

void subInstallMessageHandlers() {
    static const bool installed = [] {
        TIFFSetErrorHandler(recordError);
        TIFFSetWarningHandler(quietWarning);
        return true;
    }();
    Q_UNUSED(installed);
}

QByteArray copyPages(const QByteArray& base, const QByteArray& source, int first, int last,
                     QString* error) {
    MemoryFile input{source, 0};
    Tiff in = open(input, "rm");
    if (!in) {
        *error = tr("The image is damaged: its TIFF header cannot be read.");
        return {};
    }
    const int pages = int(TIFFNumberOfDirectories(in.get()));
    MemoryFile output{base, 0};
    {
        Tiff out = open(output, base.isEmpty() ? "w" : "a");
        if (!out) {
            *error = tr("The TIFF file cannot be written.");
            return {};
        }
        for (int page = std::max(1, first); page <= std::min(last, pages); ++page) {
            if (!TIFFSetDirectory(in.get(), tdir_t(page - 1))) {
                *error =
                    tr("The image is damaged: the directory of page %1 of the TIFF file cannot be "
                       "read.")
                        .arg(page);
                return {};
            }
            if (!copyDirectoryRaw(in.get(), out.get(), source.size(), error))
                return {};
        }
    }
    return output.data;
}

bool looksLikeTiff(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("II*\0")) ||
           bytes.startsWith(QByteArrayLiteral("MM\0*")) ||
           bytes.startsWith(QByteArrayLiteral("II+\0")) ||
           bytes.startsWith(QByteArrayLiteral("MM\0+"));
}

int pageCount(const QByteArray& bytes) {
    MemoryFile file{bytes, 0};
    Tiff tif = open(file, "rm");
    if (!tif)
        return 0;
    // Bounded: a directory chain that loops back is stopped by libtiff's loop detection.
    return int(TIFFNumberOfDirectories(tif.get()));
}

namespace {

// One row of 8-bit R, G, B samples as Format_RGB32 pixels.
void rgbRowPlain(const uchar* from, std::uint32_t* to, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, from += 3)
        to[x] = 0xFF000000u | std::uint32_t(from[0]) << 16 | std::uint32_t(from[1]) << 8 | from[2];
}

#if defined(__x86_64__)
// The same, four pixels at a shuffle: the row's bytes are read sixteen at a time, so the last
// pixels, whose sixteen bytes would reach past the row, go one by one.
__attribute__((target("ssse3"))) void rgbRowShuffled(const uchar* from, std::uint32_t* to,
                                                     std::uint32_t width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    std::uint32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_or_si128(_mm_shuffle_epi8(samples, order), opaque));
    }
    rgbRowPlain(from + x * 3, to + x, width - x);
}
#endif

void rgbRow(const uchar* from, std::uint32_t* to, std::uint32_t width) {
#if defined(__x86_64__)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        rgbRowShuffled(from, to, width);
        return;
    }
#endif
    rgbRowPlain(from, to, width);
}

// Lays 8-bit RGB samples straight down as Format_RGB32 pixels, in place of the library's routine
// for them (which packs R, G, B, A bytes): the same pixels without a second pass to reorder them.
void putRgb32(TIFFRGBAImage*, std::uint32_t* to, std::uint32_t, std::uint32_t, std::uint32_t width,
              std::uint32_t height, std::int32_t fromSkew, std::int32_t toSkew,
              unsigned char* from) {
    for (; height > 0; --height) {
        rgbRow(from, to, width);
        to += std::ptrdiff_t(width) + toSkew;
        from += (std::ptrdiff_t(width) + fromSkew) * 3;
    }
}

// A page of 8-bit RGB stored plainly (uncompressed, samples side by side, in strips) read
// straight from the file's bytes, bands of rows over the cores: the library would copy every
// strip into a buffer of its own first. Null, for the library's reading, when the page is stored
// any other way or a strip is not wholly in the file (the library then tells what is wrong).
QImage plainRgbPage(TIFF* tif, const QByteArray& bytes, std::uint32_t width, std::uint32_t height) {
    std::uint16_t compression = 0, planar = 0, photometric = 0, bits = 0, samples = 0;
    std::uint16_t fillOrder = 0, sampleFormat = 0, extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || TIFFIsTiled(tif) ||
        compression != COMPRESSION_NONE || planar != PLANARCONFIG_CONTIG ||
        photometric != PHOTOMETRIC_RGB || bits != 8 || samples != 3 || extraCount != 0 ||
        fillOrder != FILLORDER_MSB2LSB || sampleFormat != SAMPLEFORMAT_UINT || rowsPerStrip == 0)
        return {};
    const std::uint64_t rowBytes = std::uint64_t(width) * 3;
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    if (std::uint64_t(strips) * rowsPerStrip < height)
        return {};
    std::vector<const uchar*> starts(strips);
    for (std::uint32_t i = 0; i < strips; ++i) {
        const std::uint64_t rows = std::min<std::uint64_t>(
            rowsPerStrip,
            height - std::min<std::uint64_t>(height, std::uint64_t(i) * rowsPerStrip));
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t needed = rows * rowBytes;
        if (TIFFGetStrileByteCount(tif, i) < needed || offset > std::uint64_t(bytes.size()) ||
            needed > std::uint64_t(bytes.size()) - offset)
            return {};
        starts[i] = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    }
    QImage image = imageops::allocateImage(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uchar* const pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    imageops::detail::parallelBands(int(height), qint64(width) * 2, [&](int begin, int end) {
        for (auto row = std::uint32_t(begin); row < std::uint32_t(end); ++row)
            rgbRow(starts[row / rowsPerStrip] + (row % rowsPerStrip) * rowBytes,
                   reinterpret_cast<std::uint32_t*>(pixels + row * stride), width);
    });
    return image;
}

// The page as its directory describes it, for the weighing before its pixels are decoded.
imageclaim::TiffPage describedPage(TIFF* tif, std::uint32_t width, std::uint32_t height,
                                   std::uint16_t bitsPerSample, std::uint16_t samples) {
    imageclaim::TiffPage page;
    page.width = width;
    page.height = height;
    page.bitsPerSample = bitsPerSample;
    page.samplesPerPixel = samples;
    std::uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG;
    std::uint32_t rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    page.compression = compression;
    page.separatePlanes = planar == PLANARCONFIG_SEPARATE;
    page.tiled = TIFFIsTiled(tif);
    std::uint16_t photometric = 0, across = 1, down = 1;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_YCBCR &&
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &across, &down)) {
        page.blockWidth = across;
        page.blockHeight = down;
    }
    if (page.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        page.tileWidth = tileWidth;
        page.tileLength = tileLength;
    } else if (TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip)) {
        page.rowsPerStrip = rowsPerStrip;
    }
    page.pieces = stripRanges(tif);
    return page;
}

// An opaque RGBA8888 raster turned into Format_RGB32 where it lies.
void opaqueToRgb32(QImage& raster) {
    for (int y = 0; y < raster.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(raster.scanLine(y));
        for (int x = 0; x < raster.width(); ++x) {
            const uchar* rgba = reinterpret_cast<const uchar*>(row + x);
            row[x] = qRgb(rgba[0], rgba[1], rgba[2]);
        }
    }
    raster.reinterpretAsFormat(QImage::Format_RGB32);
}

// Why a page's coded data failed, in the program's words: the library's name its own workings.
QString damagedData(int page) {
    return tr("Page %1 of the TIFF file is damaged: its coded data cannot be decoded.").arg(page);
}

// A page whose layout the library's reading does not handle, named by its own fields.
QString kindNotRead(TIFF* tif, int page) {
    std::uint16_t photometric = 0, bits = 1, samples = 1;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    QString colours;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        colours = tr("grey");
        break;
    case PHOTOMETRIC_RGB:
        colours = tr("RGB");
        break;
    case PHOTOMETRIC_PALETTE:
        colours = tr("colour-mapped");
        break;
    case PHOTOMETRIC_SEPARATED:
        colours = tr("CMYK");
        break;
    case PHOTOMETRIC_YCBCR:
        colours = tr("YCbCr");
        break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        colours = tr("L*a*b*");
        break;
    default:
        colours = tr("colours of kind %1").arg(photometric);
        break;
    }
    return tr("Page %1 of the TIFF file is of a kind that cannot be read: %2 in %3 samples of %4 "
              "bits.")
        .arg(page)
        .arg(colours)
        .arg(samples)
        .arg(bits);
}

// The page's pixels; a failure when the file does not give them (or the work was cancelled).
DecodedImage readPage(const QByteArray& bytes, int page) {
    MemoryFile file{bytes, 0};
    Tiff tif = open(file, "rm");
    if (!tif)
        return DecodedImage::failure(tr("The image is damaged: its TIFF header cannot be read."));
    const int pages = int(TIFFNumberOfDirectories(tif.get()));
    if (page < 1 || page > pages)
        return DecodedImage::failure(
            tr("The TIFF file has no page %1 (it has %2).").arg(page).arg(pages));
    if (!TIFFSetDirectory(tif.get(), tdir_t(page - 1)))
        return DecodedImage::failure(
            tr("The image is damaged: the directory of page %1 of the TIFF file cannot be read.")
                .arg(page));

    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, samples = 1, extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const QString tooLarge = imageops::checkImageSize(width, height);
    if (!tooLarge.isEmpty())
        return DecodedImage::failure(tooLarge, width > 0 && height > 0);
    // The claim check before decoding saw the first page only.
    if (imageclaim::rangesShareBytes(stripRanges(tif.get())))
        return DecodedImage::failure(
            tr("Page %1 of the TIFF file is damaged: its strips share their bytes.").arg(page));
    if (const QString shortfall = imageclaim::tiffPageShortfall(
            describedPage(tif.get(), width, height, bitsPerSample, samples), bytes.size());
        !shortfall.isEmpty())
        return DecodedImage::failure(
            tr("Page %1 of the TIFF file is damaged: %2").arg(QString::number(page), shortfall));
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), why))
        return DecodedImage::failure(kindNotRead(tif.get(), page));
    if (const QString damage =
            streamDamage(tif.get(), std::uint64_t(bytes.size()),
                         [&bytes](std::uint64_t at, std::size_t size, char* into) {
                             std::memcpy(into, bytes.constData() + at, size);
                             return true;
                         });
        !damage.isEmpty())
        return DecodedImage::failure(
            tr("Page %1 of the TIFF file is damaged: %2").arg(QString::number(page), damage));

    if (QImage plain = plainRgbPage(tif.get(), bytes, width, height); !plain.isNull()) {
        DecodedImage result;
        result.bitsPerPixel = bitsPerSample * samples;
        result.image = std::move(plain);
        return result;
    }
    // The raster is laid out as R, G, B, A bytes, which is QImage's RGBA8888.
    QImage raster = imageops::allocateImage(int(width), int(height), QImage::Format_RGBA8888);
    if (raster.isNull())
        return DecodedImage::failure(
            tr("There is not enough memory for a %1 x %2 image.").arg(width).arg(height));
    static_assert(sizeof(std::uint32_t) == 4);
    // The rows come as stored, first row on top: the library would turn only some orientations
    // (and some wrongly), while the image box turns every one of them upright itself.
    // A strip that fails to decode fails the page: the library would go on and leave its rows
    // blank.
    TIFFRGBAImage rgba{};
    const bool hasAlpha = extraCount > 0;
    bool laidAsRgb32 = false;
    bool read = TIFFRGBAImageBegin(&rgba, tif.get(), 1, why) != 0;
    // A layout the library's reading does not handle (its words say which) is no damage.
    if (!read)
        return DecodedImage::failure(kindNotRead(tif.get(), page));
    if (read) {
        rgba.orientation = ORIENTATION_TOPLEFT;
        rgba.req_orientation = ORIENTATION_TOPLEFT;
        if (!hasAlpha && rgba.isContig && rgba.alpha == 0 && rgba.bitspersample == 8 &&
            rgba.samplesperpixel == 3 && rgba.photometric == PHOTOMETRIC_RGB) {
            rgba.put.contig = putRgb32;
            laidAsRgb32 = true;
        }
        read = TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(raster.bits()), width,
                                height) != 0;
        TIFFRGBAImageEnd(&rgba);
    }
    if (!read)
        return DecodedImage::failure(damagedData(page));

    DecodedImage result;
    result.bitsPerPixel = bitsPerSample * samples;
    if (hasAlpha) {
        // The library gives colours multiplied by their alpha, whether the file stores them so
        // or apart from it.
        raster.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
        result.image = imageops::toWorkingFormat(std::move(raster));
    } else {
        if (laidAsRgb32)
            raster.reinterpretAsFormat(QImage::Format_RGB32);
        else
            opaqueToRgb32(raster);
        result.image = std::move(raster);
    }
    return result;
}

} // namespace

DecodedImage decodePage(const QByteArray& bytes, int page) {
    DecodedImage result = readPage(bytes, page);
    if (!result.ok())
        cancellation::throwIfRequested(); // not damaged: its reads were refused
    return result;
}

QByteArray encode(const colorreduction::ReducedImage& image, Compression compression,
                  QString* error) {
    MemoryFile file;
    {
        Tiff tif = open(file, "w");
        if (!tif) {
            *error = tr("The TIFF encoder could not be started.");
            return {};
        }
        if (!writePage(tif.get(), image, compression, error))
            return {};
    }
    return file.data;
}

bool appendPageToFile(const QString& path, const colorreduction::ReducedImage& image,
                      Compression compression, QString* error) {
    subInstallMessageHandlers();
    t_lastMessage.clear();
    const QByteArray name = QFile::encodeName(path);
    {
        Tiff existing(TIFFOpen(name.constData(), "rm"));
        if (!existing || TIFFNumberOfDirectories(existing.get()) == 0) {
            *error = tr("The file is no readable TIFF image to add a page to.");
            return false;
        }
    }
    const qint64 originalSize = QFileInfo(path).size();
    TIFF* tif = TIFFOpen(name.constData(), "a");
    if (!tif) {
        *error = tr("The TIFF file cannot be opened to add a page.");
        return false;
    }
    if (!writePage(tif, image, compression, error)) {
        // Closing would write the unfinished page's directory and link it: free without
        // flushing instead, and cut off what was written of the page.
        const int descriptor = TIFFFileno(tif);
        TIFFCleanup(tif);
        ::close(descriptor);
        QFile::resize(path, originalSize);
        return false;
    }
    TIFFClose(tif);
    return true;
}

namespace {

struct PageFacts {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, samples = 1, extraCount = 0;
};

// Page `page` of the TIFF in `file`, when decodePage would go on to decode it: the same checks of
// its size, its strips and its kind, without their reasons (decodePage tells them).
Tiff openPageForBands(MemoryFile& file, int page, PageFacts& facts) {
    Tiff tif = open(file, "rm");
    if (!tif || page < 1 || page > int(TIFFNumberOfDirectories(tif.get())) ||
        !TIFFSetDirectory(tif.get(), tdir_t(page - 1)))
        return {};
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &facts.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &facts.extraCount, &extraTypes);
    char why[1024] = {};
    if (!imageops::checkImageSize(facts.width, facts.height).isEmpty() ||
        imageclaim::rangesShareBytes(stripRanges(tif.get())) ||
        !imageclaim::tiffPageShortfall(describedPage(tif.get(), facts.width, facts.height,
                                                     facts.bitsPerSample, facts.samples),
                                       file.size())
             .isEmpty() ||
        !TIFFRGBAImageOK(tif.get(), why))
        return {};
    return tif;
}

// Whether decodePage lays the page's rows down as they are decoded (the library's reading of
// 8-bit RGB samples side by side, with no extra sample, through putRgb32), from strips.
bool laysRowsDown(TIFF* tif, const PageFacts& facts) {
    std::uint16_t planar = 0, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    return TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && !TIFFIsTiled(tif) &&
           planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_RGB &&
           facts.bitsPerSample == 8 && facts.samples == 3 && facts.extraCount == 0;
}

// The rows of a strip, or of a row of tiles: the library's reading decodes each of them once
// when a band is a whole number of them.
std::uint32_t rowsPerPiece(TIFF* tif, const PageFacts& facts) {
    std::uint32_t rows = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    return std::min(rows, facts.height);
}

// A band of the library's reading holds at least one piece's rows, laid out four bytes a pixel:
// a page of taller pieces is read whole.
constexpr std::uint64_t kMostBandBytes = std::uint64_t(64) << 20;

// How decodeBands reads a page: its 8-bit RGB strips a row at a time, laid down as they are
// decoded, or any other page through the library's reading a band of whole pieces at a time,
// the same reading decodePage gives the whole page.
enum class BandReading { None, Rows, Raster };

BandReading bandReading(TIFF* tif, const PageFacts& facts) {
    if (laysRowsDown(tif, facts))
        return BandReading::Rows;
    const std::uint32_t rows = rowsPerPiece(tif, facts);
    if (rows == 0 || std::uint64_t(rows) * facts.width * 4 > kMostBandBytes)
        return BandReading::None;
    return BandReading::Raster;
}

// The library's reading of a page, begun as decodePage begins it, ended on every way out.
class Raster {
  public:
    explicit Raster(TIFF* tif, const PageFacts& facts) {
        char why[1024] = {};
        m_begun = TIFFRGBAImageBegin(&m_rgba, tif, 1, why) != 0;
        if (!m_begun)
            return;
        m_rgba.orientation = ORIENTATION_TOPLEFT;
        m_rgba.req_orientation = ORIENTATION_TOPLEFT;
        if (facts.extraCount == 0 && m_rgba.isContig && m_rgba.alpha == 0 &&
            m_rgba.bitspersample == 8 && m_rgba.samplesperpixel == 3 &&
            m_rgba.photometric == PHOTOMETRIC_RGB) {
            m_rgba.put.contig = putRgb32;
            m_laidAsRgb32 = true;
        }
    }
    ~Raster() {
        if (m_begun)
            TIFFRGBAImageEnd(&m_rgba);
    }
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    bool begun() const { return m_begun; }
    // As decodePage lays the page's raster: colours multiplied by alpha (with an extra sample),
    // Format_RGB32 (8-bit RGB samples side by side), or R, G, B bytes and an unused one.
    QImage::Format format(bool alpha) const {
        return alpha           ? QImage::Format_RGBA8888_Premultiplied
               : m_laidAsRgb32 ? QImage::Format_RGB32
                               : QImage::Format_RGBX8888;
    }
    // The page's rows from `first` into `band`, as wide as the page.
    bool read(int first, QImage& band) {
        m_rgba.row_offset = first;
        m_rgba.col_offset = 0;
        return TIFFRGBAImageGet(&m_rgba, reinterpret_cast<std::uint32_t*>(band.bits()),
                                std::uint32_t(band.width()), std::uint32_t(band.height())) != 0;
    }

  private:
    TIFFRGBAImage m_rgba{};
    bool m_begun = false;
    bool m_laidAsRgb32 = false;
};

// A strip of 8-bit RGB rows up to this size is decoded whole: the library then inflates a deflate
// strip by its fastest means, which it cannot when asked for a row at a time. A page of taller
// strips is read a row at a time, so that it is never held whole.
constexpr std::uint64_t kMostStripBytes = std::uint64_t(16) << 20;

// The rows of a page of 8-bit RGB strips, each strip decoded whole into a buffer of its own, in
// order, once.
class StripRows {
  public:
    StripRows(TIFF* tif, const PageFacts& facts)
        : m_tif(tif), m_height(facts.height), m_perStrip(rowsPerPiece(tif, facts)),
          m_rowBytes(std::size_t(facts.width) * 3) {}

    // Whether the page's strips are each small enough to be decoded whole.
    bool fits() const {
        return m_perStrip > 0 && std::uint64_t(m_perStrip) * m_rowBytes <= kMostStripBytes;
    }
    // Row `y`'s samples, its strip decoded when it is not the one at hand; null when the strip
    // cannot be decoded.
    const uchar* row(std::uint32_t y) {
        const std::uint32_t strip = y / m_perStrip;
        if (!m_decoded || strip != m_strip) {
            m_decoded = false;
            const std::uint32_t rows = std::min(m_perStrip, m_height - strip * m_perStrip);
            const tmsize_t size = tmsize_t(std::size_t(rows) * m_rowBytes);
            m_buffer.resize(std::size_t(m_perStrip) * m_rowBytes);
            if (TIFFReadEncodedStrip(m_tif, strip, m_buffer.data(), size) != size)
                return nullptr;
            m_strip = strip;
            m_decoded = true;
        }
        return m_buffer.data() + std::size_t(y - strip * m_perStrip) * m_rowBytes;
    }

  private:
    TIFF* m_tif;
    std::uint32_t m_height;
    std::uint32_t m_perStrip;
    std::size_t m_rowBytes;
    std::vector<uchar> m_buffer;
    std::uint32_t m_strip = 0;
    bool m_decoded = false;
};

// The checksum of the strips' bytes (those within the file) one after another, as the library
// takes them in, read from the file by several threads at once; nullopt when it cannot be read.
std::optional<bytechecksum::Checksum> stripsSum(const filepieces::Reader& file,
                                                const std::vector<imageclaim::ByteRange>& strips) {
    std::vector<imageclaim::ByteRange> runs; // where each strip lies, and its length
    std::vector<std::uint64_t> starts;       // where each begins among them all
    std::uint64_t total = 0;
    for (const auto& [offset, length] : strips) {
        const std::uint64_t end = std::min<std::uint64_t>(offset + length, file.size());
        if (offset >= end)
            continue;
        runs.emplace_back(offset, end - offset);
        starts.push_back(total);
        total += end - offset;
    }
    return bytechecksum::byReading(std::size_t(total), [&](std::size_t at, std::size_t length,
                                                           char* out) {
        auto run =
            std::size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        for (; length > 0; ++run) {
            const std::uint64_t within = at - starts[run];
            const auto part =
                std::size_t(std::min<std::uint64_t>(length, runs[run].second - within));
            if (!file.read(qint64(runs[run].first + within), out, part))
                return false;
            out += part;
            at += part;
            length -= part;
        }
        return true;
    });
}

// `count` rows of `band` from `top`, read-only, without a copy: the part holds the band's memory
// until it goes.
QImage rowsOf(const QImage& band, int top, int count) {
    auto* held = new QImage(band);
    return QImage(
        held->constScanLine(top), held->width(), count, held->bytesPerLine(), held->format(),
        [](void* image) { delete static_cast<QImage*>(image); }, held);
}

} // namespace

std::optional<rowbands::Picture> bandedPicture(const QByteArray& bytes, int page) {
    MemoryFile file{bytes, 0};
    PageFacts facts;
    Tiff tif = openPageForBands(file, page, facts);
    if (!tif || bandReading(tif.get(), facts) == BandReading::None)
        return std::nullopt;
    return rowbands::Picture{QSize(int(facts.width), int(facts.height)), facts.extraCount > 0};
}

bool decodeBands(const filepieces::Reader& pieces, int page, const rowbands::TakeBand& take,
                 QString* why) {
    MemoryFile file;
    file.pieces = &pieces;
    PageFacts facts;
    Tiff tif = openPageForBands(file, page, facts);
    const BandReading reading = tif ? bandReading(tif.get(), facts) : BandReading::None;
    if (reading == BandReading::None) {
        *why = QStringLiteral("the TIFF page is not of a kind read in bands");
        return false;
    }
    const int width = int(facts.width), height = int(facts.height);
    int rows = rowbands::bandRows(width);
    std::optional<Raster> raster;
    std::optional<StripRows> strips;
    if (reading == BandReading::Raster) {
        raster.emplace(tif.get(), facts);
        if (!raster->begun()) {
            *why = QStringLiteral("the TIFF page is of a kind that cannot be read");
            return false;
        }
        const int pieceRows = int(rowsPerPiece(tif.get(), facts));
        rows = std::max(1, rows / pieceRows) * pieceRows;
    } else if (TIFFScanlineSize64(tif.get()) != std::uint64_t(width) * 3) {
        *why = QStringLiteral("the TIFF page's rows are not of its width");
        return false;
    } else if (strips.emplace(tif.get(), facts); !strips->fits()) {
        strips.reset();
    }
    // The strips' bytes are summed before their decode and again as the library takes them in,
    // strip after strip: another program's change to the file meanwhile shows as two sums, even
    // one it undoes before the read is over.
    const std::optional<bytechecksum::Checksum> before = stripsSum(pieces, stripRanges(tif.get()));
    if (!before) {
        *why = QStringLiteral("the TIFF file could not be read");
        return false;
    }
    if (const QString damage =
            streamDamage(tif.get(), std::uint64_t(pieces.size()),
                         [&pieces](std::uint64_t at, std::size_t size, char* into) {
                             return pieces.read(qint64(at), into, size);
                         });
        !damage.isEmpty()) {
        *why = tr("Page %1 of the TIFF file is damaged: %2").arg(QString::number(page), damage);
        return false;
    }
    bytechecksum::Running taken;
    file.taken = &taken;
    const QImage::Format format = raster   ? raster->format(facts.extraCount > 0)
                                  : strips ? QImage::Format_RGB32
                                           : QImage::Format_RGB888;
    for (int first = 0; first < height; first += rows) {
        QImage band(width, std::min(rows, height - first), format);
        if (band.isNull()) {
            *why = tr("There is not enough memory to read the TIFF page.");
            return false;
        }
        if (raster && !raster->read(first, band)) {
            *why = damagedData(page);
            return false;
        }
        for (int r = 0; strips && r < band.height(); ++r) {
            const uchar* samples = strips->row(std::uint32_t(first + r));
            if (!samples) {
                *why = damagedData(page);
                return false;
            }
            rgbRow(samples, reinterpret_cast<std::uint32_t*>(band.scanLine(r)), facts.width);
        }
        // Rows in order: the codec decodes each strip once, from its start.
        for (int r = 0; !raster && !strips && r < band.height(); ++r) {
            if (TIFFReadScanline(tif.get(), band.scanLine(r), std::uint32_t(first + r), 0) < 0) {
                *why = damagedData(page);
                return false;
            }
        }
        // The library's reading fills bands as tall as whole pieces: they go on in bands of the
        // usual height, so that those waiting for the taker hold no more than usual.
        const int slice = raster ? rowbands::bandRows(width) : band.height();
        for (int top = 0; top < band.height(); top += slice) {
            QImage part = slice >= band.height()
                              ? std::move(band)
                              : rowsOf(band, top, std::min(slice, band.height() - top));
            if (part.isNull()) {
                *why = tr("There is not enough memory to read the TIFF page.");
                return false;
            }
            if (!take(std::move(part))) {
                *why = QStringLiteral("the reading was stopped");
                return false;
            }
        }
    }
    if (!(taken.result() == *before)) {
        *why = QStringLiteral("the TIFF page changed while it was read");
        return false;
    }
    return true;
}

} // namespace tiffcodec
