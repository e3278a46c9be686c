#include "ReaderRowFiles.h"

#include "GameTextureFiles.h"
#include "ImagingFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <functional>
#include <map>
#include <string>

namespace rowfiles {

namespace {

constexpr quint32 kSide = 20000;

// The picture every valid file holds: four strong colours, one to each quadrant.
QImage picture() {
    return fixtures::quadrants(24, 16);
}

using fixtures::be16;
using fixtures::be32;
using fixtures::le16;
using fixtures::le32;

// The picture's pixels as red, green and blue bytes, row after row from the top.
QByteArray rgbBytes() {
    const QImage image = picture();
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            bytes += char(qRed(c));
            bytes += char(qGreen(c));
            bytes += char(qBlue(c));
        }
    return bytes;
}

// The picture converted by ImageMagick into the file `name` names.
QByteArray converted(const QString& folder, const QString& name, const QStringList& options = {}) {
    const QString source = fixtures::writePng(folder + QStringLiteral("/source.png"), picture());
    const QString out = folder + QLatin1Char('/') + name;
    QFile::remove(out);
    testsupport::runProgram(QStringLiteral("convert"),
                            QStringList{source} + options + QStringList{out});
    return fixtures::readAll(out);
}

// A file one of the fixtures' writers made.
QByteArray written(const QString& folder, const QString& name,
                   const std::function<QString(const QString&)>& write) {
    return fixtures::readAll(write(folder + QLatin1Char('/') + name));
}

// The quadrants' colour index (0 to 3) at a pixel.
int quadrant(int x, int y) {
    return (x >= 12 ? 1 : 0) + (y >= 8 ? 2 : 0);
}

QByteArray iffChunk(const char* type, const QByteArray& data) {
    QByteArray chunk = QByteArray(type) + be32(quint32(data.size())) + data;
    if (data.size() % 2)
        chunk += '\0';
    return chunk;
}

QByteArray iffForm(const QByteArray& chunks) {
    return "FORM" + be32(quint32(chunks.size() + 4)) + "ILBM" + chunks;
}

QByteArray bitmapHeader(quint16 width, quint16 height, quint8 planes, quint8 compression) {
    return be16(width) + be16(height) + be16(0) + be16(0) + char(planes) + char(0) +
           char(compression) + char(0) + be16(0) + char(1) + char(1) + be16(width) + be16(height);
}

// An ILBM of the quadrants in two bit planes, stored as they are.
QByteArray validIff() {
    const QImage image = picture();
    QByteArray colours;
    for (const QPoint at : {QPoint(0, 0), QPoint(12, 0), QPoint(0, 8), QPoint(12, 8)}) {
        const QRgb c = image.pixel(at);
        colours += char(qRed(c));
        colours += char(qGreen(c));
        colours += char(qBlue(c));
    }
    const int rowBytes = (image.width() + 15) / 16 * 2;
    QByteArray body;
    for (int y = 0; y < image.height(); ++y)
        for (int plane = 0; plane < 2; ++plane) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < image.width(); ++x)
                if (quadrant(x, y) >> plane & 1)
                    row[x / 8] = char(quint8(row[x / 8]) | 0x80 >> (x % 8));
            body += row;
        }
    return iffForm(
        iffChunk("BMHD", bitmapHeader(quint16(image.width()), quint16(image.height()), 2, 0)) +
        iffChunk("CMAP", colours) + iffChunk("BODY", body));
}

// A Koala picture: its load address, then its bitmap, screen and colour memory and background.
QByteArray validKoala() {
    QByteArray file("\x00\x60", 2);
    for (int cell = 0; cell < 1000; ++cell)
        file += QByteArray(8, char(cell % 40 < 20 ? 0x55 : 0xAA + cell % 3));
    file += QByteArray(1000, '\x21');
    file += QByteArray(1000, '\x05');
    file += '\x06';
    return file;
}

// A Dr. Halo picture of grey levels, each row a run and a stretch stored as it is.
QByteArray cutFile(quint16 width, quint16 height, bool withRows) {
    QByteArray file = le16(width) + le16(height) + le16(0);
    if (!withRows)
        return file + le16(8) + QByteArray("\x84\x10\x02\x20\x30\x00", 6);
    const int half = width / 2;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        row += char(0x80 | half);
        row += char(y < height / 2 ? 40 : 200);
        row += char(width - half);
        for (int x = half; x < width; ++x)
            row += char(x < 3 * width / 4 ? 90 : 160);
        file += le16(quint16(row.size() + 1)) + row + '\0';
    }
    return file + le16(0);
}

