// The reader on good packages and on a table of damaged ones: every damage must end with a clear
// message (or, without a trailer, as a plain program), never with a crash or a huge allocation.
#include "PackageReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace package;

namespace {

QByteArray jpegOf(QColor color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The static counter gives each call a fresh file name inside the directory, so cases written in
// one loop never overwrite each other.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("package%1").arg(++count));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A package whose index text and trailer number are given as they are.
QByteArray rawPackage(const QByteArray& body, const QByteArray& index, const QByteArray& number) {
    // The number is blank-padded to ten characters, or cut to ten when longer, so a case can put
    // any text in the trailer's number field.
    return body + index + '\0' + QByteArray("\x08\x00\x0B\x00", 4) +
           number.leftJustified(10, ' ', true) + '\0';
}

} // namespace

TEST(PackageReader, ReadsBackWhatTheWriterWrote) {
    QTemporaryDir dir;
    const QList<PackageImage> images = {{QStringLiteral("red.jpg"), jpegOf(Qt::red)},
                                        {QStringLiteral("green.jpg"), jpegOf(Qt::green)},
                                        {QStringLiteral("blue.jpg"), jpegOf(Qt::blue)}};
    const SlideShowOptions options{int(0x80000005), 9};
    const QString path = dir.filePath(QStringLiteral("show"));
    // A 2,000,000-byte template plus its zero places the first image at 2000001; the colour with
    // its top bit set checks that a negative int round-trips.
    ASSERT_TRUE(writePackageFile(path, QByteArray(2000000, 'T'), images, options));

    PackageReader reader;
    ASSERT_EQ(reader.open(path, true), PackageReader::Status::Ok)
        << reader.errorString().toStdString();
    ASSERT_EQ(reader.images().size(), 3);
    EXPECT_EQ(reader.images().at(0).Name, "red.jpg");
    EXPECT_EQ(reader.images().at(0).Offset, 2000001);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader.imageBytes(i), images.at(i).Jpeg);
    EXPECT_EQ(reader.readOptions(), options);
    const QImage green = reader.loadImage(1);
    ASSERT_FALSE(green.isNull());
    // JPEG is lossy, so the check is only that the centre pixel is still strongly green.
    EXPECT_GT(qGreen(green.pixel(4, 3)), 200);
    // An index one past the last image yields no bytes instead of reading outside the list.
    EXPECT_FALSE(reader.imageBytes(3).has_value());
}

TEST(PackageReader, APlainProgramIsNoPackage) {
    QTemporaryDir dir;
    // An empty file, a four-byte ELF header and 5000 filler bytes all lack a trailer, so each is
    // taken for a plain program.
    for (const QByteArray& bytes : {QByteArray(),
                                    QByteArray("\x7f"
                                               "ELF"),
                                    QByteArray(5000, '\x01')}) {
        PackageReader reader;
        EXPECT_EQ(reader.open(writeFile(dir, bytes)), PackageReader::Status::NotAPackage);
    }
}

TEST(PackageReader, DamagedPackagesEndWithAMessage) {
    QTemporaryDir dir;
    // 100 template bytes, a zero, 50 image bytes at 101 and a zero, so a correct index would start
    // at 152.
    const QByteArray body =
        QByteArray(100, 'T') + '\0' + QByteArray(50, 'J') + '\0'; // image at 101
    struct Case {
        const char* what;
        QByteArray package;
        bool requireOptions = false;
    };
    // Each case breaks one rule of the layout: an index offset past the file or into the body, a
    // line with too few or non-numeric fields, a range that runs into the index or past the file,
    // a line ending in a bare line feed, options that are absent or overrun the index, or a
    // trailer number that is not a number.
    const Case cases[] = {
        {"index beyond the end", rawPackage(body, "a;101;50;\r\n", "99999")},
        {"index offset of the whole file", rawPackage(body, "a;101;50;\r\n", "9999999999")},
        {"empty index", rawPackage(body, "", "152")},
        {"index cut short", rawPackage(body, "a;101;50;\r\n", "154")},
        {"two fields", rawPackage(body, "a;101;\r\n", "152")},
        {"not a number", rawPackage(body, "a;1x1;50;\r\n", "152")},
        {"negative length", rawPackage(body, "a;101;-5;\r\n", "152")},
        {"image beyond the index", rawPackage(body, "a;101;51;\r\n", "152")},
        {"offset past everything", rawPackage(body, "a;999999999999;50;\r\n", "152")},
        {"huge length", rawPackage(body, "a;101;999999999999999;\r\n", "152")},
        {"second line broken", rawPackage(body, "a;101;50;\nb;101;50;\r\n", "152")},
        {"options missing", rawPackage(body, "a;101;50;\r\n", "152"), true},
        {"options outside", rawPackage(body, "a;101;50;\r\nOPTIONS;150;\r\n", "152"), true},
        {"only options", rawPackage(body + "OOOOOO", "OPTIONS;152;\r\n", "158"), true},
        {"trailer number damaged", rawPackage(body, "a;101;50;\r\n", "12a4")},
    };
    for (const Case& c : cases) {
        PackageReader reader;
        EXPECT_EQ(reader.open(writeFile(dir, c.package), c.requireOptions),
                  PackageReader::Status::Damaged)
            << c.what;
        EXPECT_TRUE(reader.errorString().startsWith(QStringLiteral("The package is damaged")))
            << c.what << ": " << reader.errorString().toStdString();
        // A damaged package must leave no partial list of images behind.
        EXPECT_TRUE(reader.images().isEmpty()) << c.what;
    }
}

