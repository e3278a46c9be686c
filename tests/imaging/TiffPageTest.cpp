// Pages of plain 8-bit RGB are read straight from the file's bytes: the pixels must be those the
// library gives, whatever the strips or the fill order, and a strip is never read past the end.
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "TiffCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// The file with the first strip's offset (a little-endian file's first directory, one strip)
// moved to `offset`.
QByteArray withStripAt(QByteArray file, quint32 offset) {
    const auto le = [&file](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(file[at + i]);
        return value;
    };
    const qsizetype directory = le(4, 4);
    for (quint32 entry = 0; entry < le(directory, 2); ++entry) {
        const qsizetype at = directory + 2 + entry * 12;
        if (le(at, 2) == TIFFTAG_STRIPOFFSETS && le(at + 4, 4) == 1)
            for (int i = 0; i < 4; ++i)
                file[at + 8 + i] = char(offset >> (8 * i));
    }
    return file;
}

TEST(TiffPageTest, PlainRgbPagesGiveTheStoredPixelsAndAStripPastTheEndFails) {
    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(61, 37, 3).convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char* name;
        int rowsPerStrip;
        bool lowBitFirst;
    };
    const Case cases[] = {
        {"one strip", 0, false},
        {"strips of 4 rows, the last one short", 4, false},
        {"bits stored last first: the library turns every byte", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file =
            fixtures::readAll(fixtures::writeTiff(dir.filePath(QStringLiteral("p.tif")), photo,
                                                  false, {}, {}, c.rowsPerStrip, c.lowBitFirst));
        const DecodedImage whole = tiffcodec::decodePage(file, 1);
        ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
        EXPECT_EQ(whole.image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(whole.image == photo);
    }
    // A strip that would reach past the file's end is not read there: the page fails.
    const QByteArray file =
        fixtures::readAll(fixtures::writeTiff(dir.filePath(QStringLiteral("p.tif")), photo, false));
    for (const quint32 offset : {quint32(file.size() - 100), quint32(0xFFFFFF00u)}) {
        const DecodedImage read = tiffcodec::decodePage(withStripAt(file, offset), 1);
        EXPECT_FALSE(read.ok()) << offset;
    }
}

} // namespace
