// Pictures and files handed between the program and the decoder helper as sealed memory files:
// the receiving side maps only a file that can no longer change, and only as much as it holds.
#include "SharedMemory.h"

#include <QFile>
#include <QTemporaryFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Tests the sharedmemory mapping functions, each with a table of refused inputs checked one by one
// and then one accepted input. memoryFile builds memfds with a counting byte pattern, so mapped
// bytes can be checked at any offset. Pictures go through mapSealedPicture with a Shape. Whole
// files go through sealedCopy and MappedBytes. An ordinary file's own descriptor goes through
// MappedBytes with a stated size.
constexpr int kAllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

// A memory file holding `bytes` bytes counting up, with the given seals.
int memoryFile(qsizetype bytes, int seals) {
    // MFD_ALLOW_SEALING is needed or the F_ADD_SEALS call below fails; MFD_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    QByteArray data(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i)
        data[i] = char(i * 7);
    EXPECT_EQ(::write(fd, data.constData(), std::size_t(bytes)), ssize_t(bytes));
    // Seals come after the write, since F_SEAL_WRITE would make the write fail; zero leaves the
    // file unsealed for the refused cases.
    if (seals) {
        EXPECT_EQ(::fcntl(fd, F_ADD_SEALS, seals), 0);
    }
    return fd;
}

TEST(SharedMemoryTest, APictureIsMappedOnlyFromASealedFileThatHoldsItsShape) {
    constexpr int kWidth = 300, kHeight = 200;
    const qint64 rowBytes = kWidth * 4;
    // 300 pixels times 4 bytes is 1200 bytes a row, 240000 bytes for all 200 rows.
    const qsizetype whole = qsizetype(rowBytes * kHeight);
    const sharedmemory::Shape shape{QImage::Format_RGB32, kWidth, kHeight, rowBytes};
    struct Case {
        const char* name;
        qsizetype bytes;
        int seals;
        sharedmemory::Shape shape;
    };
    // Each case differs from the accepted call in one respect: its seals, its size, or its shape.
    const Case refused[] = {
        {"not sealed: it could shrink under the mapping", whole, 0, shape},
        {"still writable", whole, F_SEAL_SHRINK | F_SEAL_GROW, shape},
        {"one row short of its header", whole - rowBytes, kAllSeals, shape},
        {"a row length the width does not need",
         whole,
         kAllSeals,
         {QImage::Format_RGB32, kWidth, kHeight, rowBytes - 4}},
        {"a longer row length claimed to reach past the end",
         whole,
         kAllSeals,
         {QImage::Format_RGB32, kWidth, kHeight, rowBytes * 2}},
        {"sides beyond any image", whole, kAllSeals, {QImage::Format_RGB32, 70000, 1, 280000}},
        {"no format", whole, kAllSeals, {QImage::Format_Invalid, kWidth, kHeight, rowBytes}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_TRUE(
            sharedmemory::mapSealedPicture(memoryFile(c.bytes, c.seals), c.shape, &why).isNull());
        // A refusal must also say why.
        EXPECT_FALSE(why.isEmpty());
    }
    // A plain file, sealed or not, is no memory file.
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    plain.write(QByteArray(whole, 'x'));
    plain.flush();
    QString why;
    // dup hands over a descriptor of its own, so the temporary file keeps its handle.
    EXPECT_TRUE(sharedmemory::mapSealedPicture(::dup(int(plain.handle())), shape, &why).isNull());

    const QImage mapped = sharedmemory::mapSealedPicture(memoryFile(whole, kAllSeals), shape, &why);
    ASSERT_FALSE(mapped.isNull()) << why.toStdString();
    EXPECT_EQ(mapped.size(), QSize(kWidth, kHeight));
    // The last row starts at 1200 * 199 = 238800, so its byte 5 is byte 238805 of the file,
    // holding 238805 * 7 cut to eight bits.
    EXPECT_EQ(mapped.constScanLine(kHeight - 1)[5], uchar((rowBytes * (kHeight - 1) + 5) * 7));
    // Read-only memory: a change goes to a copy of the changer's own.
    QImage changed = mapped;
    changed.setPixel(0, 0, 0xFF123456);
    EXPECT_EQ(changed.pixel(0, 0), 0xFF123456u);
    EXPECT_NE(mapped.pixel(0, 0), 0xFF123456u);
}

TEST(SharedMemoryTest, AFileIsHandedOverSealedAndMappedWhole) {
    // 3 << 20 is 3 MiB; a period of 251 does not divide 4096, so a page mapped at the wrong place
    // shows up.
    QByteArray file(3 << 20, '\0');
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char(i % 251);
    const int fd = sharedmemory::sealedCopy(file);
    ASSERT_GE(fd, 0);
    // Only the four seals are masked in, so further seal bits on the file do not fail the test.
    EXPECT_EQ(::fcntl(fd, F_GET_SEALS) & kAllSeals, kAllSeals);
    const sharedmemory::MappedBytes mapped(fd);
    ASSERT_TRUE(mapped.ok());
    EXPECT_EQ(mapped.bytes(), file);
    // An unsealed file is not taken.
    EXPECT_FALSE(sharedmemory::MappedBytes(memoryFile(4096, 0)).ok());
}

TEST(SharedMemoryTest, AFilesOwnDescriptorIsMappedOnlyWhenReadOnlyRegularAndOfItsStatedSize) {
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    const QByteArray file(3 << 20, 'q');
    ASSERT_EQ(plain.write(file), file.size());
    plain.flush();
    const QByteArray name = QFile::encodeName(plain.fileName());
    // Each call opens a fresh read-only descriptor, so every case gets its own.
    const auto readOnly = [&] { return ::open(name.constData(), O_RDONLY | O_CLOEXEC); };
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[1]);
    struct Case {
        const char* name;
        int fd;
        qint64 statedSize;
    };
    // Each case differs from the accepted call in one respect: open mode, stated size (one more,
    // one less, zero), file kind, or no descriptor at all.
    const Case refused[] = {
        {"opened for writing too", ::open(name.constData(), O_RDWR | O_CLOEXEC), file.size()},
        {"shorter than stated: it shrank after the program read it", readOnly(), file.size() + 1},
        {"longer than stated", readOnly(), file.size() - 1},
        {"no size stated", readOnly(), 0},
        {"a pipe", pipeEnds[0], file.size()},
        {"no descriptor came", -1, file.size()},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(sharedmemory::MappedBytes(c.fd, c.statedSize).ok()) << c.name;
    const sharedmemory::MappedBytes mapped(readOnly(), file.size());
    ASSERT_TRUE(mapped.ok());
    EXPECT_EQ(mapped.bytes(), file);
}

} // namespace
