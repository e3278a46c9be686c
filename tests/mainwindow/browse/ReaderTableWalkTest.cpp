// Every row of the table of readers, walked on every road a picture takes (the thumbnail, the
// preview's first and whole picture, the batch, the image box): a small file of the kind gives the
// same picture on each, under its own name and under a name that says nothing; a file that claims
// a picture of 20000 x 20000 in next to no bytes is refused on each within half a second of
// processor time and 64 MB, and so is it cut in half; the small file cut in half is refused on
// each, with one reason. A row nobody made files for fails the walk, so a new kind cannot come
// without them. A kind the table knows but does not read is refused on every road with its name.
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "ReaderRowFiles.h"
#include "ReaderTable.h"
#include "RoadReadings.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using roads::Reading;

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
            const long resident = roads::resetPeakMemory();
            const qint64 processorBefore = testsupport::processorMilliseconds();
            const std::vector<Reading> readings = roads::readOnEveryRoad(path, kThumbnail, kPane);
            const qint64 processor = testsupport::processorMilliseconds() - processorBefore;
            const long peak = roads::peakMemoryKilobytes() - resident;
            EXPECT_LT(processor, 500);
            EXPECT_LT(peak, 64 * 1024);
            for (const Reading& reading : readings) {
                SCOPED_TRACE(reading.road);
                EXPECT_TRUE(reading.picture.isNull());
                EXPECT_FALSE(reading.why.isEmpty());
            }
            if (!half)
                std::printf("%-26s %5lld bytes: refused on every road in %3lld ms, %5ld KB: %s\n",
                            kind.c_str(), qint64(hostile.size()), processor, peak,
                            text(roads::reasonAlone(path, readings.back().why)).c_str());
        }
    }
}

// A file of a kind the table knows but does not read is refused on every road with the kind's
// name, whatever its own name.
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
        EXPECT_EQ(text(expectOneRefusal(write(name, bytes))),
                  text(imageclaim::kindNotRead(row.name)));
    }
    // A file of no kind at all is no picture, on every road.
    EXPECT_EQ(text(expectOneRefusal(write(QStringLiteral("text.jpg"), "only some words"))),
              text(imageclaim::notAPicture()));
}

} // namespace
