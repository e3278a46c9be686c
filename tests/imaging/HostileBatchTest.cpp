// The batch save meeting damaged sources, sources reached by two paths and a damaged IPTC
// template: no photo of the user's is destroyed, and nothing damaged is counted as saved.
#include "BasketItem.h"
#include "ImageBox.h"
#include "ImagingFixtures.h"
#include "ListRoles.h"
#include "ReportRecorder.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Outcome = BatchItemResult::Outcome;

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

TEST_F(HostileBatchTest, ADamagedIptcTemplateIsReportedOnce) {
    addRow(QStringLiteral("one"), photo(QStringLiteral("one.jpg"), 4));
    addRow(QStringLiteral("two"), photo(QStringLiteral("two.jpg"), 5));
    const QString iptc = dir.filePath(QStringLiteral("damaged.ipt"));
    fixtures::writeAll(iptc, QByteArray("not an IPTC record"));
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportIPTC = 1;
    s.IPTCTemplate = iptc;
    fixtures::ReportRecorder reports;
    const BatchSummary summary = run(&replaceOriginals);
    EXPECT_EQ(summary.saved, 2);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_TRUE(reports.reports[0].description.contains(iptc))
        << reports.reports[0].description.toStdString();
}

} // namespace
