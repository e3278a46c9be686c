/*
 * Exercises the template file class that stores attributes as quoted name and value lines. Writing
 * quotes each field and ends lines with CRLF. Reading accepts quoted or bare fields and any line
 * ending. A write reaches the file only on closefile, so the old file stays until a complete new
 * one replaces it, and a cut-short write is reported and not committed. Truncated records, missing
 * files, calls on a closed object, the read size limit, and UTF-8 or Latin-1 input are covered
 * too.
 */
#include "clsFileEXIF.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT in a void helper ends only the helper on failure, and the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(clsFileEXIF, WritesQuotedPairsWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xiff");
    clsFileEXIF file;
    ASSERT_TRUE(file.OpenForWrite(path));
    file.WriteEXIF("Artist", "Jane");
    file.WriteEXIF("UserComment", "");
    // Inner double quotes become single quotes and the CRLF becomes one blank, as the expected
    // text shows.
    file.WriteEXIF("ImageDescription", "say \"hi\"\r\nbye");
    // writeline writes one quoted field as a line of its own.
    file.writeline("plain");
    ASSERT_TRUE(file.closefile());
    EXPECT_EQ(readAll(path), "\"Artist\",\"Jane\"\r\n"
                             "\"UserComment\",\"\"\r\n"
                             "\"ImageDescription\",\"say 'hi' bye\"\r\n"
                             "\"plain\"\r\n");
}

TEST(clsFileEXIF, ReadsRecordsByTheFieldRule) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xiff");
    // A quoted field keeps its comma, bare fields are trimmed, a lone CR also ends a record, and
    // the empty line at the end gives no record.
    writeAll(path, "\"Artist\",\"Jane, Doe\"\r\n"
                   "  Make , Canon \n"
                   "\"DateTime\",\"3/4/2026 3:05:09 PM\"\r"
                   "\"Copyright\",\"\"\r\n\r\n");
    clsFileEXIF file;
    ASSERT_TRUE(file.OpenForRead(path));
    QList<QPair<QString, QString>> pairs;
    // fEof turns true after the last record, so the loop reads exactly four.
    while (!file.fEof()) {
        QString name, value;
        ASSERT_TRUE(file.ReadEXIF(name, value));
        pairs.append({name, value});
    }
    file.closefile();
    const QList<QPair<QString, QString>> expected = {{"Artist", "Jane, Doe"},
                                                     {"Make", "Canon"},
                                                     {"DateTime", "3/4/2026 3:05:09 PM"},
                                                     {"Copyright", ""}};
    EXPECT_EQ(pairs, expected);
}

TEST(clsFileEXIF, TruncatedRecordsMissingFilesAndClosedObjects) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.xiff");
    // The second record has a name but no comma and no value.
    writeAll(path, "\"Artist\",\"Jane\"\r\n\"Make\"");
    clsFileEXIF file;
    ASSERT_TRUE(file.OpenForRead(path));
    QString name, value;
    EXPECT_TRUE(file.ReadEXIF(name, value));
    EXPECT_FALSE(file.fEof());
    // The cut record fails but still fills the name, and the reader reaches the end.
    EXPECT_FALSE(file.ReadEXIF(name, value));
    EXPECT_EQ(name, "Make");
    EXPECT_TRUE(file.fEof());
    file.closefile();

    clsFileEXIF closed;
    // After a failed open the object stays closed: it reports end of file, reads give empty text,
    // writes are ignored, closefile returns true and no file is created.
    EXPECT_FALSE(closed.OpenForRead(dir.filePath("missing.xiff")));
    EXPECT_TRUE(closed.fEof());
    EXPECT_EQ(closed.readLine(), "");
    EXPECT_FALSE(closed.ReadEXIF(name, value));
    closed.WriteEXIF("Artist", "Jane"); // nothing, not open
    EXPECT_TRUE(closed.closefile());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.xiff")));
    // Opening for write fails when the folder does not exist.
    EXPECT_FALSE(closed.OpenForWrite(dir.filePath("no/such/folder/t.xiff")));

    const QString big = dir.filePath("big.xiff");
    // One byte over kMaxTemplateBytes is refused at open.
    writeAll(big, QByteArray(clsFileEXIF::kMaxTemplateBytes + 1, 'x'));
    EXPECT_FALSE(closed.OpenForRead(big));
}

