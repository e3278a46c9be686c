// Every row of the table of readers, walked on every road a picture takes (the thumbnail, the
// preview's first and whole picture, the batch, the image box): a small file of the kind gives the
// same picture on each, under its own name and under a name that says nothing; a file that claims
// a picture of 20000 x 20000 in next to no bytes is refused on each within half a second of
// processor time and 64 MB, and so is it cut in half; the small file cut in half is refused on
// each, with one reason. A row nobody made files for fails the walk, so a new kind cannot come
// without them. A kind the table knows but does not read (or a palette, which holds no picture) is
// refused on every road with its name.
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "ReaderRowFiles.h"
#include "ReaderTable.h"
#include "RoadReadings.h"
#include "SimpleReaders.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr QSize kThumbnail(32, 32);
constexpr QSize kPane(16, 12); // smaller than every small file: the first picture is reduced

std::string text(const QString& s) {
    return s.toStdString();
}

void expectOnePicture(const QString& path) {
    roads::expectOnePicture(path, kThumbnail, kPane);
}

QString expectOneRefusal(const QString& path) {
    return roads::expectOneRefusal(path, kThumbnail, kPane);
}

class ReaderTableWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        // The decoder helper started once: its start is no part of any refusal.
        const QString warm = fixtures::writePng(m_dir.filePath(QStringLiteral("warm.png")),
                                                fixtures::quadrants(8, 8));
        ASSERT_FALSE(roads::readOnEveryRoad(warm).back().picture.isNull());
    }

    // The file refused on every road with one reason, within half a second of processor time and
    // 64 MB; the figures printed for the record.
    QString expectCheapRefusal(const QString& path, const QString& label) {
        const long resident = roads::resetPeakMemory();
        const qint64 processorBefore = testsupport::processorMilliseconds();
        const QString reason = expectOneRefusal(path);
        const qint64 processor = testsupport::processorMilliseconds() - processorBefore;
        const long peak = roads::peakMemoryKilobytes() - resident;
        EXPECT_LT(processor, 500);
        EXPECT_LT(peak, 64 * 1024);
        std::printf("%-28s %5lld bytes: refused on every road in %3lld ms, %5ld KB: %s\n",
                    text(label).c_str(), QFileInfo(path).size(), processor, peak,
                    text(reason).c_str());
        return reason;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        fixtures::writeAll(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(ReaderTableWalk, EveryRowReadsItsFileOnEveryRoadAndRefusesItsHostileAndCutFiles) {
    QTemporaryDir scratch;
    for (const readertable::FormatRow& row : readertable::formatRows()) {
        if (!row.read())
            continue;
        const std::string kind(row.name.data(), std::size_t(row.name.size()));
        SCOPED_TRACE(kind);
        const std::optional<rowfiles::RowFiles> files = rowfiles::filesOf(row.name, scratch.path());
        if (!files) {
            ADD_FAILURE() << "the row " << kind << " has no files to walk";
            continue;
        }
        ASSERT_GT(files->valid.size(), 0) << "no valid file was made";
        const QString extension = QFileInfo(files->name).suffix();

        // The small file: one picture, under its name and, where the kind has a signature, under
        // one that says nothing of it.
        {
            SCOPED_TRACE("valid");
            const QString path = write(files->name, files->valid);
            const readertable::FormatRow* found =
                readertable::rowOf(files->valid.left(readertable::kHeadBytes), extension);
            ASSERT_EQ(found, &row);
            expectOnePicture(path);
            if (row.extensions.empty()) {
                SCOPED_TRACE("named .dat");
                expectOnePicture(write(QStringLiteral("unnamed.dat"), files->valid));
            }
        }
        // Cut in half, it is refused on every road with one reason.
        {
            SCOPED_TRACE("valid, cut in half");
            expectOneRefusal(write(QStringLiteral("cut.") + extension,
                                   files->valid.left(files->valid.size() / 2)));
        }
        // The hostile file and its first half: refused at once, at next to no cost.
        const QByteArray hostile = files->hostile;
        {
            QBuffer buffer;
            buffer.setData(hostile);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            const QSize claimed = imageclaim::claimedSize(buffer, hostile.size(), extension);
            if (claimed.width() < 1000)
                EXPECT_LE(hostile.size(), 100) << "a kind of one fixed size, claimed in its header";
            else
                EXPECT_EQ(claimed, QSize(20000, 20000));
        }
        for (const bool half : {false, true}) {
            SCOPED_TRACE(half ? "hostile, cut in half" : "hostile");
            const QString path = write(QStringLiteral("hostile.") + extension,
                                       half ? hostile.left(hostile.size() / 2) : hostile);
            expectCheapRefusal(path, QString::fromStdString(kind) + (half ? " (half)" : ""));
        }
    }
}

// A file of a kind the table knows but does not read is refused on every road with the kind's
// name (a palette as holding no picture), whatever its own name.
TEST_F(ReaderTableWalk, AKindKnownButNotReadIsRefusedWithItsName) {
    QByteArray emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    const QByteArray heif = QByteArray("\0\0\0\x18"
                                       "ftypheic",
                                       12) +
                            QByteArray(40, '\0');
    const QByteArray bitmapArray =
        fixtures::readAll(testsupport::corpusPath(QStringLiteral("bmpsuite/x/ba-bm.bmp")));
    for (const readertable::FormatRow& row : readertable::formatRows()) {
        if (row.read())
            continue;
        const std::string kind(row.name.data(), std::size_t(row.name.size()));
        SCOPED_TRACE(kind);
        QByteArray bytes;
        QString name = QStringLiteral("file.dat");
        if (!row.signatures.empty())
            bytes = row.signatures.front().toByteArray() + QByteArray(120, '\0');
        else if (row.takes && row.takes(emf))
            bytes = emf;
        else if (row.takes && row.takes(heif))
            bytes = heif;
        else if (row.takes && row.takes(bitmapArray))
            bytes = bitmapArray;
        else if (!row.extensions.empty()) {
            bytes = QByteArray(200, '\x5A');
            name = QStringLiteral("file.") + QString(row.extensions.front());
        }
        if (bytes.isEmpty()) {
            ADD_FAILURE() << "no file of the kind " << kind;
            continue;
        }
        ASSERT_EQ(readertable::rowOf(bytes.left(readertable::kHeadBytes), QFileInfo(name).suffix()),
                  &row);
        EXPECT_EQ(text(expectOneRefusal(write(name, bytes))), text(readertable::whyNotRead(row)));
    }
    // A file of no kind at all is no picture, on every road.
    EXPECT_EQ(text(expectOneRefusal(write(QStringLiteral("text.jpg"), "only some words"))),
              text(imageclaim::notAPicture()));
}

} // namespace

namespace {

// 256 bytes that are no picture, whose first ones read as the header of a colour-mapped TGA of
// 3340 x 38670 pixels: the general library typed them as a TGA under any name and padded the
// missing data, 23 s and 1.29 GB to a black picture "saved" as a JPEG.
QByteArray noPictureButATgaHeader() {
    QByteArray bytes(18, '\0');
    bytes[1] = 1;                                      // a colour map
    bytes[2] = 1;                                      // colour-mapped
    qToLittleEndian<quint16>(16, bytes.data() + 5);    // sixteen entries
    bytes[7] = 16;                                     // of 16 bits
    qToLittleEndian<quint16>(3340, bytes.data() + 12); // the sides
    qToLittleEndian<quint16>(38670, bytes.data() + 14);
    bytes[16] = 8; // 8-bit indices
    for (int i = 18; i < 256; ++i)
        bytes += char((i * 73 + 11) % 251);
    return bytes;
}

} // namespace

TEST_F(ReaderTableWalk, BytesThatOnlyStartLikeATgaAreRefusedAtOnceUnderAnyName) {
    const QByteArray bytes = noPictureButATgaHeader();
    ASSERT_EQ(bytes.size(), 256);
    for (const char* name : {"x.tga", "x.jpg", "x.jp2", "x.pcx", "x.bmp", "x.ppm", "x.dat"}) {
        SCOPED_TRACE(name);
        const QString reason = expectCheapRefusal(write(QLatin1String(name), bytes),
                                                  QStringLiteral("no picture, named %1").arg(name));
        // Under a TGA's name it is weighed as one: its data cannot hold its claim.
        EXPECT_EQ(text(reason),
                  text(QLatin1String(name) == QLatin1String("x.tga") ? imageclaim::endsEarly()
                                                                     : imageclaim::notAPicture()));
    }
}

// Tiny files of our own readers' kinds whose claims went unweighed: each took 1.6 GB and seconds
// before its reader found its data ending early, on every road, three decoder helpers at once for
// a folder's icons.
TEST_F(ReaderTableWalk, TinyNetpbmTgaAndPcxFilesAreRefusedAtOnce) {
    const auto padded = [](QByteArray bytes, int size) {
        return bytes + QByteArray(size - bytes.size(), '\x5A');
    };
    QByteArray greyAlphaTga(18, '\0');
    greyAlphaTga[2] = 3; // grey
    qToLittleEndian<quint16>(20000, greyAlphaTga.data() + 12);
    qToLittleEndian<quint16>(20000, greyAlphaTga.data() + 14);
    greyAlphaTga[16] = 16; // grey and alpha
    greyAlphaTga[17] = 8;
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[3] = 8;
    qToLittleEndian<quint16>(19999, pcx.data() + 8);
    qToLittleEndian<quint16>(19999, pcx.data() + 10);
    pcx[65] = 1;
    qToLittleEndian<quint16>(20000, pcx.data() + 66);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"p4.pbm", padded("P4\n20000 20000\n", 49)},
        {"p5.pgm", padded("P5\n20000 20000\n255\n", 49)},
        {"p6.ppm", padded("P6\n65535 6000\n255\n", 49)},
        {"pf.pfm", padded("PF\n20000 20000\n-1.0\n", 49)},
        {"grey-alpha.tga", padded(greyAlphaTga, 38)},
        {"uncoded.pcx", padded(pcx, 228)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QLatin1String(c.name), c.bytes);
        EXPECT_EQ(text(expectCheapRefusal(path, QLatin1String(c.name))),
                  text(imageclaim::endsEarly()));
    }
}

