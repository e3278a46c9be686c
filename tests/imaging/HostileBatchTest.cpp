// The batch save meeting damaged sources, sources reached by two paths and damaged metadata
// templates: no photo of the user's is destroyed, and nothing damaged is counted as saved.
#include "BasketItem.h"
#include "DecoderHelper.h"
#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "ListRoles.h"
#include "MappedFile.h"
#include "ReportRecorder.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Outcome = BatchItemResult::Outcome;

// The processor time (the batch's and its decoder helpers') a batch of a few small photos may take
// when one of them is refused at once. What these tests guard against costs far more: a decoder
// working to its time limit (30 s), gigabytes filled. Processor time does not grow while other
// work on a crowded 2-core machine holds the cores, as the time on the clock does.
constexpr qint64 kRefusedAtOnceMs = 5000;

// A wait spends no processor time, so the clock bounds it: a read from a pipe that never ends, or
// a helper waited for until it is taken as stopped, lasts at least the helper's reading limit.
qint64 noWaitMs() {
    return qint64(decoderhelper::limits().reading.count());
}

// Both bounds around one run.
class RefusalClock {
  public:
    RefusalClock() : m_processor(testsupport::processorMilliseconds()) { m_clock.start(); }
    void check() const {
        EXPECT_LT(testsupport::processorMilliseconds() - m_processor, kRefusedAtOnceMs);
        EXPECT_LT(m_clock.elapsed(), noWaitMs());
    }

  private:
    qint64 m_processor;
    QElapsedTimer m_clock;
};

class HostileBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        photos = dir.filePath(QStringLiteral("S"));
        ASSERT_TRUE(QDir().mkpath(photos));
        auto& s = modINI::gSetup.BatchSaveSettings;
        s = {};
        s.JPEGQuality = 85;
        s.NamingMode = 0;
        s.Overwrite = 1;
        tasks = taskfixtures::taskList({});
    }

    QString photo(const QString& name, unsigned seed) {
        return fixtures::writeJpeg(photos + QLatin1Char('/') + name,
                                   testsupport::makePhoto(320, 240, seed), false);
    }

    void addRow(const QString& text, const QString& path) {
        taskfixtures::addBasketRow(basket, text, path);
    }

    // Without `observer` the batch is never allowed to write over one of its sources.
    BatchSummary run(BatchObserver* observer = nullptr) {
        ImageBox box;
        BatchSummary summary;
        modVessaro::fncSaveSinglePage(basket, *tasks, box, observer, nullptr, &summary);
        return summary;
    }

    struct Rewrites {
        int all = 0;
        int withoutATrace = 0; // those that left the file's times as they were
    };
    // A basket of `changing`, which `writer` rewrites at `offset` while the batch reads it, and a
    // photo nobody touches: the first fails as changed while it was read, the second is saved.
    Rewrites runChangingThenStill(const QString& changing, qint64 offset,
                                  testsupport::RewrittenWhileRead::Writer writer) {
        basket.removeRows(0, basket.rowCount());
        addRow(QStringLiteral("changing-out"), changing);
        addRow(QStringLiteral("still-out"), photo(QStringLiteral("still.jpg"), 10));
        const testsupport::RewrittenWhileRead rewritten(changing, offset, writer);
        fixtures::ReportRecorder reports;
        const BatchSummary summary = run();
        EXPECT_EQ(summary.saved, 1);
        EXPECT_EQ(summary.items.size(), 2u);
        if (summary.items.size() == 2u) {
            EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
            EXPECT_TRUE(
                summary.items[0].reason.contains(QLatin1String("changed while it was read")))
                << summary.items[0].reason.toStdString();
            EXPECT_EQ(summary.items[1].outcome, Outcome::Saved);
        }
        return {rewritten.rewrites(), rewritten.rewritesWithoutATrace()};
    }

    // The user who answers Yes to replacing the originals.
    struct ReplaceOriginals : BatchObserver {
        bool confirmReplaceOriginals(int) override { return true; }
    } replaceOriginals;

    QTemporaryDir dir;
    QString photos;
    QStandardItemModel basket;
    std::unique_ptr<QStandardItemModel> tasks;
};

