/*
 * Turns text bytes into a QString by trying UTF-8 first and falling back to Windows-1252.
 * fncDecodeLines decodes the whole buffer as UTF-8 when it can; otherwise it splits the buffer at
 * CR and LF and decodes each line alone, noting whether UTF-8 lines with non-ASCII letters sat
 * beside Windows-1252 lines. fncDecodeField applies the same choice to a single field and records
 * what it saw in a caller-owned FieldCharsets that builds up over many calls. isAscii and utf8 are
 * the two tests these decoders share.
 */
#include "modTextCodec.h"

#include <QStringDecoder>
#include <array>
#include <cstring>
#include <optional>

namespace modTextCodec {
namespace {

// 0x80-0x9F of Windows-1252; 81, 8D, 8F, 90 and 9D are unassigned and map to the C1 controls.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Empty input counts as ASCII. The 0x8080... mask picks the top bit of all eight bytes at once, so
// any byte at or above 0x80 makes the word nonzero; the second loop checks the remaining zero to
// seven bytes.
bool isAscii(QByteArrayView bytes) {
    // Eight bytes at a time: the lists this reads hold millions of fields, nearly all ASCII.
    const char* at = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; at += 8, left -= 8) {
        quint64 word;
        // memcpy avoids an unaligned or aliasing read. Byte order does not matter here because the
        // mask is the same in every byte.
        std::memcpy(&word, at, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; left > 0; ++at, --left)
        if (uchar(*at) >= 0x80)
            return false;
    return true;
}

// The UTF-8 text of `bytes`, or nothing when they are not valid UTF-8.
std::optional<QString> utf8(QByteArrayView bytes) {
    // Stateless: nothing is carried from one call to the next, so each slice is judged as complete
    // on its own.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString fncDecodeWindows1252(QByteArrayView bytes) {
    // Each byte yields exactly one UTF-16 unit, so the string is sized to the byte count up front
    // and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // Bytes 0x80-0x9F are looked up in the table at byte - 0x80. Every other byte becomes the
    // character of the same number, e.g. 0xE9 gives U+00E9.
    for (char c : bytes) {
        const uchar byte = uchar(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

DecodedText fncDecodeLines(QByteArrayView bytes) {
    // Most text is UTF-8 throughout.
    if (std::optional<QString> whole = utf8(bytes))
        return {std::move(*whole), false};
    // Reached only when the whole buffer failed as UTF-8. The reserve assumes about one unit per
    // byte.
    DecodedText decoded;
    decoded.text.reserve(bytes.size());
    bool utf8Letters = false;
    bool windowsLines = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        // CR and LF are ASCII bytes, so they never fall inside a multibyte UTF-8 sequence;
        // splitting here cannot cut a valid character in two.
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (std::optional<QString> text = utf8(line)) {
            // Only a UTF-8 line holding a byte at or above 0x80 counts. A pure ASCII line reads
            // the same in both sets and proves nothing.
            utf8Letters = utf8Letters || !isAscii(line);
            decoded.text += *text;
        } else {
            windowsLines = true;
            decoded.text += fncDecodeWindows1252(line);
        }
        // The line end as it is: CR LF, LF or CR.
        if (end < bytes.size() && bytes[end] == '\r') {
            // A CR followed by LF is consumed as one line end. An empty line between two line ends
            // gives an empty slice, which decodes to nothing.
            decoded.text += QLatin1Char('\r');
            ++end;
        }
        if (end < bytes.size() && bytes[end] == '\n') {
            decoded.text += QLatin1Char('\n');
            ++end;
        }
        start = end;
    }
    // Both kinds must occur: one line with é written as UTF-8 and another with a lone 0xE9 byte
    // gives true, while Windows-1252 lines beside ASCII-only lines give false.
    decoded.mixed = utf8Letters && windowsLines;
    return decoded;
}

// The flags in seen are only ever set here, never cleared, so one FieldCharsets gathers results
// across a whole file. Unlike fncDecodeLines, this turns the five unassigned bytes into U+FFFD.
QString fncDecodeField(QByteArrayView bytes, FieldCharsets& seen) {
    // ASCII reads alike in both character sets.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (std::optional<QString> text = utf8(bytes)) {
        seen.utf8Letters = true;
        return std::move(*text);
    }
    seen.windows = true;
    QString text = fncDecodeWindows1252(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) {
            c = QChar::ReplacementCharacter;
            seen.undefined = true;
        }
    }
    return text;
}

// With no mark, it returns nullopt and leaves damaged untouched. Otherwise the two mark bytes are
// skipped, and an odd total length, which leaves half a unit, also counts as damaged.
std::optional<QByteArray> fncUtf16AsUtf8(QByteArrayView bytes, bool* damaged) {
    const bool little = bytes.startsWith("\xFF\xFE");
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.sliced(2));
    if (damaged)
        *damaged = decoder.hasError() || bytes.size() % 2 != 0;
    // The text is returned even when damaged.
    return text.toUtf8();
}

// The mixed flag is dropped.
QString fncDecodeText(QByteArrayView bytes) {
    return fncDecodeLines(bytes).text;
}

} // namespace modTextCodec
