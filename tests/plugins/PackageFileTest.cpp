// The writer against hand-built byte layouts: every offset, pad byte and trailer field counts.
#include "PackageFile.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace package;

namespace {

// Builds a deterministic, non-constant byte pattern: byte i is seed + 7·i, wrapping in char, so a
// misplaced or shifted slice fails the comparison.
QByteArray filler(qsizetype size, char seed) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// The expected 15-byte trailer: four fixed bytes, the index offset as exactly ten characters
// (blank-padded by the caller), then a terminating zero.
QByteArray trailer(const char tenCharacters[11]) {
    return QByteArray("\x08\x00\x0B\x00", 4) + QByteArray(tenCharacters, 10) + QByteArray(1, '\0');
}

// Runs the given writer calls against an in-memory buffer and returns everything written; any
// writer failure is reported as a test failure with its message.
QByteArray written(const std::function<void(PackageWriter&)>& steps) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PackageWriter writer(buffer);
    steps(writer);
    EXPECT_FALSE(writer.failed()) << writer.errorString().toStdString();
    return buffer.data();
}

} // namespace

TEST(PackageWriter, SingleImagePackageMatchesTheLayoutByteForByte) {
    const QByteArray program = filler(77824, 'P');
    const QByteArray jpeg = filler(1000, 'J');
    const QByteArray package = written([&](PackageWriter& w) {
        w.writeTemplate(program);
        w.addImage(QStringLiteral("Single"), jpeg);
        w.finish();
    });
    // Template 77824 bytes plus a zero puts the image at 77825; 1000 bytes and a zero put the
    // index at 78826; the 20-byte line, its zero and the 15-byte trailer make 78862.
    const QByteArray expected =
        program + '\0' + jpeg + '\0' + "Single;77825;1000;\r\n" + '\0' + trailer("78826     ");
    ASSERT_EQ(package.size(), 78862);
    EXPECT_EQ(package, expected);
}

TEST(PackageWriter, SlideshowWithoutImagesHoldsOnlyItsOptions) {
    const QByteArray program = filler(73728, 'S');
    const SlideShowOptions options{0x00336699, 7};
    const QByteArray package = written([&](PackageWriter& w) {
        w.writeTemplate(program);
        w.writeOptions(options);
        w.finish();
    });
    // The colour is stored low byte first (99 66 33 00) and the count as two bytes (07 00); the
    // options sit at 73729 with no pad after them, so the index starts six bytes later at 73735.
    const QByteArray expected = program + '\0' + QByteArray("\x99\x66\x33\x00\x07\x00", 6) +
                                "OPTIONS;73729;\r\n" + '\0' + trailer("73735     ");
    ASSERT_EQ(package.size(), 73767);
    EXPECT_EQ(package, expected);
}

TEST(PackageWriter, PackageWithoutImagesHasAnEmptyIndex) {
    const QByteArray program = filler(4096, 'E');
    const QByteArray package = written([&](PackageWriter& w) {
        w.writeTemplate(program);
        w.finish();
    });
    // With no images the index is empty, so its offset 4097 points straight at the index's
    // terminating zero.
    EXPECT_EQ(package, program + '\0' + '\0' + trailer("4097      "));
}

TEST(PackageWriter, NamesCannotBreakTheirIndexLine) {
    const QByteArray package = written([&](PackageWriter& w) {
        w.writeTemplate("T");
        w.addImage(QStringLiteral("a;b\r\nc\u00e9.jpg"), "J");
        w.addImage(QStringLiteral("OPTIONS"), "K");
        w.writeOptions({});
        w.finish();
    });
    // Semicolons and line-break characters become underscores while UTF-8 text is kept; an image
    // literally named OPTIONS gets an underscore so only the real options line reads as one. The
    // offsets 2, 4 and 6 follow from one-byte items each followed by a zero.
    EXPECT_TRUE(package.contains("a_b__c\xc3\xa9.jpg;2;1;\r\nOPTIONS_;4;1;\r\nOPTIONS;6;\r\n"));
}

TEST(PackageWriter, StopsAtTheFirstFailedWrite) {
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    PackageWriter writer(readOnly);
    // Writing to a read-only device fails at once, and every later call also returns false rather
    // than writing past the failure.
    EXPECT_FALSE(writer.writeTemplate("T"));
    EXPECT_FALSE(writer.addImage(QStringLiteral("x"), "J"));
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.errorString().isEmpty());
}

TEST(PackageFile, IsWrittenWholeAndExecutable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.exe"));
    QString error;
    ASSERT_TRUE(writePackageFile(path, "program", {{QStringLiteral("a.jpg"), "JPEG"}},
                                 SlideShowOptions{}, &error))
        << error.toStdString();
    QFile file(path);
    // 8 is "program" plus its zero, 5 is "JPEG" plus its zero, 6 is the options record, 25 is the
    // two index lines and 16 is the index terminator plus the 15-byte trailer.
    EXPECT_EQ(file.size(), 8 + 5 + 6 + 25 + 16);
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ExeOwner));
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ExeOther));
    EXPECT_FALSE(file.permissions().testFlag(QFileDevice::WriteOther));

    // A target inside a directory that does not exist must fail and fill in the error text.
    EXPECT_FALSE(writePackageFile(dir.filePath(QStringLiteral("missing/x.exe")), "p", {},
                                  std::nullopt, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A disk that fills up while the package is written: the system's reason is told and neither a
// cut package nor a change to the one already there is left.
TEST(PackageFile, AFullDiskIsToldAndKeepsThePackageThatWasThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.exe"));
    QString error;
    ASSERT_TRUE(writePackageFile(path, "program", {}, std::nullopt, &error));
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        // Caps the file size at 64 KiB for this scope, so writing the 200 KiB template fails
        // part-way with the system's "File too large" reason.
        const testsupport::FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(writePackageFile(path, QByteArray(200 * 1024, 'P'),
                                      {{QStringLiteral("a.jpg"), "JPEG"}}, std::nullopt, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier package must survive byte for byte, so the failed write may not have touched or
    // truncated it.
    EXPECT_EQ(file.readAll(), before);
}
