// A PNG or TIFF whose rows go into the encoder in bands, through a first resize or none, must be
// written byte for byte as the whole-picture road writes it, metadata included; a file found
// damaged, cut or changing on the way still fails its photo with the reason and leaves no output,
// and the batch goes on; a Cancel stops the road where it is.
#include "BandedSave.h"

#include "ColorReduction.h"
#include "ImageBox.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "TiffCodec.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <png.h>
#include <thread>
#include <tiffio.h>
#include <vector>
#include <zlib.h>

namespace {

using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels that differ from their neighbours, so that every step of the road shows in the file.
QImage picture(QSize size, bool alpha) {
    QImage image = testsupport::makePhoto(size.width(), size.height(), 5)
                       .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]) ^ ((x * 7 + y * 3) & 15), qGreen(line[x]), qBlue(line[x]),
                            alpha ? (x * 5 + y) % 256 : 255);
    }
    return image;
}

void appendBe32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    appendBe32(png, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    appendBe32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                  uInt(typed.size()))));
}

// The samples of a row of grey stripes eight pixels wide: cheap to store, costly to encode.
std::vector<char> stripedRow(int width) {
    std::vector<char> row(std::size_t(width) * 3);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = char((i / 3 % 8) * 32);
    return row;
}

// A PNG of `width` x `height` whose rows are all one `row` (each after the first stored as
// "the row above"), deflated as it goes, so that a large one costs little to make; the row
// `badRow`, when there is one, carries filter type 7, which no PNG has, every CRC right.
QByteArray samePng(int width, int height, const std::vector<char>& row, int badRow = -1) {
    QByteArray header;
    appendBe32(header, quint32(width));
    appendBe32(header, quint32(height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, not interlaced
    std::vector<Bytef> first(row.size() + 1, 0), above(row.size() + 1, 0);
    std::memcpy(first.data() + 1, row.data(), row.size());
    QByteArray data;
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<Bytef> out(std::size_t(1) << 20);
    for (int y = 0; y <= height; ++y) {
        std::vector<Bytef>& filtered = y == 0 ? first : above;
        filtered[0] = y == badRow ? 7 : y == 0 ? 0 : 2;
        z.next_in = filtered.data();
        z.avail_in = y < height ? uInt(filtered.size()) : 0;
        int status = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            status = deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            data.append(reinterpret_cast<const char*>(out.data()),
                        qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0 || (y == height && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", {});
    return png;
}

// An LZW TIFF of RGB strips of 16 rows, all one `row`, made of one strip encoded once; the middle
// strip garbled (codes the table does not hold yet) or cut to a third.
enum class StripDamage { Garbled, Short };
bool writeSameTiff(const QString& path, int width, int height, const std::vector<char>& row,
                   StripDamage damage) {
    constexpr int kRows = 16;
    const auto open = [width](const QString& name, int rows) {
        TIFF* tif = TIFFOpen(QFile::encodeName(name).constData(), "w");
        if (tif) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(rows));
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kRows));
        }
        return tif;
    };
    // One strip, encoded by the library, read back as stored.
    const QString one = path + QStringLiteral(".strip");
    std::vector<char> pixels;
    for (int k = 0; k < kRows; ++k)
        pixels.insert(pixels.end(), row.begin(), row.end());
    TIFF* tif = open(one, kRows);
    if (!tif || TIFFWriteEncodedStrip(tif, 0, pixels.data(), tmsize_t(pixels.size())) < 0)
        return false;
    TIFFClose(tif);
    tif = TIFFOpen(QFile::encodeName(one).constData(), "r");
    if (!tif)
        return false;
    std::vector<char> strip(std::size_t(TIFFGetStrileByteCount(tif, 0)));
    const bool read =
        TIFFReadRawStrip(tif, 0, strip.data(), tmsize_t(strip.size())) == tmsize_t(strip.size());
    TIFFClose(tif);
    QFile::remove(one);
    if (!read)
        return false;
    std::vector<char> damaged = strip;
    if (damage == StripDamage::Garbled)
        std::fill(damaged.begin(), damaged.end(), char(0xFF));
    else if (damage == StripDamage::Short)
        damaged.resize(damaged.size() / 3);
    tif = open(path, height);
    if (!tif)
        return false;
    const std::uint32_t strips = std::uint32_t((height + kRows - 1) / kRows);
    bool written = true;
    for (std::uint32_t k = 0; k < strips && written; ++k) {
        const std::vector<char>& bytes = k == strips / 2 ? damaged : strip;
        written = TIFFWriteRawStrip(tif, k, const_cast<char*>(bytes.data()),
                                    tmsize_t(bytes.size())) == tmsize_t(bytes.size());
    }
    TIFFClose(tif);
    return written;
}

// A sample of `bits` (up to 16) from an 8-bit one, the bits below its top eight (at 16) varying
// from pixel to pixel, so that a reader that rounds instead of taking the high byte shows.
int sampleOf(int value, int bits, int x, int y) {
    return bits == 16 ? value << 8 | ((x * 31 + y * 17) & 0xFF) : value >> (8 - bits);
}

// A PNG of `image`'s pixels in a layout a camera, scanner or editor writes, through libpng: the
// colour type and bit depth given (a palette of up to 200 colours, the first half of them
// see-through in part), a transparent colour when asked, interlaced when asked.
struct PngLayout {
    int colorType;
    int bits;
    bool transparentColour = false;
    bool interlaced = false;
};
QByteArray pngOf(const QImage& image, const PngLayout& layout) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), qsizetype(length));
        },
        nullptr);
    const int w = image.width(), h = image.height();
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bits, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int grey = sampleOf(0x80, layout.bits, 0, 0);
    // As many colours as the bit depth holds, up to 200.
    const int colours = std::min(200, 1 << layout.bits);
    png_color palette[200];
    png_byte alphas[100];
    for (int i = 0; i < 200; ++i)
        palette[i] = {png_byte(i * 37), png_byte(255 - i), png_byte(i * 11)};
    for (int i = 0; i < 100; ++i)
        alphas[i] = png_byte(i * 5 / 2);
    png_color_16 transparent{0, png_uint_16(grey), png_uint_16(grey), png_uint_16(grey),
                             png_uint_16(grey)};
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, colours);
        png_set_tRNS(png, info, alphas, colours / 2, nullptr);
    } else if (layout.transparentColour) {
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> pixels(rowBytes * std::size_t(h), 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        png_bytep row = rows[std::size_t(y)] = pixels.data() + rowBytes * std::size_t(y);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            int samples[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            if (layout.colorType == PNG_COLOR_TYPE_PALETTE)
                samples[0] = ((qRed(p) + x / 3) % colours) << (8 - layout.bits);
            else if ((layout.colorType & PNG_COLOR_MASK_COLOR) == 0)
                samples[1] = qAlpha(p);
            if (layout.transparentColour && (x + y) % 5 == 0)
                samples[0] = samples[1] = samples[2] = 0x80; // the transparent colour

            for (int c = 0; c < channels; ++c) {
                const int v = layout.colorType == PNG_COLOR_TYPE_PALETTE
                                  ? samples[0] >> (8 - layout.bits)
                              : layout.transparentColour && samples[c] == 0x80
                                  ? grey
                                  : sampleOf(samples[c], layout.bits, x, y);
                if (layout.bits == 16) {
                    row[(x * channels + c) * 2] = png_byte(v >> 8);
                    row[(x * channels + c) * 2 + 1] = png_byte(v);
                } else {
                    const int bit = (x * channels + c) * layout.bits;
                    row[bit / 8] |= png_byte(v << (8 - layout.bits - bit % 8));
                }
            }
        }
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A TIFF of `image`'s pixels in a layout a scanner or editor writes: RGB, RGB with unassociated
// alpha, grey or a palette, of 8 or 16 bits, in strips of 8 rows or in 64 x 64 tiles.
struct TiffLayout {
    int photometric;
    int bits;
    bool alpha = false;
    int compression = COMPRESSION_ADOBE_DEFLATE;
    bool tiled = false;
};
bool writeTiff(const QString& path, const QImage& image, const TiffLayout& layout) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int w = image.width(), h = image.height();
    const int samples = layout.photometric == PHOTOMETRIC_RGB ? (layout.alpha ? 4 : 3) : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<std::uint16_t> red(256), green(256), blue(256);
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            red[i] = std::uint16_t(i * 37 * 257);
            green[i] = std::uint16_t((255 - i) * 257);
            blue[i] = std::uint16_t((i * 11 % 256) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const std::size_t sampleBytes = std::size_t(layout.bits / 8);
    const std::size_t rowBytes = std::size_t(w) * std::size_t(samples) * sampleBytes;
    std::vector<std::uint8_t> pixels(rowBytes * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int values[4] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x])};
            for (int c = 0; c < samples; ++c) {
                const int v = sampleOf(values[c], layout.bits, x, y);
                std::uint8_t* at =
                    pixels.data() + rowBytes * std::size_t(y) +
                    (std::size_t(x) * std::size_t(samples) + std::size_t(c)) * sampleBytes;
                if (layout.bits == 16) {
                    const std::uint16_t v16 = std::uint16_t(v);
                    std::memcpy(at, &v16, 2);
                } else {
                    *at = std::uint8_t(v);
                }
            }
        }
    }
    bool written = true;
    if (layout.tiled) {
        constexpr int kTile = 64;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tif)));
        const std::size_t pixelBytes = std::size_t(samples) * sampleBytes;
        for (int ty = 0; ty < h && written; ty += kTile) {
            for (int tx = 0; tx < w && written; tx += kTile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(h, ty + kTile); ++y)
                    std::memcpy(tile.data() + std::size_t(y - ty) * kTile * pixelBytes,
                                pixels.data() + rowBytes * std::size_t(y) +
                                    std::size_t(tx) * pixelBytes,
                                std::size_t(std::min(kTile, w - tx)) * pixelBytes);
                written = TIFFWriteTile(tif, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0,
                                        0) >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        for (int y = 0; y < h && written; ++y)
            written = TIFFWriteScanline(tif, pixels.data() + rowBytes * std::size_t(y),
                                        std::uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return written;
}

class BandedSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // An RGB PNG carrying EXIF (written by the box), an RGBA PNG, an LZW TIFF of RGB strips.
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(picture({331, 257}, false)));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
        ASSERT_TRUE(box.SaveFile(path("rgb.png")));
        ASSERT_TRUE(picture({260, 190}, true).save(path("rgba.png")));
        QString error;
        const QByteArray tiff = tiffcodec::encode(
            colorreduction::reduce(picture({301, 220}, false), colorreduction::Target::TrueColor),
            tiffcodec::Compression::Lzw, &error);
        ASSERT_FALSE(tiff.isEmpty()) << error.toStdString();
        ASSERT_TRUE(writeAll(path("lzw.tif"), tiff));
        auto& s = modINI::gSetup.BatchSaveSettings;
        s = {};
        s.JPEGQuality = 85;
        s.UseDestinationFolder = 1;
        s.NamingMode = 0;
        s.Overwrite = 1;
        s.ProcessTasks = 1;
    }
    void TearDown() override { bandedsave::setLeastPixels(kDefaultLeast); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The batch's files for `sources` with the banded road on or off, by name.
    std::map<QString, QByteArray> run(const QStringList& sources, QStandardItemModel& tasks,
                                      bool banded, BatchSummary* summary = nullptr) {
        bandedsave::setLeastPixels(banded ? 1 : std::numeric_limits<qint64>::max());
        const QString out = path(banded ? QStringLiteral("banded") : QStringLiteral("whole"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        modINI::gSetup.BatchSaveSettings.DestinationFolder = out;
        QStandardItemModel basket;
        for (const QString& source : sources)
            addBasketRow(basket, QFileInfo(source).completeBaseName(), path(source));
        ImageBox box;
        BatchObserver observer;
        modVessaro::fncSaveSinglePage(basket, tasks, box, &observer, nullptr, summary);
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(out).entryList(QDir::Files))
            files[name] = readAll(out + QLatin1Char('/') + name);
        return files;
    }

    static constexpr qint64 kDefaultLeast = 24'000'000;
    QTemporaryDir dir;
};

TEST_F(BandedSaveTest, EveryListAndOptionWritesTheWholeRoadsBytes) {
    struct Case {
        const char* name;
        std::vector<TaskRecord> rows;
        int quality = 85;
        bool progressive = false;
        bool grey = false;
        bool banded = true; // the list works row by row
    };
    const Case cases[] = {
        {"no task", {}},
        {"by half", {row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")})}},
        {"to a small size",
         {row(QStringLiteral("3"), {QStringLiteral("True"), QStringLiteral("60"),
                                    QStringLiteral("60"), QStringLiteral("True")})}},
        {"grey, progressive, fine", {}, 97, true, true},
        // Lists whose rows need the whole picture, or a resize that does not shrink.
        {"by half, then sharpen",
         {row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")}),
          row(QStringLiteral("7"), {QStringLiteral("1")})},
         85,
         false,
         false,
         false},
        {"sharpen", {row(QStringLiteral("7"), {QStringLiteral("1")})}, 85, false, false, false},
        {"to a larger size",
         {row(QStringLiteral("3"), {QStringLiteral("True"), QStringLiteral("900"),
                                    QStringLiteral("700"), QStringLiteral("True")})},
         85,
         false,
         false,
         false},
    };
    const QStringList sources{QStringLiteral("rgb.png"), QStringLiteral("rgba.png"),
                              QStringLiteral("lzw.tif")};
    for (const Case& c : cases) {
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.JPEGQuality = c.quality;
        s.Progressive = c.progressive ? 1 : 0;
        s.Grayscale = c.grey ? 1 : 0;
        QStandardItemModel tasks;
        for (const TaskRecord& record : c.rows)
            subAppendTaskRecord(tasks, record);
        const auto whole = run(sources, tasks, false);
        const auto banded = run(sources, tasks, true);
        ASSERT_EQ(whole.size(), 3u) << c.name;
        for (const auto& [name, bytes] : whole)
            EXPECT_TRUE(banded.count(name) && banded.at(name) == bytes)
                << c.name << ": " << name.toStdString();

        // The files did take the banded road, or the list kept them off it.
        const auto plan = bandedsave::planFor(c.rows, fncFirstRowFold(tasks), true,
                                              {c.quality, c.progressive, c.grey});
        for (const QString& source : sources) {
            ImageBox box;
            EXPECT_EQ(plan && bandedsave::encode(path(source), *plan, box), c.banded)
                << c.name << ": " << source.toStdString();
        }
    }
}

// Every layout of PNG and TIFF that cameras, scanners and editors write takes the road and comes
// out as the whole road writes it, the EXIF thumbnail of a converted camera photo included; an
// interlaced PNG (its last pass fills every other row) goes the whole road.
TEST_F(BandedSaveTest, EveryLayoutOfPngAndTiffWritesTheWholeRoadsBytes) {
    // Larger than four thumbnails each way, so that the thumbnail's coarse step runs; halved, it
    // takes none.
    const QImage rgb = picture({700, 520}, false);
    const QImage rgba = picture({700, 520}, true);
    struct Source {
        QString name;
        bool banded = true;
    };
    std::vector<Source> sources;
    const auto addPng = [&](const char* name, const QImage& image, PngLayout layout,
                            bool banded = true) {
        ASSERT_TRUE(writeAll(path(QLatin1String(name)), pngOf(image, layout))) << name;
        sources.push_back({QLatin1String(name), banded});
    };
    addPng("rgb16.png", rgb, {PNG_COLOR_TYPE_RGB, 16});
    addPng("rgba16.png", rgba, {PNG_COLOR_TYPE_RGB_ALPHA, 16});
    addPng("rgb-transparent.png", rgb, {PNG_COLOR_TYPE_RGB, 8, true});
    addPng("grey.png", rgb, {PNG_COLOR_TYPE_GRAY, 8});
    addPng("grey16-transparent.png", rgb, {PNG_COLOR_TYPE_GRAY, 16, true});
    addPng("grey2.png", rgb, {PNG_COLOR_TYPE_GRAY, 2});
    addPng("grey-alpha.png", rgba, {PNG_COLOR_TYPE_GRAY_ALPHA, 8});
    addPng("grey-alpha16.png", rgba, {PNG_COLOR_TYPE_GRAY_ALPHA, 16});
    addPng("palette.png", rgb, {PNG_COLOR_TYPE_PALETTE, 8});
    addPng("palette4.png", rgb, {PNG_COLOR_TYPE_PALETTE, 4});
    addPng("interlaced.png", rgb, {PNG_COLOR_TYPE_RGB, 8, false, true}, false);
    const auto addTiff = [&](const char* name, const QImage& image, TiffLayout layout) {
        ASSERT_TRUE(writeTiff(path(QLatin1String(name)), image, layout)) << name;
        sources.push_back({QLatin1String(name), true});
    };
    addTiff("deflate.tif", rgb, {PHOTOMETRIC_RGB, 8});
    addTiff("none.tif", rgb, {PHOTOMETRIC_RGB, 8, false, COMPRESSION_NONE});
    addTiff("tiled.tif", rgb, {PHOTOMETRIC_RGB, 8, false, COMPRESSION_LZW, true});
    addTiff("tiled16-alpha.tif", rgba,
            {PHOTOMETRIC_RGB, 16, true, COMPRESSION_ADOBE_DEFLATE, true});
    addTiff("rgb16.tif", rgb, {PHOTOMETRIC_RGB, 16});
    addTiff("rgba.tif", rgba, {PHOTOMETRIC_RGB, 8, true, COMPRESSION_LZW});
    addTiff("grey.tif", rgb, {PHOTOMETRIC_MINISBLACK, 8});
    addTiff("grey16.tif", rgb, {PHOTOMETRIC_MINISBLACK, 16, false, COMPRESSION_LZW});
    addTiff("palette.tif", rgb, {PHOTOMETRIC_PALETTE, 8});
    {
        // A camera photo converted to PNG, its EXIF and thumbnail kept.
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg"))));
        ASSERT_TRUE(box.MetadataNeedsPixels());
        ASSERT_TRUE(box.ResizeTo(700, 520));
        ASSERT_TRUE(box.SaveFile(path(QStringLiteral("camera.png"))))
            << box.LastError().description.toStdString();
        sources.push_back({QStringLiteral("camera.png"), true});
    }
    struct Case {
        const char* name;
        std::vector<TaskRecord> rows;
        bool grey = false;
    };
    const Case cases[] = {
        {"no task", {}},
        {"by half", {row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")})}},
        {"grey", {}, true},
    };
    QStringList names;
    for (const Source& source : sources)
        names << source.name;
    for (const Case& c : cases) {
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.Grayscale = c.grey ? 1 : 0;
        QStandardItemModel tasks;
        for (const TaskRecord& record : c.rows)
            subAppendTaskRecord(tasks, record);
        const auto whole = run(names, tasks, false);
        const auto banded = run(names, tasks, true);
        ASSERT_EQ(whole.size(), sources.size()) << c.name;
        for (const auto& [name, bytes] : whole)
            EXPECT_TRUE(banded.count(name) && banded.at(name) == bytes)
                << c.name << ": " << name.toStdString();
        ASSERT_TRUE(banded.count(QStringLiteral("camera.jpg")));
        ImageBox written;
        ASSERT_TRUE(written.LoadFile(path(QStringLiteral("banded/camera.jpg"))));
        EXPECT_TRUE(written.MetadataNeedsPixels()) << c.name << ": the thumbnail is kept";

        const auto plan =
            bandedsave::planFor(c.rows, fncFirstRowFold(tasks), true, {85, false, c.grey});
        ASSERT_TRUE(plan);
        for (const Source& source : sources) {
            ImageBox box;
            EXPECT_EQ(bandedsave::encode(path(source.name), *plan, box).has_value(), source.banded)
                << c.name << ": " << source.name.toStdString();
        }
    }
}

// The first chunk of `type` in the PNG `from`, whole (length, type, data, CRC); empty when none.
QByteArray chunkOf(const QByteArray& from, const char* type) {
    for (qsizetype at = 8; at + 12 <= from.size();) {
        const auto* p = reinterpret_cast<const uchar*>(from.constData()) + at;
        const qsizetype length = qsizetype(quint32(p[0]) << 24 | quint32(p[1]) << 16 |
                                           quint32(p[2]) << 8 | quint32(p[3]));
        if (from.mid(at + 4, 4) == type)
            return from.mid(at, length + 12);
        at += length + 12;
    }
    return {};
}

// Grey pictures go into the encoder one byte a pixel, and 8-bit RGB strips are decoded a strip at
// a time: pictures of one pixel, of a width or height just off the encoder's blocks, and tiles
// taller than a band (cut into bands down to a single row) still write the whole road's bytes,
// a grey one's EXIF thumbnail included.
TEST_F(BandedSaveTest, OddSizesOfGreyPngAndRgbTiffWriteTheWholeRoadsBytes) {
    QByteArray exif;
    {
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg"))));
        ASSERT_TRUE(box.ResizeTo(40, 30));
        ASSERT_TRUE(box.SaveFile(path(QStringLiteral("exif-source.png"))));
        exif = chunkOf(readAll(path(QStringLiteral("exif-source.png"))), "eXIf");
        ASSERT_FALSE(exif.isEmpty());
    }
    QStringList names;
    const QSize sizes[] = {{1, 1}, {5, 3}, {6, 17}, {17, 16}, {31, 33}, {130, 47}};
    for (const QSize size : sizes) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QImage rgb = picture(size, false);
        QByteArray grey = pngOf(rgb, {PNG_COLOR_TYPE_GRAY, 8});
        ASSERT_TRUE(writeAll(path(tag + QStringLiteral("-grey.png")), grey));
        ASSERT_TRUE(writeAll(path(tag + QStringLiteral("-grey-exif.png")), grey.insert(33, exif)));
        ASSERT_TRUE(
            writeTiff(path(tag + QStringLiteral("-strips.tif")), rgb, {PHOTOMETRIC_RGB, 8}));
        names << tag + QStringLiteral("-grey.png") << tag + QStringLiteral("-grey-exif.png")
              << tag + QStringLiteral("-strips.tif");
    }
    // 64-row tiles across a width whose bands hold 63 rows: bands of 63 rows and of one.
    ASSERT_TRUE(writeTiff(path(QStringLiteral("wide-tiles.tif")), picture({4100, 70}, false),
                          {PHOTOMETRIC_RGB, 8, false, COMPRESSION_ADOBE_DEFLATE, true}));
    names << QStringLiteral("wide-tiles.tif");
    for (const bool progressive : {false, true}) {
        modINI::gSetup.BatchSaveSettings.Progressive = progressive ? 1 : 0;
        QStandardItemModel tasks;
        const auto whole = run(names, tasks, false);
        const auto banded = run(names, tasks, true);
        ASSERT_EQ(whole.size(), std::size_t(names.size()));
        for (const auto& [name, bytes] : whole)
            EXPECT_TRUE(banded.count(name) && banded.at(name) == bytes)
                << (progressive ? "progressive: " : "") << name.toStdString();
        ImageBox written;
        ASSERT_TRUE(written.LoadFile(path(QStringLiteral("banded/130x47-grey-exif.jpg"))));
        EXPECT_TRUE(written.MetadataNeedsPixels()) << "the thumbnail is kept";
    }
    const auto plan = bandedsave::planFor({}, FirstRowFold(), true, {85, false, false});
    ASSERT_TRUE(plan);
    for (const QString& name : names) {
        ImageBox box;
        EXPECT_TRUE(bandedsave::encode(path(name), *plan, box).has_value()) << name.toStdString();
    }
}

// Names made of the photo (its size as saved, its resolution, its EXIF, its source's) come out
// the same on the band road, whose box never holds the picture, as on the whole road.
TEST_F(BandedSaveTest, NamesMadeOfThePhotoAreTheWholeRoadsNames) {
    {
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg"))));
        ASSERT_TRUE(box.ResizeTo(160, 120));
        ASSERT_TRUE(box.SaveFile(path(QStringLiteral("camera.png"))));
    }
    const QStringList sources{QStringLiteral("rgb.png"), QStringLiteral("camera.png"),
                              QStringLiteral("lzw.tif")};
    const std::pair<const char*, const char*> tokens[] = {
        {"[Resulting size]", "[Resulting resolution]"},
        {"[EXIF Make & Model]", "[Source resolution]"},
        {"[EXIF Date-Time]", "[Source size]"},
    };
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.NamingMode = 1;
    s.Separator1 = s.Separator2 = QStringLiteral("_");
    for (const auto& [prefix, suffix] : tokens) {
        s.PrefixToken = QLatin1String(prefix);
        s.SuffixToken = QLatin1String(suffix);
        QStandardItemModel tasks;
        subAppendTaskRecord(
            tasks, row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")}));
        const auto whole = run(sources, tasks, false);
        const qint64 before = bandedsave::testing::photosEncoded();
        const auto banded = run(sources, tasks, true);
        EXPECT_EQ(bandedsave::testing::photosEncoded() - before, sources.size()) << prefix;
        ASSERT_EQ(whole.size(), std::size_t(sources.size())) << prefix;
        for (const auto& [name, bytes] : whole)
            EXPECT_TRUE(banded.count(name) && banded.at(name) == bytes)
                << prefix << ", " << suffix << ": " << name.toStdString();
        EXPECT_TRUE(whole.begin()->first.contains(QLatin1Char('_'))) << prefix;
    }
    s.NamingMode = 0;
}

// The TIFF at `path` with its middle tile's zlib stream replaced by one that fails its check: the
// tile's data and a little more, stored as it is, one byte changed after its sum was taken. The
// library takes the tile's first bytes and stops, short of the sum.
void failTileCheck(const QString& path) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    ASSERT_TRUE(tif);
    const std::uint32_t middle = TIFFNumberOfTiles(tif) / 2;
    const auto size = std::size_t(TIFFTileSize(tif));
    std::vector<Bytef> data(size + 16, 0);
    ASSERT_EQ(TIFFReadEncodedTile(tif, middle, data.data(), tmsize_t(size)), tmsize_t(size));
    uLongf streamSize = compressBound(uLong(data.size()));
    std::vector<Bytef> stream(streamSize);
    ASSERT_EQ(compress2(stream.data(), &streamSize, data.data(), uLong(data.size()), 0), Z_OK);
    stream[streamSize / 2] ^= 0x5a;
    EXPECT_EQ(TIFFWriteRawTile(tif, middle, stream.data(), tmsize_t(streamSize)),
              tmsize_t(streamSize));
    TIFFClose(tif);
}

// A file found wrong only once the rows before the fault are encoded (its end missing, its data
// damaged, rewritten by another program while read) is refused by the road; the whole road then
// reads it anew, fails its photo with the reason, and nothing is written for it.
TEST_F(BandedSaveTest, ADamagedCutOrChangingFileFailsItsPhotoWithTheReason) {
    struct Case {
        const char* name;
        QString source;
        enum { Cut, Flipped, Garbled, FailsCheck, Rewritten } fault;
        const char* reason;
    };
    const Case cases[] = {
        {"cut PNG", QStringLiteral("rgb.png"), Case::Cut, "damaged"},
        {"cut TIFF", QStringLiteral("lzw.tif"), Case::Cut, "its TIFF header cannot be read"},
        {"damaged PNG data", QStringLiteral("rgb.png"), Case::Flipped, "its data is corrupt"},
        {"damaged TIFF data", QStringLiteral("lzw.tif"), Case::Flipped, "is damaged"},
        {"PNG rewritten while read", QStringLiteral("rgb.png"), Case::Rewritten,
         "changed while it was read"},
        {"damaged 16-bit PNG data", QStringLiteral("rgb16.png"), Case::Flipped, "damaged"},
        {"a garbled tile", QStringLiteral("tiled.tif"), Case::Garbled, "is damaged"},
        {"a deflate tile failing its check", QStringLiteral("deflate16.tif"), Case::FailsCheck,
         "the compressed data of its tile 13 fails its check"},
        {"tiled TIFF rewritten while read", QStringLiteral("tiled.tif"), Case::Rewritten,
         "changed while it was read"},
    };
    ASSERT_TRUE(writeAll(path(QStringLiteral("rgb16.png")),
                         pngOf(picture({331, 257}, false), {PNG_COLOR_TYPE_RGB, 16})));
    ASSERT_TRUE(writeTiff(path(QStringLiteral("tiled.tif")), picture({301, 220}, false),
                          {PHOTOMETRIC_RGB, 8, false, COMPRESSION_LZW, true}));
    ASSERT_TRUE(writeTiff(path(QStringLiteral("deflate16.tif")), picture({301, 320}, false),
                          {PHOTOMETRIC_RGB, 16, false, COMPRESSION_ADOBE_DEFLATE, true}));
    bandedsave::setLeastPixels(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = readAll(path(c.source));
        const QString faulty = QStringLiteral("faulty-") + c.source;
        // Well past the picture's first rows.
        if (c.fault == Case::Cut)
            bytes.truncate(bytes.size() * 3 / 4);
        else if (c.fault == Case::Flipped)
            bytes[bytes.size() * 2 / 3] = char(bytes[bytes.size() * 2 / 3] ^ 0x5a);
        ASSERT_TRUE(writeAll(path(faulty), bytes));
        if (c.fault == Case::Garbled) {
            // The middle tile's codes, ones its table does not hold yet.
            TIFF* tif = TIFFOpen(QFile::encodeName(path(faulty)).constData(), "r");
            ASSERT_TRUE(tif);
            const std::uint32_t middle = TIFFNumberOfTiles(tif) / 2;
            const auto from = qsizetype(TIFFGetStrileOffset(tif, middle));
            const auto length = qsizetype(TIFFGetStrileByteCount(tif, middle));
            TIFFClose(tif);
            bytes.replace(from, length, QByteArray(length, char(0xFF)));
            ASSERT_TRUE(writeAll(path(faulty), bytes));
        }
        if (c.fault == Case::FailsCheck)
            failTileCheck(path(faulty));
        std::optional<testsupport::RewrittenWhileRead> rewritten;
        if (c.fault == Case::Rewritten)
            rewritten.emplace(path(faulty), bytes.size() * 2 / 3);

        ImageBox box;
        EXPECT_FALSE(bandedsave::encode(path(faulty), bandedsave::Plan{}, box));
        EXPECT_FALSE(box.HasImage());

        const auto tasks = taskList({});
        BatchSummary summary;
        EXPECT_TRUE(run({faulty}, *tasks, true, &summary).empty());
        ASSERT_EQ(summary.items.size(), 1u);
        EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
        EXPECT_TRUE(summary.items[0].reason.contains(QLatin1String(c.reason)))
            << summary.items[0].reason.toStdString();
        if (rewritten) {
            EXPECT_GE(rewritten->rewrites(), 2) << "the road and the whole road each read it";
        }
    }
}

// A large photo found damaged after many bands are encoded fails alone, with its reason, and
// leaves nothing of its encode behind; the photos after it are saved.
TEST_F(BandedSaveTest, ALargePhotoDamagedPartWayFailsAloneAndTheBatchGoesOn) {
    // Wide, so that its bands are short: dozens of them are encoded before the damage.
    constexpr int kWidth = 8000, kHeight = 1600;
    const std::vector<char> stripes = stripedRow(kWidth);
    struct Case {
        const char* name;
        QString file;
        const char* reason;
    };
    const Case cases[] = {
        {"PNG, a bad filter in the middle", QStringLiteral("filter-middle.png"),
         "its data is corrupt"},
        {"PNG, the last row of a bad filter", QStringLiteral("filter-last.png"),
         "its data is corrupt"},
        {"TIFF, a garbled strip", QStringLiteral("garbled.tif"), "is damaged"},
        {"TIFF, a short strip", QStringLiteral("short.tif"), "is damaged"},
    };
    ASSERT_TRUE(writeAll(path(cases[0].file), samePng(kWidth, kHeight, stripes, kHeight / 2)));
    ASSERT_TRUE(writeAll(path(cases[1].file), samePng(kWidth, kHeight, stripes, kHeight - 1)));
    ASSERT_TRUE(writeSameTiff(path(cases[2].file), kWidth, kHeight, stripes, StripDamage::Garbled));
    ASSERT_TRUE(writeSameTiff(path(cases[3].file), kWidth, kHeight, stripes, StripDamage::Short));

    QStringList sources;
    for (const Case& c : cases) {
        const QString after = QStringLiteral("after-") + c.file + QStringLiteral(".png");
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("rgb.png")), path(after)));
        sources << c.file << after;
    }
    const auto tasks = taskList({});
    BatchSummary summary;
    run(sources, *tasks, true, &summary);
    ASSERT_EQ(summary.items.size(), std::size_t(sources.size()));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const BatchItemResult& damaged = summary.items[2 * k];
        EXPECT_EQ(damaged.outcome, Outcome::Failed);
        EXPECT_TRUE(damaged.reason.contains(QLatin1String(cases[k].reason)))
            << damaged.reason.toStdString();
        EXPECT_EQ(summary.items[2 * k + 1].outcome, Outcome::Saved);
    }
    // The road itself refuses them, its encoder's work let go of (the sanitizer tells otherwise).
    bandedsave::setLeastPixels(1);
    for (const Case& c : cases) {
        ImageBox box;
        EXPECT_FALSE(bandedsave::encode(path(c.file), bandedsave::Plan{}, box)) << c.name;
    }
}

