/*
 * Tells why a BMP file will not be read, judging its file and info headers. It returns an empty
 * string when the file is no BMP, is too short to judge, or has a header version, size,
 * compression and bit depth that are read. Otherwise it returns a sentence naming what the file
 * holds.
 */
#include "BmpKinds.h"

#include <QCoreApplication>
#include <QtEndian>

namespace bmpkinds {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

constexpr qint64 kFileHeader = 14;

enum Compression : quint32 {
    Plain = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    Embedded = 4,    // a JPEG, or in an OS/2 header Huffman-coded rows
    EmbeddedPng = 5, // a PNG, or in an OS/2 header 24-bit run-length codes
    AlphaBitFields = 6,
};

} // namespace

QString unreadKind(const QByteArray& bytes) {
    const auto* file = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M')
        return {};
    const quint32 headerSize = qFromLittleEndian<quint32>(file + kFileHeader);
    const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                         headerSize == 108 || headerSize == 124;
    // A 12-byte header is the OS/2 core header; any other size from 16 to 64 that no Windows
    // header has, for example 64, is taken for an OS/2 2.x header.
    const bool os2 = headerSize == 12 || (headerSize >= 16 && headerSize <= 64 && !windows);
    if (!windows && !os2)
        return tr("its header of %1 bytes is of no known version of the BMP format.")
            .arg(headerSize);
    // The core header's fields are 16-bit, so the checks below, which read 32-bit fields up to
    // byte 34, are skipped for it and for a file too short to hold them.
    if (headerSize == 12 || bytes.size() < kFileHeader + 20)
        return {};
    if (os2)
        return tr("it is an OS/2 2.x bitmap, which this program does not read.");
    // Offsets count from the file's start: the info header begins at byte 14, so its width lies at
    // 18.
    const qint32 width = qint32(qFromLittleEndian<quint32>(file + 18));
    const qint32 height = qint32(qFromLittleEndian<quint32>(file + 22));
    const quint16 planes = qFromLittleEndian<quint16>(file + 26);
    const quint16 bits = qFromLittleEndian<quint16>(file + 28);
    const quint32 compression = qFromLittleEndian<quint32>(file + 30);
    if (planes != 1)
        return tr("its header gives %1 planes, where a BMP has one.").arg(planes);
    // A negative height, rows stored top down, is allowed; a zero height or a width of zero or
    // less is not.
    if (width <= 0 || height == 0)
        return tr("its header gives a size of %1 x %2 pixels.").arg(width).arg(height);
    if (compression == Embedded)
        return tr("it holds a JPEG picture for a printer, which this program does not read.");
    if (compression == EmbeddedPng)
        return tr("it holds a PNG picture for a printer, which this program does not read.");
    // Any compression code above 6, AlphaBitFields, is reported with its number.
    if (compression > AlphaBitFields)
        return tr("its pixels are coded in a way (%1) no BMP reader knows.").arg(compression);
    // Only depths 1, 4, 8, 16, 24 and 32 give an empty answer; each other depth gets its own
    // sentence.
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return {};
    case 2:
        return tr("it has 2 bits a pixel, a kind of BMP only handheld devices write, which this "
                  "program does not read.");
    case 64:
        return tr("it has 64 bits a pixel, a kind of BMP this program does not read.");
    default:
        return tr("its header gives %1 bits a pixel, which no BMP has.").arg(bits);
    }
}

} // namespace bmpkinds
