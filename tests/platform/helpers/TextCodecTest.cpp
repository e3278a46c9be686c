#include "modTextCodec.h"

#include <gtest/gtest.h>

using modTextCodec::fncDecodeLines;

// Bytes 80-9F as Windows reads them in its Western code page; its five unassigned bytes (81, 8D,
// 8F, 90, 9D) become the control characters of the same numbers.
TEST(TextCodec, Windows1252HighBytesAreItsTypographicCharacters) {
    QByteArray bytes;
    for (int b = 0x80; b < 0xA0; ++b)
        bytes += char(b);
    EXPECT_EQ(modTextCodec::fncDecodeWindows1252(bytes),
              QStringLiteral("\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160"
                             "\u2039\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022"
                             "\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178"));
    EXPECT_EQ(modTextCodec::fncDecodeWindows1252("A\xA0\xE9\xFF"), QStringLiteral("A\u00A0éÿ"));
}

TEST(TextCodec, EachLineIsDecodedOnItsOwnAndItsLineEndKept) {
    const struct {
        const char* label;
        QByteArray bytes;
        QString text;
        bool mixed;
    } cases[] = {
        {"UTF-8 throughout", "Zo\xC3\xAB\r\nM\xC3\xBCller", "Zoë\r\nMüller", false},
        {"Windows-1252 throughout", "Zo\xEB\r\n\x93q\x94", "Zoë\r\n“q”", false},
        {"one stray byte", "Zo\xC3\xAB\nsch\xF6n\r\xC2\xA9", "Zoë\nschön\r©", true},
        {"ASCII beside Windows-1252", "plain\r\ncaf\xE9\r\n", "plain\r\ncafé\r\n", false},
        {"a sequence cut by the line end", "\xC3\r\n\xA9", "Ã\r\n©", false},
    };
    for (const auto& c : cases) {
        const modTextCodec::DecodedText decoded = fncDecodeLines(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.label;
        EXPECT_EQ(decoded.mixed, c.mixed) << c.label;
    }
}
