#pragma once
// Text bytes written by other programs: list files, templates and metadata values.
//
// Such text is UTF-8 when this program or a current tool wrote it, and in the Windows code page
// 1252 when an older tool did; one file may even hold lines of both, when a list was extended by
// hand. So each line is decoded on its own: as UTF-8 where it is valid UTF-8, else as
// Windows-1252. A stray byte thus changes only its own line.
#include <QByteArrayView>
#include <QString>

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
// Windows-1252 as Windows reads it: 0x80-0x9F are the typographic characters of that code page
// (€ ‚ „ … ’ “ ” and so on), its five unassigned bytes the C1 controls of the same numbers; every
// other byte is the Latin-1 character of its number.
QString fncDecodeWindows1252(QByteArrayView bytes);

} // namespace modTextCodec