TEST_F(HostileBatchTest, ALaterRowsSourceReachedThroughASymlinkIsNotWrittenOver) {
    const QString first = photo(QStringLiteral("a.jpg"), 1);
    photo(QStringLiteral("x.jpg"), 2);
    const QString link = dir.filePath(QStringLiteral("L"));
    ASSERT_TRUE(QFile::link(photos, link));
    const QByteArray later = fixtures::readAll(photos + QStringLiteral("/x.jpg"));
    // Row 1 is named x, so its output would be S/x.jpg: row 2's photo, reached as L/x.jpg.
    addRow(QStringLiteral("x"), first);
    addRow(QStringLiteral("y"), link + QStringLiteral("/x.jpg"));
    fixtures::ReportRecorder reports;
    const BatchSummary summary = run();
    EXPECT_EQ(summary.saved, 2);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(fixtures::readAll(photos + QStringLiteral("/x.jpg")), later);
    ASSERT_EQ(summary.items.size(), 2);
    EXPECT_NE(QFileInfo(summary.items[0].output).canonicalFilePath(),
              QFileInfo(photos + QStringLiteral("/x.jpg")).canonicalFilePath());
}

TEST_F(HostileBatchTest, ADamagedSourceIsAFailedItemAndStaysAsItWas) {
    const QString whole = photo(QStringLiteral("whole.jpg"), 3);
    const QByteArray bytes = fixtures::readAll(whole);
    const QString cut = photos + QStringLiteral("/cut.jpg");
    fixtures::writeAll(cut, bytes.left(bytes.size() / 3));
    // Named as itself with Overwrite on: a "saved" output would replace the original.
    addRow(QStringLiteral("cut"), cut);
    addRow(QStringLiteral("whole"), whole);
    fixtures::ReportRecorder reports;
    const BatchSummary summary = run(&replaceOriginals);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.saved, 1);
    ASSERT_EQ(summary.items.size(), 2);
    EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
    EXPECT_TRUE(summary.items[0].reason.contains(QLatin1String("data ends early")))
        << summary.items[0].reason.toStdString();
    EXPECT_EQ(fixtures::readAll(cut), bytes.left(bytes.size() / 3));
}

// Neither is a BMP whose pixels end early (saved black before), nor a small JPEG 2000 file that
// claims 60000 x 60000 pixels (which took the decoder's whole time limit).
TEST_F(HostileBatchTest, ACutBmpAndAHugeJpeg2000ClaimAreFailedItemsAtOnce) {
    const QImage picture = fixtures::quadrants(64, 40);
    const QString whole = fixtures::writeBmp(photos + QStringLiteral("/whole.bmp"), picture, false);
    const QByteArray bytes = fixtures::readAll(whole);
    const QString cut = photos + QStringLiteral("/cut.bmp");
    fixtures::writeAll(cut, bytes.left(bytes.size() - 3));
    addRow(QStringLiteral("cut"), cut);
    addRow(QStringLiteral("huge"),
           fixtures::writeJpeg2000Claiming(photos + QStringLiteral("/huge.jp2"), 60000, false));
    addRow(QStringLiteral("whole"), whole);
    fixtures::ReportRecorder reports;
    const RefusalClock clock;
    const BatchSummary summary = run();
    clock.check();
    EXPECT_EQ(summary.failed, 2);
    EXPECT_EQ(summary.saved, 1);
    ASSERT_EQ(summary.items.size(), 3);
    EXPECT_EQ(summary.items[0].outcome, Outcome::Failed);
    EXPECT_TRUE(summary.items[0].reason.contains(QLatin1String("data ends early")))
        << summary.items[0].reason.toStdString();
    EXPECT_EQ(summary.items[1].outcome, Outcome::Failed);
}

// A template that is there but cannot be applied fails every photo with its reason (the photo
// would lack the metadata asked for), is reported once, and no original is written over.
TEST_F(HostileBatchTest, ADamagedTemplateFailsEveryPhotoAndIsReportedOnce) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool iptc;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged.ffo", "not an IPTC record", true, "cannot be applied"},
        {"cut.xiff", "\"Artist\",\"Jane Roe\"\r\n\"Copyright\"", false, "ends inside a record"},
        {"wrong.xiff", "\"DateTime\",\"not a date\"\r\n", false, "no valid date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basket.removeRows(0, basket.rowCount());
        const QString one = photo(QStringLiteral("one.jpg"), 4);
        const QString two = photo(QStringLiteral("two.jpg"), 5);
        const QByteArray before = fixtures::readAll(one);
        addRow(QStringLiteral("one"), one);
        addRow(QStringLiteral("two"), two);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        fixtures::writeAll(path, c.bytes);
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.ImportIPTC = c.iptc ? 1 : 0;
        s.IPTCTemplate = c.iptc ? path : QString();
        s.ImportEXIF = c.iptc ? 0 : 1;
        s.EXIFTemplate = c.iptc ? QString() : path;
        fixtures::ReportRecorder reports;
        const BatchSummary summary = run(&replaceOriginals);
        EXPECT_EQ(summary.saved, 0);
        EXPECT_EQ(summary.failed, 2);
        for (const BatchItemResult& item : summary.items) {
            EXPECT_EQ(item.outcome, Outcome::Failed);
            EXPECT_TRUE(item.reason.contains(path) && item.reason.contains(c.reason))
                << item.reason.toStdString();
        }
        EXPECT_EQ(fixtures::readAll(one), before);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_TRUE(reports.reports[0].description.contains(path))
            << reports.reports[0].description.toStdString();
    }
}

