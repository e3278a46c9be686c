// A PNG or TIFF whose rows go into the encoder in bands, through a first resize or none, must be
// written byte for byte as the whole-picture road writes it, metadata included; a file found
// damaged, cut or changing on the way still fails its photo with the reason and leaves no output.
#include "BandedSave.h"

#include "ColorReduction.h"
#include "ImageBox.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "TiffCodec.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels that differ from their neighbours, so that every step of the road shows in the file.
QImage picture(QSize size, bool alpha) {
    QImage image = testsupport::makePhoto(size.width(), size.height(), 5)
                       .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]) ^ ((x * 7 + y * 3) & 15), qGreen(line[x]), qBlue(line[x]),
                            alpha ? (x * 5 + y) % 256 : 255);
    }
    return image;
}

class BandedSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // An RGB PNG carrying EXIF (written by the box), an RGBA PNG, an LZW TIFF of RGB strips.
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(picture({331, 257}, false)));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann Example")));
        ASSERT_TRUE(box.SaveFile(path("rgb.png")));
        ASSERT_TRUE(picture({260, 190}, true).save(path("rgba.png")));
        QString error;
        const QByteArray tiff = tiffcodec::encode(
            colorreduction::reduce(picture({301, 220}, false), colorreduction::Target::TrueColor),
            tiffcodec::Compression::Lzw, &error);
        ASSERT_FALSE(tiff.isEmpty()) << error.toStdString();
        ASSERT_TRUE(writeAll(path("lzw.tif"), tiff));
        auto& s = modINI::gSetup.BatchSaveSettings;
        s = {};
        s.JPEGQuality = 85;
        s.UseDestinationFolder = 1;
        s.NamingMode = 0;
        s.Overwrite = 1;
        s.ProcessTasks = 1;
    }
    void TearDown() override { bandedsave::setLeastPixels(kDefaultLeast); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The batch's files for `sources` with the banded road on or off, by name.
    std::map<QString, QByteArray> run(const QStringList& sources, QStandardItemModel& tasks,
                                      bool banded, BatchSummary* summary = nullptr) {
        bandedsave::setLeastPixels(banded ? 1 : std::numeric_limits<qint64>::max());
        const QString out = path(banded ? QStringLiteral("banded") : QStringLiteral("whole"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        modINI::gSetup.BatchSaveSettings.DestinationFolder = out;
        QStandardItemModel basket;
        for (const QString& source : sources)
            addBasketRow(basket, QFileInfo(source).completeBaseName(), path(source));
        ImageBox box;
        BatchObserver observer;
        modVessaro::fncSaveSinglePage(basket, tasks, box, &observer, nullptr, summary);
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(out).entryList(QDir::Files))
            files[name] = readAll(out + QLatin1Char('/') + name);
        return files;
    }

    static constexpr qint64 kDefaultLeast = 24'000'000;
    QTemporaryDir dir;
};

TEST_F(BandedSaveTest, EveryListAndOptionWritesTheWholeRoadsBytes) {
    struct Case {
        const char* name;
        std::vector<TaskRecord> rows;
        int quality = 85;
        bool progressive = false;
        bool grey = false;
        bool banded = true; // the list works row by row
    };
    const Case cases[] = {
        {"no task", {}},
        {"by half", {row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")})}},
        {"to a small size",
         {row(QStringLiteral("3"), {QStringLiteral("True"), QStringLiteral("60"),
                                    QStringLiteral("60"), QStringLiteral("True")})}},
        {"grey, progressive, fine", {}, 97, true, true},
        // Lists whose rows need the whole picture, or a resize that does not shrink.
        {"by half, then sharpen",
         {row(QStringLiteral("3"), {QStringLiteral("False"), QStringLiteral("50")}),
          row(QStringLiteral("7"), {QStringLiteral("1")})},
         85,
         false,
         false,
         false},
        {"sharpen", {row(QStringLiteral("7"), {QStringLiteral("1")})}, 85, false, false, false},
        {"to a larger size",
         {row(QStringLiteral("3"), {QStringLiteral("True"), QStringLiteral("900"),
                                    QStringLiteral("700"), QStringLiteral("True")})},
         85,
         false,
         false,
         false},
    };
    const QStringList sources{QStringLiteral("rgb.png"), QStringLiteral("rgba.png"),
                              QStringLiteral("lzw.tif")};
    for (const Case& c : cases) {
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.JPEGQuality = c.quality;
        s.Progressive = c.progressive ? 1 : 0;
        s.Grayscale = c.grey ? 1 : 0;
        QStandardItemModel tasks;
        for (const TaskRecord& record : c.rows)
            subAppendTaskRecord(tasks, record);
        const auto whole = run(sources, tasks, false);
        const auto banded = run(sources, tasks, true);
        ASSERT_EQ(whole.size(), 3u) << c.name;
        for (const auto& [name, bytes] : whole)
            EXPECT_TRUE(banded.count(name) && banded.at(name) == bytes)
                << c.name << ": " << name.toStdString();

        // The files did take the banded road, or the list kept them off it.
        const auto plan = bandedsave::planFor(c.rows, fncFirstRowFold(tasks), true,
                                              {c.quality, c.progressive, c.grey});
        for (const QString& source : sources) {
            ImageBox box;
            EXPECT_EQ(plan && bandedsave::encode(path(source), *plan, box), c.banded)
                << c.name << ": " << source.toStdString();
        }
    }
}

// A file found wrong only once the rows before the fault are encoded (its end missing, its data
// damaged, rewritten by another program while read) is refused by the road; the whole road then
// reads it anew, fails its photo with the reason, and nothing is written for it.
TEST_F(BandedSaveTest, ADamagedCutOrChangingFileFailsItsPhotoWithTheReason) {
    struct Case {
        const char* name;
        QString source;
        enum { Cut, Flipped, Rewritten } fault;
        const char* reason;
    };
    const Case cases[] = {
        {"cut PNG", QStringLiteral("rgb.png"), Case::Cut, "damaged"},
        {"cut TIFF", QStringLiteral("lzw.tif"), Case::Cut, "no readable TIFF"},
        {"damaged PNG data", QStringLiteral("rgb.png"), Case::Flipped, "its data is corrupt"},
        {"damaged TIFF data", QStringLiteral("lzw.tif"), Case::Flipped, "is damaged"},
        {"PNG rewritten while read", QStringLiteral("rgb.png"), Case::Rewritten,
         "changed while it was read"},
    };
    bandedsave::setLeastPixels(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = readAll(path(c.source));
        const QString faulty = QStringLiteral("faulty-") + c.source;
        // Well past the picture's first rows.
        if (c.fault == Case::Cut)
            bytes.truncate(bytes.size() * 3 / 4);
        else if (c.fault == Case::Flipped)
            bytes[bytes.size() * 2 / 3] = char(bytes[bytes.size() * 2 / 3] ^ 0x5a);
        ASSERT_TRUE(writeAll(path(faulty), bytes));
        std::optional<testsupport::RewrittenWhileRead> rewritten;
        if (c.fault == Case::Rewritten)
            rewritten.emplace(path(faulty), bytes.size() * 2 / 3);

        ImageBox box;
        EXPECT_FALSE(bandedsave::encode(path(faulty), bandedsave::Plan{}, box));
        EXPECT_FALSE(box.HasImage());

        const auto tasks = taskList({});
        BatchSummary summary;
        EXPECT_TRUE(run({faulty}, *tasks, true, &summary).empty());
        ASSERT_EQ(summary.items.size(), 1u);
        EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
        EXPECT_TRUE(summary.items[0].reason.contains(QLatin1String(c.reason)))
            << summary.items[0].reason.toStdString();
        if (rewritten) {
            EXPECT_GE(rewritten->rewrites(), 2) << "the road and the whole road each read it";
        }
    }
}

} // namespace