// A Pixar picture: its 1024-byte header with the sides and channels, then its pixels.
QByteArray pixarFile(quint16 width, quint16 height, bool withPixels) {
    QByteArray file(1024, '\0');
    file[0] = '\x80';
    file[1] = '\xE8';
    qToLittleEndian(height, file.data() + 416);
    qToLittleEndian(width, file.data() + 418);
    file[424] = 0x0E; // red, green and blue
    return withPixels ? file + rgbBytes() : file;
}

// DevIL's raw picture: sides, depth, bytes a pixel and a channel, then the pixels.
QByteArray devilRaw(quint32 width, quint32 height, bool withPixels) {
    QByteArray file = le32(width) + le32(height) + le32(1) + char(3) + char(1);
    return file + (withPixels ? rgbBytes() : QByteArray(8, '\x40'));
}

QByteArray netpbmFile() {
    return "P6\n24 16\n255\n" + rgbBytes();
}

QByteArray pcxHeader(quint16 width, quint16 height, int bits, int planes, bool coded) {
    QByteArray header(128, '\0');
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = coded ? 1 : 0;
    header[3] = char(bits);
    qToLittleEndian<quint16>(quint16(width - 1), header.data() + 8);
    qToLittleEndian<quint16>(quint16(height - 1), header.data() + 10);
    header[65] = char(planes);
    qToLittleEndian<quint16>(quint16((width * bits + 15) / 16 * 2), header.data() + 66);
    return header;
}

// A JPEG 2000 codestream's start and size segment, for one component of 8 bits.
QByteArray codestreamHead(quint32 side) {
    return QByteArray("\xFF\x4F\xFF\x51", 4) + be16(41) + be16(0) + be32(side) + be32(side) +
           be32(0) + be32(0) + be32(side) + be32(side) + be32(0) + be32(0) + be16(1) + char(7) +
           char(1) + char(1);
}

using Maker = std::function<RowFiles(const QString& folder)>;