// The most of a mapping of the file at `path` this process held in memory at once, in kilobytes,
// sampled from the process's memory map while `work` runs; -1 when no sample found the mapping.
qint64 mostMappedWhile(const QString& path, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::atomic<qint64> most{-1};
    const QByteArray name = QFile::encodeName(path);
    std::thread sampler([&] {
        while (!done.load()) {
            QFile maps(QStringLiteral("/proc/self/smaps"));
            if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
                return;
            bool inFile = false;
            for (const QByteArray& line : maps.readAll().split('\n')) {
                // A mapping's line begins with its addresses, each of its counts with a name.
                const QByteArray first = line.left(line.indexOf(' '));
                if (first.contains('-') && !first.endsWith(':'))
                    inFile = line.endsWith(name);
                else if (inFile && line.startsWith("Rss:")) {
                    const qint64 kb = line.mid(4).trimmed().split(' ').value(0).toLongLong();
                    most.store(std::max(most.load(), kb));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work();
    done.store(true);
    sampler.join();
    return most.load();
}

// A large picture's data is read from its file a piece at a time: the file's pages never come
// into the program's memory beyond those around its header and metadata (the system maps a file
// in pieces of up to 2 MiB), whatever its size.
// Pixels that do not compress: their file is as large as their data.
QImage noiseOf(QSize size) {
    QImage noise(size, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xFF000000u | ((state = state * 1664525u + 1013904223u) >> 8);
    }
    return noise;
}

TEST_F(BandedSaveTest, ALargePictureIsDecodedWithoutHoldingItsFileInMemory) {
    const QImage noise = noiseOf({2400, 1800}); // about 13 MB stored, all of it data
    ASSERT_TRUE(writeAll(path(QStringLiteral("noise.png")),
                         pngOf(noise, PngLayout{PNG_COLOR_TYPE_RGB, 8})));
    ASSERT_TRUE(writeTiff(path(QStringLiteral("noise.tif")), noise,
                          TiffLayout{PHOTOMETRIC_RGB, 8, false, COMPRESSION_NONE, true}));
    bandedsave::setLeastPixels(1);
    for (const QString name : {QStringLiteral("noise.png"), QStringLiteral("noise.tif")}) {
        SCOPED_TRACE(name.toStdString());
        const qint64 kb = QFileInfo(path(name)).size() >> 10;
        ASSERT_GT(kb, 12 << 10);
        ImageBox box;
        bool encoded = false;
        const qint64 most = mostMappedWhile(path(name), [&] {
            encoded = bandedsave::encode(path(name), bandedsave::Plan{}, box).has_value();
        });
        EXPECT_TRUE(encoded);
        EXPECT_GE(most, 0) << "no sample saw the file mapped";
        EXPECT_LE(most, kb / 3) << "kB of the file's " << kb << " kB held at once";
    }
}

// A file of many megabytes, read a span at a time, damaged or cut well past its first spans: the
// road fails it (a flipped byte part way through its decode; a cut PNG or TIFF already at its
// chunks or its directory, which the cut took), and the batch tells why and writes nothing for it.
TEST_F(BandedSaveTest, ALargeFileDamagedOrCutInItsMiddleFailsWithItsReason) {
    const QImage noise = noiseOf({1600, 1200}); // 6 to 12 MB stored
    ASSERT_TRUE(
        writeAll(path(QStringLiteral("big.png")), pngOf(noise, PngLayout{PNG_COLOR_TYPE_RGB, 8})));
    ASSERT_TRUE(writeAll(path(QStringLiteral("big16.png")),
                         pngOf(noise, PngLayout{PNG_COLOR_TYPE_RGB, 16})));
    ASSERT_TRUE(writeTiff(path(QStringLiteral("big.tif")), noise,
                          TiffLayout{PHOTOMETRIC_RGB, 8, false, COMPRESSION_ADOBE_DEFLATE, true}));
    bandedsave::setLeastPixels(1);
    for (const QString source :
         {QStringLiteral("big.png"), QStringLiteral("big16.png"), QStringLiteral("big.tif")}) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(source.toStdString() + (cut ? ", cut" : ", a byte flipped"));
            QByteArray bytes = readAll(path(source));
            ASSERT_GT(bytes.size(), 5 << 20);
            const qsizetype middle = bytes.size() * 2 / 3;
            if (cut)
                bytes.truncate(middle);
            else
                bytes[middle] = char(bytes[middle] ^ 0x5a);
            const QString faulty =
                (cut ? QStringLiteral("cut-") : QStringLiteral("flipped-")) + source;
            ASSERT_TRUE(writeAll(path(faulty), bytes));
            ImageBox box;
            EXPECT_FALSE(bandedsave::encode(path(faulty), bandedsave::Plan{}, box));
            const auto tasks = taskList({});
            BatchSummary summary;
            EXPECT_TRUE(run({faulty}, *tasks, true, &summary).empty());
            ASSERT_EQ(summary.items.size(), 1u);
            EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
            const QString& reason = summary.items[0].reason;
            EXPECT_TRUE(reason.contains(QLatin1String("damaged"))) << reason.toStdString();
        }
    }
}

// A Cancel while a very large photo is encoded stops its decode and its encode where they are:
// the batch ends soon after, with nothing written for the photo.
TEST_F(BandedSaveTest, ACancelStopsALargePhotoPartWay) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("large.png")),
                         samePng(12000, 10000, std::vector<char>(36000, 0)))); // 120 MP, black
    const auto tasks = taskList({});
    BatchSummary summary;
    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    QTimer::singleShot(700, [&] {
        cancelledAt = clock.elapsed();
        modMain::gCancel = true;
    });
    bandedsave::setLeastPixels(kDefaultLeast);
    clock.start();
    const auto files = run({QStringLiteral("large.png")}, *tasks, true, &summary);
    const qint64 ended = clock.elapsed();
    modMain::gCancel = false;
    ASSERT_GE(cancelledAt, 0) << "the photo was done in " << ended << " ms, before the Cancel";
    EXPECT_TRUE(summary.cancelled);
    EXPECT_TRUE(files.empty());
    // About a second, with room for a busy machine; an encode left to finish takes several.
    EXPECT_LT(ended - cancelledAt, 2500) << "cancelled at " << cancelledAt << " ms";
    std::cout << "cancelled at " << cancelledAt << " ms, stopped " << ended - cancelledAt
              << " ms later\n";
}

} // namespace
