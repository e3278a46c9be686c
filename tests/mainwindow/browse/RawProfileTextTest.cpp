// The text of a PNG's raw profile chunks ("Raw profile type exif", as a common converter writes a
// PNG's EXIF) costs a file no more than its bound, however many chunks it has and whatever the text
// holds: a 10 kB file of such chunks, each inflating to millions of line feeds or to digits that
// do not match their count, held every road for many seconds. Each road reads the picture within a
// second of processor time, and the metadata panel reads the file within a second too.
#include "ImageBox.h"
#include "ImagingFixtures.h"
#include "JpegFixtures.h"
#include "RoadReadings.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {

QByteArray deflated(const QByteArray& text) {
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

const QByteArray kKeyword("Raw profile type exif\0", 22);

// A zTXt chunk's data, and an iTXt chunk's (compressed, no language, no translated keyword).
QByteArray compressedText(const QByteArray& text) {
    return kKeyword + '\0' + deflated(text);
}
QByteArray internationalText(const QByteArray& text) {
    return kKeyword + QByteArray("\1\0\0\0", 4) + deflated(text);
}

// Just under the bound a chunk's text was once read to.
constexpr qsizetype kNearBound = 4 * 1024 * 1024 - 64;

QByteArray lineFeeds() {
    return QByteArray(kNearBound, '\n');
}

// A profile that says it holds 100 bytes, followed by megabytes of digits.
QByteArray falseCount() {
    QByteArray text("\nexif\n     100\n");
    while (text.size() < kNearBound)
        text += "0123456789abcdef";
    return text;
}

long peakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(RawProfileText, HostileTextChunksCostEveryRoadUnderASecond) {
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(testsupport::quarteredPicture(QSize(64, 48)).save(&buffer, "PNG"));
    }
    QByteArray many = plain;
    for (int chunk = 0; chunk < 50; ++chunk)
        many = testsupport::withPngChunk(many, chunk % 2 ? "zTXt" : "iTXt",
                                         chunk % 2 ? compressedText(lineFeeds())
                                                   : internationalText(lineFeeds()));
    const struct {
        const char* name;
        QByteArray png;
    } cases[] = {
        {"line feeds", testsupport::withPngChunk(
                           testsupport::withPngChunk(plain, "zTXt", compressedText(lineFeeds())),
                           "iTXt", internationalText(lineFeeds()))},
        {"digits past their count",
         testsupport::withPngChunk(plain, "zTXt", compressedText(falseCount()))},
        {"fifty chunks", many},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("hostile.png"));
        fixtures::writeAll(path, c.png);
        const long peakBefore = peakResidentKilobytes();
        for (const roads::Road& road : roads::everyRoad(roads::kWholeThumbnail)) {
            SCOPED_TRACE(road.name);
            const qint64 before = testsupport::processorMilliseconds();
            const roads::Reading reading = road.read(path);
            EXPECT_LT(testsupport::processorMilliseconds() - before, 1000);
            EXPECT_EQ(testsupport::quartersWrong(reading.picture), QString())
                << reading.why.toStdString();
        }
        const qint64 before = testsupport::processorMilliseconds();
        ImageBox panel;
        EXPECT_TRUE(panel.ReadMetadata(path));
        EXPECT_LT(testsupport::processorMilliseconds() - before, 1000) << "metadata panel";
        EXPECT_LT(peakResidentKilobytes() - peakBefore, 100 * 1024);
    }
}

} // namespace
