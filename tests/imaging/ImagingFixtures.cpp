#include "ImagingFixtures.h"

#include "TestSupport.h"

#include <FreeImage.h>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <tiffio.h>

namespace fixtures {

namespace {

const QRgb kQuadrantColours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                  qRgb(255, 255, 255)};

void require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

void putLe16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void putLe32(QByteArray& b, qint64 v) {
    putLe16(b, int(v & 0xFFFF));
    putLe16(b, int((v >> 16) & 0xFFFF));
}
void putBe16(QByteArray& b, int v) {
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

FIBITMAP* toFreeImage24(const QImage& image) {
    static const bool initialised = [] {
        FreeImage_Initialise(FALSE);
        return true;
    }();
    Q_UNUSED(initialised);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    FIBITMAP* bitmap = FreeImage_Allocate(rgb.width(), rgb.height(), 24);
    for (int y = 0; y < rgb.height(); ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x, line += 3) {
            const QRgb p = rgb.pixel(x, y);
            line[FI_RGBA_RED] = BYTE(qRed(p));
            line[FI_RGBA_GREEN] = BYTE(qGreen(p));
            line[FI_RGBA_BLUE] = BYTE(qBlue(p));
        }
    }
    return bitmap;
}

} // namespace

QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    const int halfW = width / 2;
    const int halfH = height / 2;
    painter.fillRect(0, 0, halfW, halfH, QColor(kQuadrantColours[0]));
    painter.fillRect(halfW, 0, width - halfW, halfH, QColor(kQuadrantColours[1]));
    painter.fillRect(0, halfH, halfW, height - halfH, QColor(kQuadrantColours[2]));
    painter.fillRect(halfW, halfH, width - halfW, height - halfH, QColor(kQuadrantColours[3]));
    return image;
}

bool showsQuadrants(const QImage& picture, int tolerance) {
    if (picture.isNull())
        return false;
    const int w = picture.width();
    const int h = picture.height();
    const QPoint centres[4] = {
        {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
        const QRgb seen = picture.pixel(centres[i]);
        const QRgb want = kQuadrantColours[i];
        if (std::abs(qRed(seen) - qRed(want)) > tolerance ||
            std::abs(qGreen(seen) - qGreen(want)) > tolerance ||
            std::abs(qBlue(seen) - qBlue(want)) > tolerance)
            return false;
    }
    return true;
}

std::string dumpName(const QImage& picture, const char* name) {
    QString file = QString::fromLatin1(name);
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("-"));
    return "picture written to " + testsupport::dumpImage(picture, file).toStdString();
}

namespace {

template <typename T> QByteArray bytesOf(T value, bool bigEndian) {
    QByteArray b(sizeof(T), '\0');
    if (bigEndian)
        qToBigEndian(value, b.data());
    else
        qToLittleEndian(value, b.data());
    return b;
}

} // namespace

QByteArray le16(quint16 value) {
    return bytesOf(value, false);
}
QByteArray le32(quint32 value) {
    return bytesOf(value, false);
}
QByteArray be16(quint16 value) {
    return bytesOf(value, true);
}
QByteArray be32(quint32 value) {
    return bytesOf(value, true);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "cannot read fixture");
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(data) == data.size(),
            "cannot write fixture");
}

QString writePng(const QString& path, const QImage& image) {
    require(image.save(path, "PNG"), "PNG not written");
    return path;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFF; // the CRC-32 of ISO 3309, over the type and the data
    for (const char byte : typed) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += typed + QByteArray(4, '\0');
    qToBigEndian<quint32>(~crc, chunk.data() + chunk.size() - 4);
    return chunk;
}

QByteArray pngFile(int width, int height, int depth, int colourType, const QList<QByteArray>& rows,
                   const QByteArray& chunks) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    QByteArray filtered;
    for (const QByteArray& row : rows)
        filtered += QByteArray(1, '\0') + row;
    // qCompress puts the length before a zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + chunks +
           pngChunk("IDAT", qCompress(filtered).mid(4)) + pngChunk("IEND", {});
}

