// A large file is mapped rather than copied; a file shortened under its mapping reads on as
// zeros and is marked, where touching the lost pages would otherwise end the program; a file
// rewritten while it is read is told, whether its times moved or not.
#include "MappedFile.h"

#include "ByteChecksum.h"
#include "RegularFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(1 + i % 251);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        return {};
    return path;
}

qint64 sum(const QByteArray& bytes) {
    return std::accumulate(bytes.cbegin(), bytes.cend(), qint64(0),
                           [](qint64 total, char c) { return total + quint8(c); });
}

} // namespace

TEST(MappedFile, SmallFilesAreReadAndLargeOnesMappedWithTheSameBytes) {
    QTemporaryDir dir;
    for (const qint64 size : {qint64(0), qint64(1000), mappedfile::kMapFromBytes}) {
        const QString path = writeFile(dir, QString::number(size), size);
        QFile file;
        ASSERT_TRUE(regularfile::open(file, path));
        const mappedfile::Contents contents = mappedfile::readWhole(file);
        EXPECT_EQ(contents.mapping != nullptr, size >= mappedfile::kMapFromBytes) << size;
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(contents.bytes, again.readAll()) << size;
        EXPECT_FALSE(contents.changedWhileRead());
        // Only a mapping's own view leads to its descriptor.
        const int fd = mappedfile::duplicateDescriptorOf(contents.bytes);
        EXPECT_EQ(fd >= 0, contents.mapping != nullptr) << size;
        EXPECT_EQ(mappedfile::duplicateDescriptorOf(QByteArray(contents.bytes.constData(), 10)),
                  -1);
        if (fd >= 0)
            ::close(fd);
    }
}

TEST(MappedFile, AFileShortenedByAnotherWriterReadsOnAsZerosAndIsMarked) {
    QTemporaryDir dir;
    const qint64 size = 8 << 20;
    const QString path = writeFile(dir, QStringLiteral("photo"), size);
    QFile file;
    ASSERT_TRUE(regularfile::open(file, path));
    const std::shared_ptr<const mappedfile::Mapping> mapping = mappedfile::Mapping::of(file);
    ASSERT_TRUE(mapping);
    const QByteArray bytes = mapping->bytes();
    EXPECT_EQ(quint8(bytes[0]), 1);
    // Another writer cuts the file to a page while the first pages are already read.
    std::thread([&path] { ::truncate(QFile::encodeName(path).constData(), 4096); }).join();
    // Past the new end: zeros, no SIGBUS, and errno as the interrupted code left it.
    errno = EILSEQ;
    EXPECT_EQ(sum(bytes.right(1 << 20)), 0);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_TRUE(mapping->changedWhileRead());
    EXPECT_EQ(mappedfile::changedMessage(path),
              QStringLiteral("The file %1 changed while it was read.").arg(path));

    // The mark belongs to that mapping alone: the next file reads whole and clean.
    const QString next = writeFile(dir, QStringLiteral("next"), size);
    QFile nextFile;
    ASSERT_TRUE(regularfile::open(nextFile, next));
    const mappedfile::Contents contents = mappedfile::readWhole(nextFile);
    ASSERT_TRUE(contents.mapping);
    QFile plain(next);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(contents.bytes, plain.readAll());
    EXPECT_FALSE(contents.changedWhileRead());
}

TEST(MappedFile, ABusErrorOutsideTheMappingsStillEndsTheProgram) {
    // The handler passes on a fault it does not own: a page of a mapping made elsewhere.
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("photo"), mappedfile::kMapFromBytes);
    QFile file;
    ASSERT_TRUE(regularfile::open(file, path));
    const auto ours = mappedfile::Mapping::of(file); // installs the handler
    ASSERT_TRUE(ours);
    EXPECT_DEATH(
        {
            void* theirs = ::mmap(nullptr, std::size_t(mappedfile::kMapFromBytes), PROT_READ,
                                  MAP_PRIVATE, file.handle(), 0);
            ::ftruncate(::open(QFile::encodeName(path).constData(), O_WRONLY), 0);
            std::printf("%d\n", static_cast<volatile char*>(theirs)[8192]);
        },
        "");
}

TEST(MappedFile, AShortenedMappingThatCannotBeReplacedEndsTheProgramRatherThanFaultingAgain) {
    // Without zero memory to lay over the lost pages (no memory left, too many mappings), the
    // read would fault again at once, for ever: the fault takes its ordinary course instead.
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("photo"), mappedfile::kMapFromBytes);
    QFile file;
    ASSERT_TRUE(regularfile::open(file, path));
    const auto mapping = mappedfile::Mapping::of(file);
    ASSERT_TRUE(mapping);
    const QByteArray bytes = mapping->bytes();
    EXPECT_DEATH(
        {
            mappedfile::testing::setFailRemaps(true);
            ::truncate(QFile::encodeName(path).constData(), 0);
            std::printf("%lld\n", static_cast<long long>(sum(bytes.right(8192))));
        },
        "");
}

