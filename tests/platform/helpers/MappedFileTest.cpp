// A large file is mapped rather than copied; a file shortened under its mapping reads on as
// zeros and is marked, where touching the lost pages would otherwise end the program.
#include "MappedFile.h"

#include "RegularFile.h"

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <numeric>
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
