// A large PNG's header and metadata are read from its chunks without the image data: every other
// chunk as the file holds it and in its place, the image data's run as one empty chunk; a file
// whose chunks do not lie whole within it gives nothing, and goes the whole road.
#include "PngChunks.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    const auto be32 = [&out](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        out.append(b, 4);
    };
    be32(quint32(data.size()));
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    be32(quint32(crc));
    return out;
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kHeader = chunk("IHDR", QByteArray("\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 13));

TEST(PngChunks, EveryChunkButTheImageDataIsKeptInItsPlace) {
    const QByteArray before = chunk("tEXt", "Title\0Harbour at dawn");
    const QByteArray after = chunk("eXIf", QByteArray("MM\0*\0\0\0\x08\0\0", 10)) +
                             chunk("iTXt", "Comment\0\0\0\0\0late text");
    const QByteArray file = kSignature + kHeader + before + chunk("IDAT", QByteArray(700, 'a')) +
                            chunk("IDAT", QByteArray(300, 'b')) + chunk("IDAT", {}) + after +
                            chunk("IEND", {}) + QByteArray("trailing bytes");
    const QByteArray slim = pngchunks::withoutImageData(filepieces::Reader(file));
    EXPECT_EQ(slim, kSignature + kHeader + before + chunk("IDAT", {}) + after + chunk("IEND", {}));
}

TEST(PngChunks, AFileWhoseChunksDoNotLieWithinItGivesNothing) {
    const QByteArray data = chunk("IDAT", QByteArray(500, 'x'));
    QByteArray pastTheEnd = kSignature + kHeader + data + chunk("IEND", {});
    pastTheEnd[8 + kHeader.size()] = '\x7f'; // the data's length, far beyond the file
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"no PNG", QByteArray("GIF89a") + QByteArray(100, '\0')},
        {"cut in the image data", (kSignature + kHeader + data).left(400)},
        {"no IEND", kSignature + kHeader + data},
        {"a length past the end", pastTheEnd},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(pngchunks::withoutImageData(filepieces::Reader(c.file)).isEmpty()) << c.name;
}

} // namespace