TEST(clsFileEXIF, ReadLineAndTheOldFileStaysUntilTheNewOneIsComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xiff");
    writeAll(path, "\"Artist\",\"Old\"\r\nsecond\n");
    clsFileEXIF reader;
    ASSERT_TRUE(reader.OpenForRead(path));
    EXPECT_EQ(reader.readLine(), "\"Artist\",\"Old\"");
    EXPECT_EQ(reader.readLine(), "second");
    EXPECT_TRUE(reader.fEof());
    reader.closefile();

    clsFileEXIF writer;
    ASSERT_TRUE(writer.OpenForWrite(path));
    writer.WriteEXIF("Artist", "New");
    // The old bytes stay in place while the writer is still open.
    EXPECT_EQ(readAll(path), "\"Artist\",\"Old\"\r\nsecond\n");
    ASSERT_TRUE(writer.closefile());
    // closefile replaces the whole file with the new content.
    EXPECT_EQ(readAll(path), "\"Artist\",\"New\"\r\n");
}

TEST(clsFileEXIF, ATemplateCutShortIsNeitherCommittedNorReportedStored) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xiff");
    writeAll(path, "\"Artist\",\"Old\"\r\n");
    clsFileEXIF writer;
    ASSERT_TRUE(writer.OpenForWrite(path));
    bool stored = true;
    {
        // 63,452 bytes of 58-byte lines against a limit of 61,440: the cut falls in the last
        // part a buffered writer would flush when it commits.
        const testsupport::FileSizeLimit limit(60 * 1024);
        for (int i = 0; i < 1094; ++i)
            writer.WriteEXIF("UserComment", QString(40, QLatin1Char('x')));
        // closefile must report that the content did not fit.
        stored = writer.closefile();
    }
    EXPECT_FALSE(stored);
    // The old file stays whole.
    EXPECT_EQ(readAll(path), "\"Artist\",\"Old\"\r\n");
}

// Templates written by other tools in a single-byte code page keep their accented letters; UTF-8
// ones (with or without a byte-order mark) read as they are.
TEST(clsFileEXIF, ReadsUtf8AndElseLatin1) {
    QTemporaryDir dir;
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Latin-1", "\"Artist\",\"J\xfcrgen M\xfcller\"\r\n\"Copyright\",\"\xa9 2004\"\r\n"},
        {"UTF-8",
         "\"Artist\",\"J\xc3\xbcrgen M\xc3\xbcller\"\r\n\"Copyright\",\"\xc2\xa9 2004\"\r\n"},
        {"UTF-8 with mark", "\xef\xbb\xbf\"Artist\",\"J\xc3\xbcrgen "
                            "M\xc3\xbcller\"\r\n\"Copyright\",\"\xc2\xa9 2004\"\r\n"},
    };
    const QList<QPair<QString, QString>> expected = {{"Artist", "Jürgen Müller"},
                                                     {"Copyright", "© 2004"}};
    // The same path is rewritten for each case and read through a fresh object, so all three
    // encodings must give the same pairs.
    for (const Case& c : cases) {
        const QString path = dir.filePath("t.xiff");
        writeAll(path, c.bytes);
        clsFileEXIF file;
        ASSERT_TRUE(file.OpenForRead(path)) << c.label;
        QList<QPair<QString, QString>> pairs;
        while (!file.fEof()) {
            QString name, value;
            ASSERT_TRUE(file.ReadEXIF(name, value)) << c.label;
            pairs.append({name, value});
        }
        EXPECT_EQ(pairs, expected) << c.label;
    }
}