const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> table{
        {"JPEG picture",
         [](const QString& f) {
             return RowFiles{
                 "q.jpg",
                 written(f, "q.jpg",
                         [](const QString& p) { return fixtures::writeJpeg(p, picture(), false); }),
                 QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + be16(kSide) + be16(kSide) +
                     QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12)};
         }},
        {"PNG picture",
         [](const QString& f) {
             return RowFiles{
                 "q.png",
                 written(f, "q.png",
                         [](const QString& p) { return fixtures::writePng(p, picture()); }),
                 QByteArray("\x89PNG\r\n\x1a\n", 8) +
                     fixtures::pngChunk("IHDR", be32(kSide) + be32(kSide) +
                                                    QByteArray("\x08\x02\x00\x00\x00", 5)) +
                     fixtures::pngChunk("IEND", {})};
         }},
        {"TIFF picture",
         [](const QString& f) {
             // Width, length, the strip's place and its count; one bit a sample by default.
             QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(4);
             for (const auto& [tag, value] : {std::pair{256, kSide}, std::pair{257, kSide},
                                              std::pair{273, 62u}, std::pair{279, 4u}})
                 tiff += le16(quint16(tag)) + le16(4) + le32(1) + le32(value);
             tiff += le32(0) + QByteArray(4, '\x55');
             return RowFiles{
                 "q.tif",
                 written(f, "q.tif",
                         [](const QString& p) { return fixtures::writeTiff(p, picture(), false); }),
                 tiff};
         }},
        {"BMP picture",
         [](const QString& f) {
             return RowFiles{
                 "q.bmp",
                 written(f, "q.bmp",
                         [](const QString& p) { return fixtures::writeBmp(p, picture(), false); }),
                 "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(kSide) + le32(kSide) +
                     le16(1) + le16(24) + QByteArray(24, '\0')};
         }},
        {"GIF picture",
         [](const QString& f) {
             return RowFiles{
                 "q.gif",
                 written(f, "q.gif",
                         [](const QString& p) { return fixtures::writeGif(p, picture()); }),
                 "GIF89a" + le16(kSide) + le16(kSide) +
                     QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9) + "\x2C" + le16(0) +
                     le16(0) + le16(kSide) + le16(kSide) +
                     QByteArray("\x00\x02\x02\x4C\x01\x00\x3B", 7)};
         }},
        {"Photoshop picture",
         [](const QString& f) {
             return RowFiles{"q.psd", converted(f, "q.psd"),
                             "8BPS" + be16(1) + QByteArray(6, '\0') + be16(3) + be32(kSide) +
                                 be32(kSide) + be16(8) + be16(3) + be32(0) + be32(0) + be32(0) +
                                 be16(0)};
         }},
        {"WebP picture",
         [](const QString& f) {
             QByteArray chunks = "VP8X" + le32(10) + QByteArray(4, '\0');
             const QByteArray side = le32(kSide - 1).left(3);
             chunks += side + side + "VP8L" + le32(5) + QByteArray("\x2F\xFF\xFF\xFF\x0F", 5);
             chunks += '\0';
             return RowFiles{
                 "q.webp",
                 converted(f, "q.webp",
                           {QStringLiteral("-define"), QStringLiteral("webp:lossless=true")}),
                 "RIFF" + le32(quint32(chunks.size() + 4)) + "WEBP" + chunks};
         }},
        {"JPEG 2000 picture",
         [](const QString& f) {
             const QByteArray codestream = codestreamHead(kSide) + QByteArray("\xFF\xD9", 2);
             return RowFiles{
                 "q.jp2",
                 written(f, "q.jp2",
                         [](const QString& p) {
                             // Six resolution levels need 32 pixels a side.
                             return fixtures::writeJpeg2000(p, fixtures::quadrants(64, 48), false);
                         }),
                 QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12) + be32(20) + "ftypjp2 " + be32(0) +
                     "jp2 " + be32(quint32(8 + codestream.size())) + "jp2c" + codestream};
         }},
        {"JPEG 2000 codestream",
         [](const QString& f) {
             return RowFiles{"q.j2k",
                             written(f, "q.j2k",
                                     [](const QString& p) {
                                         return fixtures::writeJpeg2000(
                                             p, fixtures::quadrants(64, 48), true);
                                     }),
                             codestreamHead(kSide) + QByteArray("\xFF\xD9", 2)};
         }},
        {"multi-page PCX picture",
         [](const QString& f) {
             return RowFiles{"q.dcx", converted(f, "q.dcx"),
                             QByteArray("\xB1\x68\xDE\x3A", 4) + le32(12) + le32(0) +
                                 pcxHeader(kSide, kSide, 8, 3, false) + QByteArray(8, '\x11')};
         }},
        {"Sun raster picture",
         [](const QString& f) {
             return RowFiles{"q.ras", converted(f, "q.ras"),
                             QByteArray("\x59\xA6\x6A\x95", 4) + be32(kSide) + be32(kSide) +
                                 be32(24) + be32(0) + be32(1) + be32(0) + be32(0) +
                                 QByteArray(8, '\x22')};
         }},
        {"SGI picture",
         [](const QString& f) {
             QByteArray sgi =
                 QByteArray("\x01\xDA\x00\x01", 4) + be16(3) + be16(kSide) + be16(kSide) + be16(3);
             return RowFiles{"q.sgi", converted(f, "q.sgi"), sgi + QByteArray(88, '\0')};
         }},
        {"MNG animation",
         [](const QString& f) {
             return RowFiles{"q.mng", converted(f, "q.mng"),
                             QByteArray("\x8AMNG\r\n\x1a\n", 8) +
                                 fixtures::pngChunk("MHDR", be32(kSide) + be32(kSide) + be32(1) +
                                                                be32(1) + be32(1) + be32(0) +
                                                                be32(1)) +
                                 fixtures::pngChunk("MEND", {})};
         }},
        {"JNG picture",
         [](const QString& f) {
             return RowFiles{"q.jng", converted(f, "q.jng"),
                             QByteArray("\x8BJNG\r\n\x1a\n", 8) +
                                 fixtures::pngChunk("JHDR", be32(kSide) + be32(kSide) +
                                                                QByteArray("\x0A\x08\x08\x00"
                                                                           "\x00\x00\x00\x00",
                                                                           8)) +
                                 fixtures::pngChunk("IEND", {})};
         }},
        {"XPM picture",
         [](const QString& f) {
             return RowFiles{"q.xpm", converted(f, "q.xpm"),
                             "/* XPM */\nstatic char *x[] = {\n\"20000 20000 2 1\",\n\"a c "
                             "#000000\",\n\"b c #FFFFFF\",\n\"abab\"};\n"};
         }},
        {"IFF picture",
         [](const QString&) {
             return RowFiles{"q.iff", validIff(),
                             iffForm(iffChunk("BMHD", bitmapHeader(kSide, kSide, 24, 1)) +
                                     iffChunk("BODY", QByteArray(4, '\x7F')))};
         }},
        {"Windows icon",
         [](const QString& f) {
             const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                                    fixtures::pngChunk("IHDR", be32(kSide) + be32(kSide) +
                                                                   QByteArray("\x08\x06\x00\x00"
                                                                              "\x00",
                                                                              5));
             return RowFiles{"q.ico", converted(f, "q.ico"),
                             QByteArray("\0\0\1\0\1\0", 6) + QByteArray(8, '\0') +
                                 le32(quint32(png.size())) + le32(22) + png};
         }},
        {"Windows metafile",
         [](const QString& f) {
             QByteArray header = le32(0x9AC6CDD7) + le16(0) + le16(0) + le16(0) + le16(kSide) +
                                 le16(kSide) + le16(96) + le32(0);
             quint16 checksum = 0;
             for (int i = 0; i < 20; i += 2)
                 checksum ^= qFromLittleEndian<quint16>(header.constData() + i);
             header += le16(checksum);
             header += le16(1) + le16(9) + le16(0x300) + le32(12) + le16(0) + le32(3) + le16(0);
             return RowFiles{
                 "q.wmf",
                 written(f, "q.wmf",
                         [](const QString& p) { return fixtures::writeWmf(p, 24, 16); }),
                 header + le32(3) + le16(0)};
         }},
        {"Netpbm picture",
         [](const QString&) {
             return RowFiles{"q.ppm", netpbmFile(),
                             "P6\n20000 20000\n255\n" + QByteArray(8, '\x33')};
         }},
        {"PCX picture",
         [](const QString& f) {
             return RowFiles{"q.pcx", converted(f, "q.pcx"),
                             pcxHeader(kSide, kSide, 8, 3, false) + QByteArray(8, '\x44')};
         }},
        {"TGA picture",
         [](const QString& f) {
             QByteArray tga(18, '\0');
             tga[2] = 2;
             qToLittleEndian<quint16>(quint16(kSide), tga.data() + 12);
             qToLittleEndian<quint16>(quint16(kSide), tga.data() + 14);
             tga[16] = 24;
             return RowFiles{"q.tga", converted(f, "q.tga"), tga + QByteArray(8, '\x55')};
         }},
        {"WBMP picture",
         [](const QString& f) {
             return RowFiles{"q.wbmp", converted(f, "q.wbmp"),
                             QByteArray("\x00\x00\x81\x9C\x20\x81\x9C\x20", 8) +
                                 QByteArray(10, '\x66')};
         }},
        {"Koala picture",
         [](const QString&) {
             return RowFiles{"q.koa", validKoala(),
                             QByteArray("\x00\x60", 2) + QByteArray(50, '\x55')};
         }},
        {"Photo CD picture",
         [](const QString& f) {
             return RowFiles{"q.pcd", converted(f, "q.pcd"), QByteArray(100, '\xFF')};
         }},
        {"Dr. Halo picture",
         [](const QString&) {
             return RowFiles{"q.cut", cutFile(24, 16, true),
                             cutFile(quint16(kSide), quint16(kSide), false)};
         }},
        {"Alias picture",
         [](const QString& f) {
             return RowFiles{
                 "q.pix",
                 written(f, "q.pix",
                         [](const QString& p) { return fixtures::writePix(p, picture()); }),
                 be16(kSide) + be16(kSide) + be16(0) + be16(kSide - 1) + be16(24) +
                     QByteArray("\xFF\x10\x20\x30", 4)};
         }},
        {"Pixar picture",
         [](const QString&) {
             return RowFiles{"q.pxr", pixarFile(24, 16, true),
                             pixarFile(quint16(kSide), quint16(kSide), false)};
         }},
        {"raw picture",
         [](const QString&) {
             return RowFiles{"q.raw", devilRaw(24, 16, true), devilRaw(kSide, kSide, false)};
         }},
        {"Homeworld texture",
         [](const QString&) {
             return RowFiles{"q.lif", gametextures::homeworld(24, 16),
                             gametextures::homeworld(kSide, kSide, false) + QByteArray(8, '\x11')};
         }},
        {"Quake II texture",
         [](const QString&) {
             return RowFiles{"q.wal", gametextures::quake2(24, 16),
                             gametextures::quake2(kSide, kSide, false) + QByteArray(8, '\x22')};
         }},
        {"Half-Life model",
         [](const QString&) {
             return RowFiles{"q.mdl", gametextures::halfLifeModel({QSize(24, 16)}),
                             gametextures::halfLifeModel({QSize(kSide, kSide)}, false) +
                                 QByteArray(8, '\x33')};
         }},
    };
    return table;
}

} // namespace

std::optional<RowFiles> filesOf(QLatin1StringView row, const QString& folder) {
    const auto found = makers().find(std::string(row.data(), std::size_t(row.size())));
    if (found == makers().end())
        return std::nullopt;
    return found->second(folder);
}

} // namespace rowfiles
