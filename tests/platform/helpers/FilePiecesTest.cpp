// A file read a piece at a time gives its bytes as they lie, from the file or from memory alike:
// by position, in spans, or read ahead on a thread of its own, across the spans' edges; a read
// past the end, or of a file cut short meanwhile, fails rather than giving other bytes.
#include "FilePieces.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class FilePieces : public testing::Test {
  protected:
    // A reader of `bytes` written to a file, which stays open for reading and writing.
    filepieces::Reader written(const QByteArray& bytes) {
        file.setFileName(dir.filePath(QStringLiteral("f")));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() &&
                    file.flush());
        return filepieces::Reader(file.handle(), bytes.size());
    }
    QTemporaryDir dir;
    QFile file;
};

TEST_F(FilePieces, EveryWayOfReadingGivesTheBytesAsTheyLie) {
    const QByteArray bytes = pattern(300'000);
    const filepieces::Reader fromFile = written(bytes);
    const filepieces::Reader fromMemory(bytes);
    for (const filepieces::Reader* reader : {&fromFile, &fromMemory}) {
        SCOPED_TRACE(reader == &fromFile ? "file" : "memory");
        char four[4];
        EXPECT_TRUE(reader->read(299'996, four, 4));
        EXPECT_EQ(QByteArray(four, 4), bytes.mid(299'996));
        EXPECT_FALSE(reader->read(299'997, four, 4)); // one past the end
        EXPECT_FALSE(reader->read(-1, four, 1));

        // Spans of 64 KiB, asked at offsets that jump back and forward and cross their edges.
        filepieces::Spans spans(*reader, 65'536);
        for (const auto& [offset, least] : std::vector<std::pair<qint64, std::size_t>>{
                 {0, 8}, {65'530, 12}, {10, 100'000}, {299'000, 1'000}, {5, 1}}) {
            std::size_t available = 0;
            const uchar* at = spans.at(offset, least, &available);
            ASSERT_NE(at, nullptr) << offset;
            ASSERT_GE(available, least);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(at), qsizetype(least)),
                      bytes.mid(offset, qsizetype(least)))
                << offset;
        }
        std::size_t available = 0;
        EXPECT_EQ(spans.at(299'999, 2, &available), nullptr);

        // Read ahead from an offset in takes of odd sizes, to the end and no further.
        filepieces::ReadAhead ahead(*reader, 1'000, 65'536);
        QByteArray taken;
        for (std::size_t size = 1; taken.size() + qsizetype(size) <= bytes.size() - 1'000;
             size = size * 3 + 7) {
            QByteArray piece(qsizetype(size), '\0');
            ASSERT_TRUE(ahead.take(piece.data(), size));
            taken += piece;
        }
        const qsizetype rest = bytes.size() - 1'000 - taken.size();
        QByteArray last(rest + 1, '\0');
        EXPECT_FALSE(ahead.take(last.data(), std::size_t(rest + 1)));
        EXPECT_EQ(taken, bytes.mid(1'000, taken.size()));
    }
}

TEST_F(FilePieces, AFileCutShortWhileItIsReadAheadFailsItsTaker) {
    const QByteArray bytes = pattern(1'000'000);
    const filepieces::Reader reader = written(bytes);
    filepieces::ReadAhead ahead(reader, 0, 65'536);
    char first[100];
    ASSERT_TRUE(ahead.take(first, sizeof first));
    ASSERT_EQ(::ftruncate(file.handle(), 500'000), 0);
    std::vector<char> rest(std::size_t(bytes.size()) - sizeof first);
    EXPECT_FALSE(ahead.take(rest.data(), rest.size()));
    // Another reader's position reads are refused past the new end just the same.
    char one = 0;
    EXPECT_FALSE(reader.read(600'000, &one, 1));
}

} // namespace
