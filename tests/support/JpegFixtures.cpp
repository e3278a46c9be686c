/*
 * Builds test files byte by byte so that no reader under test helps make them: JPEG marker
 * segments, a hand-written EXIF orientation block, and JPEG, PNG and WebP files whose stored
 * pixels and metadata match a given EXIF orientation. An upright picture goes through cameraPixels
 * to get its stored layout, is encoded by Qt or libwebp, and then metadata is spliced in: after
 * the JPEG start marker, before the first PNG IDAT chunk, or into a WebP extended container.
 * quarteredPicture and quartersWrong work as a pair: one paints four coloured quarters and the
 * other samples them back after a round trip.
 */
#include "JpegFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <webp/encode.h>
#include <zlib.h>

namespace testsupport {

namespace {

QByteArray segment(char marker, const QByteArray& payload) {
    // The length field counts its own two bytes but not the marker, so a 10-byte payload gets the
    // length bytes 0x00 0x0C; the payload must stay within 65533 bytes to fit.
    const int length = int(payload.size()) + 2;
    QByteArray bytes;
    bytes.append(char(0xFF));
    bytes.append(marker);
    bytes.append(char(length >> 8));
    bytes.append(char(length & 0xFF));
    bytes.append(payload);
    return bytes;
}

} // namespace

// A big-endian EXIF block with the make and the orientation in its first directory, written by
// hand so that no reader under test has a part in making it.
QByteArray orientationExif(int orientation) {
    // TIFF header: big-endian byte order, the magic number 42, and the first directory at offset
    // 8.
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    const auto u16 = [&tiff](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    const auto u32 = [&tiff](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    // Two directory entries of 12 bytes each: tag, type, count, then the value or an offset to it.
    u16(2);
    u16(0x010F); // Make, ASCII, 6 bytes after the directory
    u16(2);
    u32(6);
    // The make string's offset, counted from the TIFF header: 8 header + 2 count + 24 entries + 4
    // next-directory = 38.
    u32(8 + 2 + 2 * 12 + 4);
    u16(0x0112); // Orientation, SHORT, in place
    u16(3);
    u32(1);
    // A single SHORT sits left-justified in the four-byte value field, so two zero bytes pad it.
    u16(quint16(orientation));
    u16(0);
    // A next-directory offset of 0 ends the chain.
    u32(0);
    tiff.append("Canon\0", 6);
    // The six-byte prefix belongs to the JPEG APP1 form; the PNG and WebP writers strip it with
    // mid(6). The whole block is 50 bytes.
    return QByteArray("Exif\0\0", 6) + tiff;
}

namespace {

struct Quarter {
    const char* name;
    QRgb colour;
};
constexpr Quarter kQuarters[4] = {{"top left red", 0xFFFF0000},
                                  {"top right green", 0xFF00FF00},
                                  {"bottom left blue", 0xFF0000FF},
                                  {"bottom right white", 0xFFFFFFFF}};

} // namespace

// Where each corner of the upright picture lies in the stored one follows from what EXIF says of
// each orientation: which side of the picture the stored first row and first column show.
QImage cameraPixels(const QImage& upright, int orientation) {
    const int w = upright.width(), h = upright.height();
    // Orientations 5 to 8 transpose the picture, so a 40x30 upright picture with orientation 6 is
    // stored as 30x40.
    const bool swaps = orientation >= 5;
    QImage stored(swaps ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    // First row shows: top (1, 2), bottom (3, 4), left (5, 8), right (6, 7).
    // First column shows: left (1, 4), right (2, 3), top (5, 6), bottom (7, 8).
    const bool rowFromEnd =
        orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
    const bool columnFromEnd =
        orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    for (int sy = 0; sy < stored.height(); ++sy) {
        for (int sx = 0; sx < stored.width(); ++sx) {
            int ux = 0, uy = 0;
            if (!swaps) {
                // Without a transpose each axis is just mirrored or not; orientation 3 maps stored
                // (0,0) to upright (w-1, h-1).
                ux = columnFromEnd ? w - 1 - sx : sx;
                uy = rowFromEnd ? h - 1 - sy : sy;
            } else {
                // With a transpose the stored row runs along upright x. Orientation 6, w=40:
                // rowFromEnd is set, so stored (0,0) takes upright (39,0) and the stored first row
                // is the upright right edge.
                ux = rowFromEnd ? w - 1 - sy : sy;
                uy = columnFromEnd ? h - 1 - sx : sx;
            }
            stored.setPixel(sx, sy, upright.pixel(ux, uy));
        }
    }
    return stored;
}

QImage quarteredPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    // The quarter index is 2 for the bottom half plus 1 for the right half, matching kQuarters'
    // order; with height 5, rows 0 to 2 count as top since y*2 >= 5 first holds at y = 3.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(
                x, y,
                kQuarters[(y * 2 >= size.height() ? 2 : 0) + (x * 2 >= size.width() ? 1 : 0)]
                    .colour);
    return picture;
}

QString quartersWrong(const QImage& picture) {
    // Returns an empty string when every quarter matches, else one note per wrong quarter.
    if (picture.isNull())
        return QStringLiteral("no picture");
    QString wrong;
    for (int q = 0; q < 4; ++q) {
        // Samples each quarter's centre; a 100x80 picture is read at (25,20), (75,20), (25,60) and
        // (75,60).
        const QPoint at((q % 2 ? 3 : 1) * picture.width() / 4,
                        (q / 2 ? 3 : 1) * picture.height() / 4);
        const QRgb got = picture.pixel(at);
        const QRgb want = kQuarters[q].colour;
        // A tolerance below 60 per channel lets JPEG loss through while still telling the four
        // colours apart.
        const bool near = std::abs(qRed(got) - qRed(want)) < 60 &&
                          std::abs(qGreen(got) - qGreen(want)) < 60 &&
                          std::abs(qBlue(got) - qBlue(want)) < 60;
        if (!near)
            wrong += QStringLiteral("%1 is #%2; ")
                         .arg(QString::fromLatin1(kQuarters[q].name),
                              QString::number(got & 0xFFFFFF, 16).rightJustified(6, u'0'));
    }
    return wrong;
}

QByteArray orientedJpeg(const QImage& upright, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    cameraPixels(upright, orientation).save(&buffer, "JPEG", 95);
    return withOrientation(jpeg, orientation);
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray out = jpeg;
    // Offset 2 is just past the start-of-image marker, so the EXIF segment comes before every
    // existing segment, JFIF included.
    out.insert(2, segment(char(0xE1), orientationExif(orientation)));
    return out;
}

QByteArray withJpegExtras(const QByteArray& jpeg, const JpegExtras& extras) {
    QByteArray head;
    // The segments are added in this order: XMP, ICC, comments, IPTC. All of them go in after the
    // start marker. Each identifier's byte count includes its terminating NUL.
    if (!extras.xmpPacket.isEmpty())
        head +=
            segment(char(0xE1), QByteArray("http://ns.adobe.com/xap/1.0/", 29) + extras.xmpPacket);
    if (!extras.iccProfile.isEmpty())
        head += segment(char(0xE2), QByteArray("ICC_PROFILE", 12) + QByteArray("\x01\x01", 2) +
                                        extras.iccProfile);
    for (const QByteArray& comment : extras.comments)
        head += segment(char(0xFE), comment);
    if (!extras.iptcRecord.isEmpty()) {
        // Resource 0x0404 with an empty name, its data padded to an even length.
        QByteArray resource = QByteArray("Photoshop 3.0", 14) + "8BIM" + QByteArray("\x04\x04", 2) +
                              QByteArray(2, '\0');
        // The record length is written big-endian in four bytes, and an odd length gets one zero
        // pad byte, so a 7-byte record takes 8.
        const auto size = quint32(extras.iptcRecord.size());
        for (int shift : {24, 16, 8, 0})
            resource.append(char((size >> shift) & 0xFF));
        resource += extras.iptcRecord;
        if (size % 2)
            resource.append('\0');
        head += segment(char(0xED), resource);
    }
    QByteArray out = jpeg;
    out.insert(2, head);
    return out;
}

// One dataset: the tag marker, the record and dataset numbers, then a two-byte big-endian length,
// so values longer than 65535 bytes don't fit.
QByteArray iptcDataset(int record, int dataset, const QByteArray& value) {
    QByteArray bytes;
    bytes.append(char(0x1C));
    bytes.append(char(record));
    bytes.append(char(dataset));
    bytes.append(char((value.size() >> 8) & 0xFF));
    bytes.append(char(value.size() & 0xFF));
    return bytes + value;
}

QByteArray withJfifDensity(const QByteArray& jpeg, int units, int x, int y) {
    // Searches the identifier with its NUL; returns the input unchanged when there is no JFIF
    // header or it is cut short.
    const qsizetype at = jpeg.indexOf(QByteArray("JFIF", 5));
    if (at < 0 || at + 12 > jpeg.size())
        return jpeg;
    QByteArray out = jpeg;
    const char density[] = {char(units), char(x >> 8), char(x & 0xFF), char(y >> 8),
                            char(y & 0xFF)};
    // The units byte follows the 5-byte identifier and the 2-byte version, then the X and Y
    // densities as big-endian pairs; 350 is written 0x01 0x5E.
    out.replace(at + 7, 5, QByteArray(density, 5));
    return out;
}

QByteArray storedAsOtherProgramsLeaveIt(const QByteArray& jpegWithExif,
                                        const QByteArray& rgbProfile, const QByteArray& moreIptc) {
    JpegExtras extras;
    extras.iccProfile = rgbProfile;
    extras.iptcRecord = iptcDataset(2, 0, QByteArray("\x00\x04", 2)) +
                        iptcDataset(2, 60, "154444") + iptcDataset(2, 63, "154444") + moreIptc;
    // The density is patched first, so the search sees the unchanged JFIF header before the extra
    // segments go in ahead of it.
    return withJpegExtras(withJfifDensity(jpegWithExif, 1, 350, 350), extras);
}

QByteArray iptcTimesRecord() {
    return iptcDataset(2, 0, QByteArray("\x00\x04", 2)) + iptcDataset(2, 60, "154444") +
           iptcDataset(2, 63, "154444+0200");
}

bool storeIptcRecord(const QString& path, const QByteArray& record) {
    const QString recordPath = path + QStringLiteral(".iptc");
    {
        QFile file(recordPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size())
            return false;
    }
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                    QStringLiteral("-IPTC<=") + recordPath, path});
    // Counts as stored only on a normal exit with code 0 within 30 s; the sidecar is removed
    // either way.
    const bool stored = exiftool.waitForFinished(30000) &&
                        exiftool.exitStatus() == QProcess::NormalExit && exiftool.exitCode() == 0;
    QFile::remove(recordPath);
    return stored;
}