// 44 bytes of PNG whose text chunk claims nearly 2 GB: a decoder that trusts it allocates and
// clears all of it before it finds the file ends.
QByteArray pngClaimingTwoGigabytes(const QString& folder) {
    QByteArray png = fixtures::readAll(
        fixtures::writePng(folder + QStringLiteral("/whole.png"), fixtures::quadrants(20, 10)));
    return png.left(33) + QByteArray("\x7F\xFF\xFF\xF0tEXtabc", 11);
}

long peakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Turns a basket photo into a pipe once the run has begun.
struct PipeOnStart : BatchObserver {
    QString path;
    void setProgressBarVisible(bool visible) override {
        if (visible && QFile::remove(path))
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
    }
};

TEST_F(HostileBatchTest, AHeaderBombAndPipesAreRefusedAtOnceAndTheRunGoesOn) {
    const QString bomb = photos + QStringLiteral("/bomb.png");
    fixtures::writeAll(bomb, pngClaimingTwoGigabytes(dir.path()));
    const QString fifo = photos + QStringLiteral("/fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PipeOnStart observer;
    observer.path = photo(QStringLiteral("later-a-pipe.jpg"), 6);
    addRow(QStringLiteral("bomb-out"), bomb);
    addRow(QStringLiteral("fifo-out"), fifo);
    addRow(QStringLiteral("later-out"), observer.path);
    addRow(QStringLiteral("saved"), photo(QStringLiteral("good.jpg"), 7));
    fixtures::ReportRecorder reports;
    const long peakBefore = peakResidentKilobytes();
    const RefusalClock clock;
    const BatchSummary summary = run(&observer);
    clock.check();
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 200 * 1024);
    EXPECT_EQ(summary.saved, 1);
    ASSERT_EQ(summary.items.size(), 4u);
    for (int row : {0, 1, 2})
        EXPECT_EQ(summary.items[row].outcome, Outcome::Failed) << row;
    EXPECT_TRUE(summary.items[0].reason.contains(QLatin1String("beyond the end of the file")))
        << summary.items[0].reason.toStdString();
    for (int row : {1, 2})
        EXPECT_TRUE(summary.items[row].reason.contains(QLatin1String("not a regular file")))
            << summary.items[row].reason.toStdString();
}

// Another program rewriting a source in place (same size, other content) while the batch reads it:
// read into memory or mapped, read ahead or by the box, the photo fails with the reason and is
// never saved as a mixture of two pictures; the next photo is saved.
TEST_F(HostileBatchTest, ASourceRewrittenInPlaceWhileItIsReadFailsWithItsReason) {
    // A comment after the JPEG's start marker: a byte of it changes the file, not its picture.
    const QString small = photo(QStringLiteral("small.jpg"), 8);
    const QByteArray jpeg = fixtures::readAll(small);
    fixtures::writeAll(small,
                       jpeg.left(2) + QByteArrayLiteral("\xFF\xFE\x00\x06note") + jpeg.mid(2));
    ASSERT_LT(QFileInfo(small).size(), mappedfile::kMapFromBytes);
    const QString large = photos + QStringLiteral("/large.bmp");
    ASSERT_TRUE(testsupport::makePhoto(1600, 1200, 9).save(large));
    ASSERT_GE(QFileInfo(large).size(), mappedfile::kMapFromBytes);
    struct Case {
        QString file;
        qint64 offset;
    };
    for (const Case& c : {Case{small, 6}, Case{large, QFileInfo(large).size() - 1}}) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_GE(
            runChangingThenStill(c.file, c.offset, testsupport::RewrittenWhileRead::Writer::Write)
                .all,
            1);
    }
}

// Another program rewriting a source through a shared writable mapping while the batch reads it
// leaves the file's times as they were: a photo read into memory (43 KB) or mapped (9.7 MB) fails
// all the same with the reason, and the next photo is saved.
TEST_F(HostileBatchTest, ASourceRewrittenThroughASharedMappingWithoutATraceIsNeverSaved) {
    const std::unique_ptr<QTemporaryDir> folder = testsupport::tmpfsFolder();
    if (!folder)
        GTEST_SKIP() << "no tmpfs at /dev/shm, where such a write never moves the times";
    for (const int side : {120, 1800}) {
        SCOPED_TRACE(side);
        const QString source = folder->filePath(QStringLiteral("source-%1.bmp").arg(side));
        ASSERT_TRUE(testsupport::makePhoto(side, side, 11).save(source));
        ASSERT_EQ(QFileInfo(source).size() >= mappedfile::kMapFromBytes, side == 1800);
        const Rewrites rewrites =
            runChangingThenStill(source, QFileInfo(source).size() - 1,
                                 testsupport::RewrittenWhileRead::Writer::SharedMapping);
        EXPECT_GE(rewrites.withoutATrace, 1);
        EXPECT_EQ(rewrites.withoutATrace, rewrites.all);
    }
}

