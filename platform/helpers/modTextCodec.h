#pragma once
// Text bytes written by other programs: list files, templates and metadata values.
//
// Such text is UTF-8 when this program or a current tool wrote it, and in the Windows code page
// 1252 when an older tool did; one file may even hold lines of both, when a list was extended by
// hand. So each line is decoded on its own: as UTF-8 where it is valid UTF-8, else as
// Windows-1252. A stray byte thus changes only its own line.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace modTextCodec {

struct DecodedText {
    QString text;
    // Some line with letters beyond ASCII was UTF-8 and another was not: the writer mixed the two,
    // which the reader may want to say.
    bool mixed = false;
};

// Decodes line by line (lines end in LF, CR LF or CR, which are kept as they are).
DecodedText fncDecodeLines(QByteArrayView bytes);
// The text alone.
QString fncDecodeText(QByteArrayView bytes);
// What the fields of a list file were written in, gathered field by field as they are decoded.
struct FieldCharsets {
    bool utf8Letters = false; // some field with letters beyond ASCII was UTF-8
    bool windows = false;     // some field was not UTF-8 and was read as Windows-1252
    bool undefined = false;   // such a field held a byte that Windows-1252 does not define
    bool mixed() const { return utf8Letters && windows; }
};

// One field of a list file on its own: UTF-8 where it is valid UTF-8, else Windows-1252, so that a
// stray byte in one field (a description) changes no other (the path beside it). The five bytes
// Windows-1252 does not define (81, 8D, 8F, 90, 9D) become U+FFFD, the replacement character: no
// name or text stands for them, and a name holding it is one the file system cannot be asked for.
QString fncDecodeField(QByteArrayView bytes, FieldCharsets& seen);

// Text that starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian), as UTF-8
// bytes; nullopt when there is no such mark. `damaged` is set when the rest is no UTF-16 text.
std::optional<QByteArray> fncUtf16AsUtf8(QByteArrayView bytes, bool* damaged);

// Windows-1252 as Windows reads it: 0x80-0x9F are the typographic characters of that code page
// (€ ‚ „ … ’ “ ” and so on), its five unassigned bytes the C1 controls of the same numbers; every
// other byte is the Latin-1 character of its number.
QString fncDecodeWindows1252(QByteArrayView bytes);

} // namespace modTextCodec
