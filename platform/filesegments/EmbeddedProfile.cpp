#include "EmbeddedProfile.h"

#include "CappedInflate.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

namespace embeddedprofile {

namespace {

// Far more than any profile holds; a claim past it is no profile.
constexpr qint64 kMaxProfile = qint64(16) << 20;

QByteArray readAt(QIODevice& file, qint64 offset, qint64 size) {
    if (offset < 0 || size < 0 || size > kMaxProfile || !file.seek(offset))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

// A JPEG's profile comes in numbered pieces, one an APP2 segment, before the first scan.
QByteArray ofJpeg(QIODevice& file) {
    static const QByteArray kSignature("ICC_PROFILE\0", 12);
    QList<QByteArray> pieces;
    int count = 0;
    qint64 at = 2;
    for (;;) {
        const QByteArray marker = readAt(file, at, 4);
        if (marker.size() < 4 || quint8(marker[0]) != 0xFF)
            return {};
        const quint8 kind = quint8(marker[1]);
        if (kind == 0xFF) { // fill
            ++at;
            continue;
        }
        if (kind == 0xDA || kind == 0xD9)
            break;
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) { // no length follows
            at += 2;
            continue;
        }
        const int length = qFromBigEndian<quint16>(marker.constData() + 2);
        if (length < 2)
            return {};
        if (kind == 0xE2 && length >= 2 + 14) {
            const QByteArray payload = readAt(file, at + 4, length - 2);
            if (payload.startsWith(kSignature)) {
                const int number = quint8(payload[12]);
                const int of = quint8(payload[13]);
                if (number < 1 || of < 1 || (count && of != count))
                    return {};
                count = of;
                pieces.resize(count);
                if (number > count || !pieces[number - 1].isNull())
                    return {};
                pieces[number - 1] = payload.mid(14);
                if (pieces[number - 1].isNull())
                    pieces[number - 1] = QByteArray("");
            }
        }
        at += 2 + length;
    }
    QByteArray profile;
    for (const QByteArray& piece : pieces) {
        if (piece.isNull() || profile.size() + piece.size() > kMaxProfile)
            return {};
        profile += piece;
    }
    return profile;
}

// A PNG's profile is its iCCP chunk, compressed, before the image data.
QByteArray ofPng(QIODevice& file) {
    for (qint64 at = 8;;) {
        const QByteArray head = readAt(file, at, 8);
        if (head.size() < 8)
            return {};
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (type == "IDAT" || type == "IEND" || length > quint32(kMaxProfile))
            return {};
        if (type == "iCCP") {
            const QByteArray data = readAt(file, at + 8, length);
            const qsizetype end = data.indexOf('\0');
            // A name of 1 to 79 bytes, then method 0: zlib.
            if (end < 1 || end > 79 || data.size() < end + 2 || data[end + 1] != 0)
                return {};
            return cappedinflate::inflated(data.mid(end + 2), kMaxProfile);
        }
        at += 12 + qint64(length);
    }
}

// A TIFF's profile is the InterColorProfile entry of its first directory.
QByteArray ofTiff(QIODevice& file, bool little) {
    const auto number = [little](const char* p, int size) -> quint32 {
        if (size == 2)
            return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const QByteArray header = readAt(file, 4, 4);
    if (header.size() < 4)
        return {};
    const qint64 directory = number(header.constData(), 4);
    const QByteArray countBytes = readAt(file, directory, 2);
    if (countBytes.size() < 2)
        return {};
    const int entries = int(number(countBytes.constData(), 2));
    const QByteArray table = readAt(file, directory + 2, qint64(entries) * 12);
    for (int i = 0; i < entries && table.size() == entries * 12; ++i) {
        const char* entry = table.constData() + i * 12;
        if (number(entry, 2) != 34675)
            continue;
        const int type = int(number(entry + 2, 2));
        const qint64 size = number(entry + 4, 4);
        if ((type != 1 && type != 7) || size <= 4)
            return {};
        return readAt(file, number(entry + 8, 4), size);
    }
    return {};
}

} // namespace

QByteArray of(QIODevice& file) {
    const QByteArray head = readAt(file, 0, 8);
    if (head.startsWith("\xFF\xD8"))
        return ofJpeg(file);
    if (head == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return ofPng(file);
    if (head.startsWith(QByteArray("II*\0", 4)))
        return ofTiff(file, true);
    if (head.startsWith(QByteArray("MM\0*", 4)))
        return ofTiff(file, false);
    return {};
}

} // namespace embeddedprofile