QByteArray keywordsXmpPacket(bool ratingTwice) {
    QByteArray packet = QByteArrayLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "   <xmp:Rating>5</xmp:Rating>\n"
        "   <dc:subject><rdf:Bag><rdf:li>beach</rdf:li><rdf:li>sunset</rdf:li>"
        "<rdf:li>family</rdf:li><rdf:li>holiday</rdf:li><rdf:li>sea</rdf:li></rdf:Bag>"
        "</dc:subject>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
    // Repeats the rating element so that a packet with a duplicated property can be tested.
    if (ratingTwice)
        packet.replace("<xmp:Rating>5</xmp:Rating>",
                       "<xmp:Rating>5</xmp:Rating>\n   <xmp:Rating>5</xmp:Rating>");
    return packet;
}

} // namespace testsupport

namespace testsupport {

QByteArray withPngChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data) {
    // Chunk layout: big-endian data length, type, data, then the CRC-32 of type and data.
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = type + data;
    chunk += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    chunk += crc;
    QByteArray out = png;
    // Four bytes before "IDAT" is that chunk's length field, so the new chunk goes just ahead of
    // the image data; the input must contain an IDAT chunk.
    out.insert(png.indexOf("IDAT") - 4, chunk);
    return out;
}

QByteArray orientedPng(const QImage& upright, int orientation, PngExif how) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    cameraPixels(upright, orientation).save(&buffer, "PNG");
    const QByteArray exif = orientationExif(orientation);
    if (how == PngExif::ExifChunk)
        return withPngChunk(png, "eXIf", exif.mid(6));
    // The profile's name, its length in bytes and its bytes in lines of hexadecimal digits.
    QByteArray text = "\nexif\n" + QByteArray::number(exif.size()).rightJustified(8) + '\n';
    const QByteArray hex = exif.toHex();
    // For the 50-byte block the text reads "      50" and then 100 hex digits in lines of 72 and
    // 28.
    for (qsizetype at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + '\n';
    const QByteArray keyword("Raw profile type exif\0", 22);
    // qCompress puts a four-byte size before the zlib stream, which the text chunks need on its
    // own.
    const QByteArray deflated = qCompress(text).mid(4); // without Qt's size in front
    switch (how) {
    case PngExif::CompressedText:
        // zTXt: the keyword's NUL, then a compression method byte of 0, then the stream.
        return withPngChunk(png, "zTXt", keyword + '\0' + deflated);
    case PngExif::InternationalText:
        // iTXt: the compression flag 1, method 0, then an empty language tag and an empty
        // translated keyword, each ended by a NUL.
        return withPngChunk(png, "iTXt", keyword + QByteArray("\1\0\0\0", 4) + deflated);
    default:
        return withPngChunk(png, "tEXt", keyword + text);
    }
}