QString writeJpeg(const QString& path, const QImage& image, bool progressive, int densityUnit,
                  int density) {
    {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(95);
        writer.setProgressiveScanWrite(progressive);
        require(writer.write(image), "JPEG not written");
    }
    // The JFIF segment follows SOI: identifier at 6, unit at 13, densities at 14 and 16.
    QByteArray data = readAll(path);
    require(data.mid(6, 5) == QByteArray("JFIF", 5), "no JFIF segment");
    data[13] = char(densityUnit);
    data[14] = char(density >> 8);
    data[15] = char(density & 0xFF);
    data[16] = char(density >> 8);
    data[17] = char(density & 0xFF);
    writeAll(path, data);
    return path;
}

QString writeTiff(const QString& path, const QImage& image, bool bigEndian,
                  std::optional<double> xResolution, std::optional<int> unit, int rowsPerStrip,
                  bool lowBitFirst) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), bigEndian ? "wb" : "wl");
    require(tiff, "TIFF not opened");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip > 0 ? rowsPerStrip : rgb.height());
    if (lowBitFirst)
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    if (xResolution) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(*xResolution));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(*xResolution));
    }
    if (unit)
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, *unit);
    for (int y = 0; y < rgb.height(); ++y) {
        require(TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), y, 0) == 1,
                "TIFF row not written");
    }
    TIFFClose(tiff);
    return path;
}

QString writeYCbCrTiff(const QString& path, int width, int height, int across, int down,
                       const QByteArray& strip) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "wl");
    require(tif, "TIFF not opened");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, across, down);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    const bool written =
        TIFFWriteRawStrip(tif, 0, const_cast<char*>(strip.data()), strip.size()) == strip.size();
    TIFFClose(tif);
    require(written, "TIFF strip not written");
    return path;
}

QByteArray ycbcrBlocks(int width, int height, int across, int down) {
    QByteArray blocks;
    for (int by = 0; by < (height + down - 1) / down; ++by)
        for (int bx = 0; bx < (width + across - 1) / across; ++bx) {
            for (int i = 0; i < across * down; ++i)
                blocks += char(40 + 6 * bx + 3 * by + 5 * i);
            blocks += char(90 + 7 * bx);  // Cb
            blocks += char(170 - 5 * by); // Cr
        }
    return blocks;
}

QImage readByLibtiff(const QString& path) {
    const QString rgba = path + QStringLiteral(".rgba.tif");
    const QString plain = path + QStringLiteral(".ppm");
    QFile::remove(plain);
    testsupport::runProgram(QStringLiteral("tiff2rgba"), {path, rgba});
    testsupport::runProgram(QStringLiteral("convert"),
                            {rgba, QStringLiteral("-alpha"), QStringLiteral("off"), plain});
    return QImage(plain);
}

int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

QString writeGif(const QString& path, const QImage& image) {
    FIBITMAP* bits24 = toFreeImage24(image);
    FIBITMAP* bits8 = FreeImage_ColorQuantize(bits24, FIQ_WUQUANT);
    const bool saved = bits8 && FreeImage_Save(FIF_GIF, bits8, QFile::encodeName(path).constData());
    FreeImage_Unload(bits24);
    if (bits8)
        FreeImage_Unload(bits8);
    require(saved, "GIF not written");
    return path;
}

QString writeBmp(const QString& path, const QImage& image, bool topDown, int infoHeaderBytes) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = (rgb.width() * 3 + 3) & ~3;
    const int pixels = 14 + infoHeaderBytes;
    QByteArray data("BM");
    putLe32(data, pixels + qint64(rowBytes) * rgb.height());
    putLe32(data, 0);
    putLe32(data, pixels);
    putLe32(data, infoHeaderBytes);
    putLe32(data, rgb.width());
    putLe32(data, topDown ? -rgb.height() : rgb.height());
    putLe16(data, 1);
    putLe16(data, 24);
    for (int i = 0; i < 6; ++i)
        putLe32(data, 0);
    // The later headers: red, green, blue and alpha masks, the colour space, its end points and
    // gammas, the rendering intent, and the profile's place and size.
    QByteArray later;
    for (const quint32 mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        putLe32(later, mask);
    putLe32(later, 0x73524742); // "sRGB"
    later.append(QByteArray(48, '\0'));
    putLe32(later, 4); // pictures
    later.append(QByteArray(12, '\0'));
    data.append(later.left(infoHeaderBytes - 40));
    for (int row = 0; row < rgb.height(); ++row) {
        const int y = topDown ? row : rgb.height() - 1 - row;
        QByteArray line;
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            line.append(char(qBlue(p)));
            line.append(char(qGreen(p)));
            line.append(char(qRed(p)));
        }
        line.append(QByteArray(rowBytes - line.size(), '\0'));
        data.append(line);
    }
    writeAll(path, data);
    return path;
}

