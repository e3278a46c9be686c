// A JPEG 2000 picture of 9 to 15 bits a sample reads, on every road, as OpenJPEG's own
// opj_decompress reads it: each sample scaled by its component's precision. The general
// decoder's 16-bit samples hold the coded values, and keeping their high byte saved a 12-bit
// picture almost black.
#include "ImageReaders.h"
#include "ImagingFixtures.h"
#include "TestSupport.h"
#include "modJPEG2000.h"
#include "modKindrel.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A Netpbm file of 16-bit samples (P5 grey or P6 colour) at the given maxval; the pixel's
// channels come from `sample(x, y, channel)`.
QByteArray netpbm(int width, int height, int channels, int maxval,
                  const std::function<int(int, int, int)>& sample) {
    QByteArray file = QStringLiteral("P%1\n%2 %3\n%4\n")
                          .arg(channels == 1 ? 5 : 6)
                          .arg(width)
                          .arg(height)
                          .arg(maxval)
                          .toLatin1();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                file += char(v >> 8);
                file += char(v & 0xFF);
            }
    return file;
}

// What opj_decompress wrote as a PGM or PPM (comments after the magic allowed), each sample
// scaled by the file's maxval to eight bits.
QImage readNetpbm(const QByteArray& file) {
    qsizetype at = 2;
    QList<int> fields;
    while (fields.size() < 3 && at < file.size()) {
        while (at < file.size() && QChar(file[at]).isSpace())
            ++at;
        if (at < file.size() && file[at] == '#') {
            while (at < file.size() && file[at] != '\n')
                ++at;
            continue;
        }
        qsizetype end = at;
        while (end < file.size() && QChar(file[end]).isDigit())
            ++end;
        fields << file.mid(at, end - at).toInt();
        at = end;
    }
    ++at;
    const int channels = file[1] == '5' ? 1 : 3;
    const int width = fields.value(0), height = fields.value(1), max = fields.value(2);
    const int bytes = max > 255 ? 2 : 1;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v[3] = {0, 0, 0};
            for (int c = 0; c < channels; ++c, at += bytes) {
                const int raw =
                    bytes == 2 ? (uchar(file[at]) << 8) | uchar(file[at + 1]) : uchar(file[at]);
                v[c] = (raw * 255 + max / 2) / max;
            }
            image.setPixel(x, y, channels == 1 ? qRgb(v[0], v[0], v[0]) : qRgb(v[0], v[1], v[2]));
        }
    return image;
}

TEST(Jpeg2000PrecisionTest, NineAndTwelveBitFilesReadAsOpenJpegReadsThemOnEveryRoad) {
    if (QStandardPaths::findExecutable(QStringLiteral("opj_compress")).isEmpty())
        GTEST_SKIP() << "opj_compress is not installed";
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int bits;
        int channels;
        const char* suffix;
    };
    const Case cases[] = {
        {"9-bit grey ramp, jp2", 9, 1, "jp2"},
        {"12-bit grey ramp, codestream", 12, 1, "j2k"},
        {"12-bit colour, jp2", 12, 3, "jp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int max = (1 << c.bits) - 1;
        const QString source =
            dir.filePath(QStringLiteral("source.%1").arg(c.channels == 1 ? "pgm" : "ppm"));
        fixtures::writeAll(
            source, netpbm(128, 64, c.channels, max, [max](int x, int y, int ch) {
                return ch == 0 ? x * max / 127 : ch == 1 ? y * max / 63 : max - x * max / 127;
            }));
        const QString coded = dir.filePath(QStringLiteral("coded.") + c.suffix);
        QFile::remove(coded);
        testsupport::runProgram(QStringLiteral("opj_compress"), {"-i", source, "-o", coded});
        const QString decoded =
            dir.filePath(QStringLiteral("decoded.") + (c.channels == 1 ? "pgm" : "ppm"));
        QFile::remove(decoded);
        testsupport::runProgram(QStringLiteral("opj_decompress"), {"-i", coded, "-o", decoded});
        const QImage expected = readNetpbm(fixtures::readAll(decoded));
        ASSERT_FALSE(expected.isNull());

        const DecodedImage box = imagereaders::read(fixtures::readAll(coded), coded);
        ASSERT_TRUE(box.ok()) << box.error.toStdString();
        EXPECT_LE(fixtures::largestChannelDifference(box.image, expected), 1)
            << fixtures::dumpName(box.image, "jpeg2000-box");

        const QImage own = modJPEG2000::fncLoadJPEG2000InProcess(coded, QLatin1String(c.suffix));
        ASSERT_FALSE(own.isNull());
        EXPECT_LE(fixtures::largestChannelDifference(own, expected), 1)
            << fixtures::dumpName(own, "jpeg2000-own");

        int w = -1, h = -1;
        const QImage preview =
            modKindrel::LoadPic(coded, LoadMode::FullSize, -1, -1, 0xFFFFFF, w, h);
        ASSERT_FALSE(preview.isNull());
        EXPECT_LE(fixtures::largestChannelDifference(preview, expected), 1)
            << fixtures::dumpName(preview, "jpeg2000-preview");
    }
}

} // namespace