QByteArray orientedWebp(const QImage& upright, int orientation) {
    const QImage pixels =
        cameraPixels(upright, orientation).convertToFormat(QImage::Format_RGBA8888);
    uint8_t* encoded = nullptr;
    // Lossless encoding keeps the pixels exact, so orientation checks compare colours and nothing
    // else.
    const size_t size = WebPEncodeLosslessRGBA(pixels.constBits(), pixels.width(), pixels.height(),
                                               int(pixels.bytesPerLine()), &encoded);
    const QByteArray simple(reinterpret_cast<const char*>(encoded), qsizetype(size));
    WebPFree(encoded);
    // Little-endian in the given byte count; le(10, 4) gives 0A 00 00 00.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    const QByteArray exif = orientationExif(orientation).mid(6);
    QByteArray body = "WEBP";
    // VP8X holds a 10-byte payload: flags with the EXIF bit, then the canvas width and height
    // minus one in three bytes each.
    body += "VP8X" + le(10, 4) + le(0x08, 4) + le(quint32(pixels.width() - 1), 3) +
            le(quint32(pixels.height() - 1), 3);
    // Drops the simple file's 12-byte RIFF header and keeps its image chunk.
    body += simple.mid(12);
    body += "EXIF" + le(quint32(exif.size()), 4) + exif;
    if (exif.size() % 2)
        body += '\0';
    // The RIFF size counts everything after the size field, starting with "WEBP".
    return "RIFF" + le(quint32(body.size()), 4) + body;
}

} // namespace testsupport