// The checksum a read is compared by: the same bytes give the same sum however they arrive, in one
// piece (summed by several threads when large) or cut anyhow; a change of any byte gives another.
TEST(ByteChecksum, TheSameBytesGiveOneSumHoweverTheyArriveAndAChangedByteAnother) {
    const std::size_t band = std::size_t(4) << 20;
    QByteArray bytes(qsizetype(40) << 20, Qt::Uninitialized);
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    char* data = bytes.data();
    for (const std::size_t size :
         {std::size_t(0), std::size_t(1), std::size_t(31), std::size_t(32), std::size_t(33),
          band - 1, band, band + 33, std::size_t(bytes.size())}) {
        SCOPED_TRACE(size);
        const bytechecksum::Checksum whole = bytechecksum::of(data, size);
        EXPECT_EQ(whole.length, size);
        bytechecksum::Running running;
        const std::size_t cuts[] = {1, 5, 31, 32, 1000, 65543, 3};
        for (std::size_t at = 0, i = 0; at < size; ++i) {
            const std::size_t piece = std::min(cuts[i % std::size(cuts)], size - at);
            running.add(data + at, piece);
            at += piece;
        }
        EXPECT_TRUE(running.result() == whole);
        // Read out a piece at a time, by several threads for the large sizes.
        const std::optional<bytechecksum::Checksum> read = bytechecksum::byReading(
            size, [data](std::size_t offset, std::size_t length, char* out) {
                std::memcpy(out, data + offset, length);
                return true;
            });
        EXPECT_TRUE(read && *read == whole);
        EXPECT_FALSE(
            bytechecksum::byReading(size, [](std::size_t, std::size_t, char*) { return false; }) &&
            size > 0);
        for (const std::size_t at : {std::size_t(0), size / 2, size - 1}) {
            if (size == 0)
                break;
            data[at] ^= 0x10;
            EXPECT_FALSE(bytechecksum::of(data, size) == whole) << at;
            data[at] ^= 0x10;
        }
    }
}

// Another program rewrites the file through a shared writable mapping while it is read: its times
// stay as they were, and the read, whether copied, mapped or left to a reader of its own, is told
// as changed all the same. Read again undisturbed, the file is whole.
TEST(MappedFile, ARewriteThroughASharedMappingThatLeavesTheTimesIsTold) {
    const std::unique_ptr<QTemporaryDir> folder = testsupport::tmpfsFolder();
    if (!folder)
        GTEST_SKIP() << "no tmpfs at /dev/shm, where such a write never moves the times";
    for (const qint64 size : {qint64(40000), mappedfile::kMapFromBytes + 4097}) {
        SCOPED_TRACE(size);
        const QString path = writeFile(*folder, QString::number(size), size);
        {
            const testsupport::RewrittenWhileRead rewritten(
                path, size - 1, testsupport::RewrittenWhileRead::Writer::SharedMapping);
            QFile file;
            ASSERT_TRUE(regularfile::open(file, path));
            const mappedfile::Contents contents = mappedfile::readWhole(file);
            EXPECT_EQ(contents.mapping != nullptr, size >= mappedfile::kMapFromBytes);
            EXPECT_TRUE(contents.changedWhileRead());
            EXPECT_EQ(rewritten.rewrites(), 1);
            EXPECT_EQ(rewritten.rewritesWithoutATrace(), 1);
        }
        QFile file;
        ASSERT_TRUE(regularfile::open(file, path));
        EXPECT_FALSE(mappedfile::readWhole(file).changedWhileRead());

        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto* page = static_cast<volatile char*>(
            ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(size / 2) & ~4095));
        ::close(fd);
        ASSERT_NE(page, MAP_FAILED);
        page[100] = page[100]; // dirty: its first write moves the times, later ones do not
        const mappedfile::OpenedStamp opened(file);
        const std::optional<mappedfile::FileStamp> before = mappedfile::stampOf(file.handle());
        EXPECT_FALSE(opened.changed());
        std::thread([page] { page[100] = char(page[100] ^ 0x55); }).join();
        EXPECT_TRUE(mappedfile::stampOf(file.handle()) == before);
        EXPECT_TRUE(opened.changed());
        ::munmap(const_cast<char*>(page), 4096);
    }
}
