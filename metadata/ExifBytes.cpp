// Values stored as bytes: versions, texts and the sensor's colour filter pattern.
#include "ExifReadings.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace exifreadings {

namespace {

// The bytes of a value: UNDEFINED bytes as hexadecimal joined by ",", BYTE values as decimal
// numbers joined by blanks; nullopt for anything else.
std::optional<QByteArray> bytesOf(const QString& raw) {
    const QString trimmed = raw.trimmed();
    const bool hex = trimmed.contains(QLatin1Char(','));
    const QStringList parts =
        hex ? trimmed.split(QLatin1Char(',')) : trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QByteArray bytes;
    bytes.reserve(parts.size());
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, hex ? 16 : 10);
        if (!ok || value < 0 || value > 255 || (hex && part.trimmed().size() != 2))
            return std::nullopt;
        bytes.append(char(value));
    }
    return bytes;
}

QString utf16Text(const QByteArray& bytes, bool littleEndian) {
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = uchar(bytes[littleEndian ? i : i + 1]);
        const auto high = uchar(bytes[littleEndian ? i + 1 : i]);
        text.append(QChar(char16_t(high << 8 | low)));
    }
    return text;
}

// The text without the NULs and blanks that pad it; "" when what is left holds control codes.
QString readableText(QString text) {
    while (!text.isEmpty() && (text.back() == QChar(0) || text.back().isSpace()))
        text.chop(1);
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
            c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return {};
    return text;
}

QString utf8Text(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    return text.contains(QChar::ReplacementCharacter) ? QString() : readableText(text);
}

} // namespace

QString fncVersion(const QString& raw) {
    const auto bytes = bytesOf(raw);
    if (!bytes || bytes->size() != 4 || !raw.contains(QLatin1Char(',')))
        return {};
    for (const char digit : *bytes)
        if (digit < '0' || digit > '9')
            return {};
    QString minor = QString::fromLatin1(bytes->mid(2));
    if (minor.endsWith(QLatin1Char('0')))
        minor.chop(1);
    return QString::number(bytes->left(2).toInt()) + QLatin1Char('.') + minor;
}

QString fncDottedVersion(const QString& raw) {
    const auto bytes = bytesOf(raw);
    if (!bytes || bytes->size() != 4)
        return {};
    QStringList numbers;
    for (const char part : *bytes)
        numbers << QString::number(uchar(part));
    return numbers.join(QLatin1Char('.'));
}

QString fncWindowsText(const QString& raw) {
    const auto bytes = bytesOf(raw);
    if (!bytes || bytes->size() % 2 != 0)
        return {};
    return readableText(utf16Text(*bytes, true));
}

QString fncCodedText(const QString& raw) {
    const auto bytes = bytesOf(raw);
    if (!bytes)
        return {};
    constexpr qsizetype kCodeBytes = 8;
    const QByteArray code = bytes->left(kCodeBytes);
    const QByteArray text = bytes->mid(kCodeBytes);
    if (code == QByteArray("ASCII\0\0\0", kCodeBytes))
        return utf8Text(text);
    if (code == QByteArray(kCodeBytes, '\0'))
        return utf8Text(text);
    if (code == QByteArray("UNICODE\0", kCodeBytes)) {
        // The byte order is the file's, which the value no longer carries: Latin letters have
        // their zero byte second in little-endian order.
        int zerosFirst = 0;
        int zerosSecond = 0;
        for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
            zerosFirst += text[i] == '\0';
            zerosSecond += text[i + 1] == '\0';
        }
        return text.size() % 2 == 0 ? readableText(utf16Text(text, zerosSecond >= zerosFirst))
                                    : QString();
    }
    if (code.startsWith("JIS"))
        return {};
    // Some cameras leave the code out and store the text alone.
    return utf8Text(*bytes);
}

QString fncCfaPattern(const QString& raw) {
    static const char* const kColours[] = {"Red",     "Green",  "Blue", "Cyan",
                                           "Magenta", "Yellow", "White"};
    constexpr int kColourCount = int(std::size(kColours));
    const auto bytes = bytesOf(raw);
    if (!bytes || bytes->size() < 5)
        return {};
    // Columns and rows, each in two bytes: in the file's byte order, which some cameras do not
    // keep; the order whose sizes fit the colours that follow is the one used.
    const auto sizeAt = [&](qsizetype at, bool bigEndian) {
        const int first = uchar((*bytes)[at]);
        const int second = uchar((*bytes)[at + 1]);
        return bigEndian ? first << 8 | second : second << 8 | first;
    };
    const qsizetype colours = bytes->size() - 4;
    for (const bool bigEndian : {true, false}) {
        const int columns = sizeAt(0, bigEndian);
        const int rows = sizeAt(2, bigEndian);
        if (columns == 0 || rows == 0 || qsizetype(columns) * rows != colours)
            continue;
        QString pattern;
        for (int row = 0; row < rows; ++row) {
            QStringList names;
            for (int column = 0; column < columns; ++column) {
                const int colour = uchar((*bytes)[4 + row * columns + column]);
                if (colour >= kColourCount)
                    return {};
                names << QLatin1String(kColours[colour]);
            }
            pattern += QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return pattern;
    }
    return {};
}

} // namespace exifreadings