// A watermark picture that cannot be read fails every photo that asks for it, with the reason: a
// WBMP of 18 bytes claiming 20000 x 20000 pixels was decoded into gigabytes for each photo, and the
// photos were "saved" without their mark.
TEST_F(HostileBatchTest, AWatermarkThatCannotBeReadFailsItsPhotos) {
    const QString mark = dir.filePath(QStringLiteral("mark.wbmp"));
    fixtures::writeAll(mark,
                       QByteArray("\x00\x00\x81\x9C\x20\x81\x9C\x20", 8) + QByteArray(10, '\0'));
    tasks = taskfixtures::taskList(
        {taskfixtures::row(QStringLiteral("9"), {QStringLiteral("False"), QStringLiteral("40"),
                                                 QStringLiteral("0"), mark})});
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    addRow(QStringLiteral("one-out"), photo(QStringLiteral("one.jpg"), 11));
    addRow(QStringLiteral("two-out"), photo(QStringLiteral("two.jpg"), 12));
    fixtures::ReportRecorder reports;
    const RefusalClock clock;
    const BatchSummary summary = run();
    clock.check();
    EXPECT_EQ(summary.saved, 0);
    ASSERT_EQ(summary.items.size(), 2u);
    for (const BatchItemResult& item : summary.items) {
        EXPECT_EQ(item.outcome, Outcome::Failed);
        EXPECT_TRUE(item.reason.contains(QLatin1String("its data ends early")))
            << item.reason.toStdString();
    }
    EXPECT_EQ(QDir(photos).entryList(QDir::Files).size(), 2);
}

// Every failed item says why in the user's words: the check that refused the file's claim, that it
// is no regular file or is empty, that its data is damaged, that the picture is too large for a
// JPEG file; never only that the file cannot be read.
TEST_F(HostileBatchTest, EveryFailedItemSaysWhy) {
    // A WBMP of ten bytes that claims 20000 x 20000 pixels.
    const QByteArray tinyWbmp("\x00\x00\x81\x9C\x20\x81\x9C\x20\x00\x00", 10);
    const QString jp2 = fixtures::writeJpeg2000(dir.filePath(QStringLiteral("whole.jp2")),
                                                fixtures::quadrants(64, 32), false);
    const QByteArray wholeJp2 = fixtures::readAll(jp2);
    QBuffer claim(const_cast<QByteArray*>(&tinyWbmp));
    ASSERT_TRUE(claim.open(QIODevice::ReadOnly));
    const QString refusedClaim = imageclaim::refusal(claim, claim.size(), u"wbmp").why;
    ASSERT_FALSE(refusedClaim.isEmpty());
    QImage wide(65535, 1, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    const auto bytes = [](const QByteArray& content) {
        return [content](const QString& path) {
            fixtures::writeAll(path, content);
            return true;
        };
    };
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        QString reason; // a part of the reason the item gives
    } cases[] = {
        {"tiny.wbmp", bytes(tinyWbmp), refusedClaim},
        {"pipe.wbmp",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; },
         QStringLiteral("not a regular file")},
        {"empty.png", bytes({}), QStringLiteral("empty")},
        {"cut.jp2", bytes(wholeJp2.left(wholeJp2.size() / 2)), QStringLiteral("damaged")},
        {"wide.bmp", [&](const QString& path) { return wide.save(path, "BMP"); },
         QStringLiteral("a JPEG file holds at most 65500 pixels a side")},
    };
    for (const auto& c : cases) {
        const QString path = photos + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(c.make(path)) << c.name;
        addRow(QLatin1String(c.name) + QStringLiteral("-out"), path);
    }
    fixtures::ReportRecorder reports;
    const BatchSummary summary = run();
    ASSERT_EQ(summary.items.size(), std::size(cases));
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(cases[row].name);
        const QString reason = summary.items[row].reason;
        EXPECT_EQ(summary.items[row].outcome, Outcome::Failed);
        EXPECT_TRUE(reason.contains(cases[row].reason)) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QLatin1String("the file cannot be read")) ||
                     reason.trimmed().endsWith(QLatin1Char(':')) ||
                     reason.contains(QLatin1String("encoder failed")))
            << reason.toStdString();
    }
    EXPECT_EQ(summary.items[0].reason, refusedClaim);
}

} // namespace