QString writePix(const QString& path, const QImage& image) {
    // Header: width, height, x and y offset, bits per pixel (big-endian 16-bit each); then runs of
    // (count, blue, green, red) that never cross a row.
    QByteArray data;
    putBe16(data, image.width());
    putBe16(data, image.height());
    putBe16(data, 0);
    putBe16(data, 0);
    putBe16(data, 24);
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            const QRgb p = image.pixel(x, y);
            int run = 1;
            while (x + run < image.width() && run < 255 && image.pixel(x + run, y) == p)
                ++run;
            data.append(char(run));
            data.append(char(qBlue(p)));
            data.append(char(qGreen(p)));
            data.append(char(qRed(p)));
            x += run;
        }
    }
    writeAll(path, data);
    return path;
}

QString writeWmf(const QString& path, int width, int height) {
    // Logical units are twips (1440 per inch), so 15 units make one pixel at 96 dots per inch.
    const int right = width * 15;
    const int bottom = height * 15;
    QByteArray data;
    putLe32(data, 0x9AC6CDD7);
    putLe16(data, 0);
    for (int v : {0, 0, right, bottom, 1440})
        putLe16(data, v);
    putLe32(data, 0);
    int checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= quint8(data[i]) | quint8(data[i + 1]) << 8;
    putLe16(data, checksum);

    QByteArray records;
    int largest = 0;
    const auto record = [&](int function, std::initializer_list<int> parameters) {
        const int words = 3 + int(parameters.size());
        largest = std::max(largest, words);
        putLe32(records, words);
        putLe16(records, function);
        for (int p : parameters)
            putLe16(records, p);
    };
    record(0x020B, {0, 0});          // SetWindowOrg
    record(0x020C, {bottom, right}); // SetWindowExt
    const QRect parts[4] = {{0, 0, right / 2, bottom / 2},
                            {right / 2, 0, right / 2, bottom / 2},
                            {0, bottom / 2, right / 2, bottom / 2},
                            {right / 2, bottom / 2, right / 2, bottom / 2}};
    for (int i = 0; i < 4; ++i) {
        const QRgb c = kQuadrantColours[i];
        // CreateBrushIndirect: solid style, COLORREF (red in the low byte), hatch.
        record(0x02FC, {0, qRed(c) | qGreen(c) << 8, qBlue(c), 0});
        record(0x012D, {0}); // SelectObject
        const QRect& r = parts[i];
        record(0x041B, {r.y() + r.height(), r.x() + r.width(), r.y(), r.x()}); // Rectangle
        record(0x01F0, {0});                                                   // DeleteObject
    }
    record(0x0000, {}); // end of file

    // Standard header: type, header words, version, file words, objects, largest record, unused.
    putLe16(data, 1);
    putLe16(data, 9);
    putLe16(data, 0x300);
    putLe32(data, 9 + records.size() / 2);
    putLe16(data, 1);
    putLe32(data, largest);
    putLe16(data, 0);
    writeAll(path, data + records);
    return path;
}

QString writeJpeg2000(const QString& path, const QImage& image, bool codestream) {
    FIBITMAP* bitmap = toFreeImage24(image);
    const bool saved =
        FreeImage_Save(codestream ? FIF_J2K : FIF_JP2, bitmap, QFile::encodeName(path).constData());
    FreeImage_Unload(bitmap);
    require(saved, "JPEG 2000 not written");
    return path;
}

QString writeJpeg2000Claiming(const QString& path, quint32 side, bool codestream) {
    writeJpeg2000(path, quadrants(64, 64), codestream);
    QByteArray data = readAll(path);
    const qsizetype siz = data.indexOf(QByteArray("\xFF\x4F\xFF\x51", 4));
    require(siz >= 0, "no SIZ segment");
    // The image's and the tile's sides; the offsets are 0.
    for (const int at : {8, 12, 24, 28})
        qToBigEndian(side, data.data() + siz + at);
    const qsizetype header = data.indexOf("ihdr");
    if (header >= 0) {
        qToBigEndian(side, data.data() + header + 4);
        qToBigEndian(side, data.data() + header + 8);
    }
    writeAll(path, data);
    return path;
}

} // namespace fixtures
