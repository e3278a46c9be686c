// The two-thread PNG reader must give libpng's rows for every filter a row may carry, and refuse
// a file whose chunks or data are damaged or cut.
#include "PngStream.h"

#include <QImage>
#include <gtest/gtest.h>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace {

// A PNG of the picture with every row written through `filter` (libpng's PNG_FILTER_... flags).
QByteArray pngWith(const QImage& picture, bool alpha, int filter) {
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    // Small image data chunks: the stream goes on from one chunk to the next.
    png_set_compression_buffer_size(png, 1000);
    png_write_info(png, info);
    const QImage samples =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < samples.height(); ++y)
        png_write_row(png, samples.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// A picture whose neighbours differ in every channel, alpha included.
QImage varied(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11) % 256, (x * x + y * 5) % 256,
                                 (x * 3 + y * y * 7) % 256, (x * 13 + y * 29) % 256));
    return image;
}

// What the reader hands out, in one picture.
bool readAll(const QByteArray& file, QImage* out) {
    std::vector<QImage> bands;
    QString why;
    const bool ok = pngstream::decodeBands(
        filepieces::Reader(file),
        [&bands](QImage band) {
            bands.push_back(std::move(band));
            return true;
        },
        &why);
    if (!ok || bands.empty())
        return false;
    int height = 0;
    for (const QImage& band : bands)
        height += band.height();
    *out = QImage(bands.front().width(), height, bands.front().format());
    int y = 0;
    for (const QImage& band : bands)
        for (int r = 0; r < band.height(); ++r, ++y)
            std::memcpy(out->scanLine(y), band.constScanLine(r), std::size_t(band.bytesPerLine()));
    return true;
}

TEST(PngStreamTest, EveryFilterGivesLibpngsRows) {
    const QImage picture = varied({131, 700}); // several bands, an odd width
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    for (const bool alpha : {false, true}) {
        for (const int filter : filters) {
            const QByteArray file = pngWith(picture, alpha, filter);
            QImage expected;
            ASSERT_TRUE(expected.loadFromData(file, "PNG"));
            QImage read;
            ASSERT_TRUE(readAll(file, &read)) << "filter " << filter << " alpha " << alpha;
            const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
            EXPECT_EQ(read.format(), format);
            EXPECT_EQ(read, expected.convertToFormat(format))
                << "filter " << filter << " alpha " << alpha;
        }
    }
}

// The chunk at `at` with its CRC made right again after a change of its data.
void rightCrc(QByteArray& file, qsizetype at) {
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const quint32 length = quint32(bytes[at]) << 24 | quint32(bytes[at + 1]) << 16 |
                           quint32(bytes[at + 2]) << 8 | bytes[at + 3];
    const uLong crc = crc32(0, bytes + at + 4, uInt(length + 4));
    for (int k = 0; k < 4; ++k)
        file[at + 8 + qsizetype(length) + k] = char((crc >> (24 - 8 * k)) & 0xFF);
}

TEST(PngStreamTest, WhatLibpngWouldNotReadIsRefused) {
    const QByteArray good = pngWith(varied({64, 64}), false, PNG_FILTER_PAETH);
    const qsizetype idat = good.indexOf("IDAT") - 4;
    ASSERT_GT(idat, 0);
    QImage read;
    ASSERT_TRUE(readAll(good, &read));

    struct Case {
        const char* name;
        QByteArray file;
    };
    QByteArray badCrc = good;
    badCrc[idat + 20] = char(badCrc[idat + 20] ^ 0x01);
    QByteArray badChecksum = good; // the inflated data's last byte changed, its CRC made right
    QByteArray cut = good.left(idat + 40);
    const qsizetype end = good.indexOf("IEND") - 4;
    badChecksum[end - 6] = char(badChecksum[end - 6] ^ 0x01); // within the last four data bytes
    rightCrc(badChecksum, good.lastIndexOf("IDAT") - 4);
    const Case cases[] = {
        {"a bad CRC", badCrc},
        {"a bad checksum of the data", badChecksum},
        {"the data ends early", cut},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(readAll(c.file, &read)) << c.name;
}

} // namespace