TEST(PackageReader, OnlyASlideshowEndsItsListAtAnOptionsLine) {
    QTemporaryDir dir;
    const QByteArray body = QByteArray(100, 'T') + '\0' + QByteArray(50, 'J') + '\0';
    const QString path = writeFile(dir, rawPackage(body, "OPTIONS;101;50;\r\n", "152"));
    PackageReader reader;
    ASSERT_EQ(reader.open(path), PackageReader::Status::Ok) << reader.errorString().toStdString();
    // Opened without requiring options, a line named OPTIONS with three fields is an ordinary
    // image entry; required, the same file is damaged.
    EXPECT_EQ(reader.images(), (QList<PackageEntry>{{"OPTIONS", 101, 50}}));
    EXPECT_FALSE(reader.optionsOffset().has_value());
    EXPECT_EQ(reader.open(path, true), PackageReader::Status::Damaged);
}

TEST(PackageReader, ATrailerPaddedWithBlanksAndTheLastLineAreReadWhole) {
    QTemporaryDir dir;
    const QByteArray body = QByteArray(1000000, 'T') + '\0' + "JJ" + '\0';
    // The trailer number 1000004 is followed by three blanks; the body size is 1000000 + 1 + 2 +
    // 1, and the only line is also the last before the terminator.
    const QString path = writeFile(dir, rawPackage(body, "only;1000001;2;\r\n", "1000004"));
    PackageReader reader;
    ASSERT_EQ(reader.open(path), PackageReader::Status::Ok) << reader.errorString().toStdString();
    ASSERT_EQ(reader.images().size(), 1);
    EXPECT_EQ(reader.images().at(0), (PackageEntry{"only", 1000001, 2}));
    EXPECT_EQ(reader.imageBytes(0), QByteArray("JJ"));
}

TEST(PackageReader, ImagesThatCannotBeShownOrReadAgainGiveAMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p"));
    ASSERT_TRUE(writePackageFile(path, "T", {{QStringLiteral("bad"), "not a jpeg"}}, {}));
    PackageReader reader;
    ASSERT_EQ(reader.open(path), PackageReader::Status::Ok);
    // Bytes that are no JPEG give a null image and a message naming the image by its one-based
    // number.
    EXPECT_TRUE(reader.loadImage(0).isNull());
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("Image 1")));

    QFile file(path);
    // Cutting the file to ten bytes after opening shows that imageBytes reads from disk again and
    // reports the failure.
    ASSERT_TRUE(file.resize(10));
    EXPECT_FALSE(reader.imageBytes(0).has_value());
    EXPECT_FALSE(reader.errorString().isEmpty());
}

TEST(PackageReader, AProgressiveJpegOfTooManyScansIsRefusedAtOnce) {
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(image));
    QString why;
    EXPECT_FALSE(decodeImage(progressive, &why).isNull()) << why.toStdString();

    // The last scan repeated: each repeat makes the reader pass over the whole image again.
    const qsizetype lastScan = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // Takes the last scan from its start-of-scan marker up to, but not including, the closing
    // two-byte end marker.
    const QByteArray scan = progressive.mid(lastScan, progressive.size() - 2 - lastScan);
    const QByteArray bomb =
        progressive.left(progressive.size() - 2) + scan.repeated(20000) + QByteArray("\xFF\xD9", 2);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(decodeImage(bomb, &why).isNull());
    EXPECT_TRUE(why.contains(QLatin1String("scans"))) << why.toStdString();
    EXPECT_LT(clock.elapsed(), 1000);
}