// What fuzzing our own readers found: a PCX of three 8-bit planes whose rows are said to be
// shorter than its width was read past its rows; a GIF's logical screen was taken at its claimed
// size whatever the file's size (a 176-byte file took 270 MB). Each reader weighs before it takes
// memory, as the weighing of the claim does.
TEST(ReaderTableWalkReaders, OurReadersWeighWhatTheyAreGivenThemselves) {
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[3] = 8;
    qToLittleEndian<quint16>(23, pcx.data() + 8); // 24 x 2 pixels
    qToLittleEndian<quint16>(1, pcx.data() + 10);
    pcx[65] = 3;
    qToLittleEndian<quint16>(4, pcx.data() + 66); // 4 bytes a plane's row
    pcx += QByteArray(2 * 3 * 4, '\x40');
    const std::optional<DecodedImage> shortRows = simplereaders::decodePcx(pcx);
    ASSERT_TRUE(shortRows.has_value());
    EXPECT_FALSE(shortRows->ok());
    EXPECT_TRUE(shortRows->error.contains(QLatin1String("shorter than its width")))
        << text(shortRows->error);

    QByteArray gif = "GIF89a";
    gif += QByteArray("\x18\x16\x00\x2F\x80\x00\x00", 7); // a screen of 5656 x 12032
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
    const std::optional<DecodedImage> hugeScreen = simplereaders::decodeGif(gif);
    ASSERT_TRUE(hugeScreen.has_value());
    EXPECT_FALSE(hugeScreen->ok());
    EXPECT_EQ(text(hugeScreen->error), text(imageclaim::cannotHold(gif.size(), 5656, 12032)));
}
