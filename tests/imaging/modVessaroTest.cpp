// The batch JPEG save, end to end on photos made here: naming modes, Overwrite, cancel, the EXIF
// template and camera metadata read back by exiv2, failures gathered into one summary, and the
// names a run may not reuse.
#include "modVessaro.h"

#include "BasketItem.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace taskfixtures;
using Outcome = BatchItemResult::Outcome;

// A JPEG photo with camera metadata.
void makeJpeg(const QString& path, int w, int h, unsigned seed) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(w, h, seed)));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Canon")));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Model"), QStringLiteral("EOS 5")));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("ExposureTime"), QStringLiteral("1/250")));
    box.JpegQuality = 90;
    ASSERT_TRUE(box.SaveFile(path));
}

// One exiv2 value of a file, as the exiv2 program prints it.
QString exiv2Value(const QString& path, const QString& key) {
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"),
                {QStringLiteral("-q"), QStringLiteral("-K"), key, QStringLiteral("-Pv"), path});
    exiv2.waitForFinished(30000);
    return QString::fromUtf8(exiv2.readAllStandardOutput()).trimmed();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSize imageSize(const QString& path) {
    return QImage(path).size();
}

class Observer : public BatchObserver {
  public:
    void setVisible(bool visible) override { visibility.push_back(visible); }
    void setValue(int value) override { values.push_back(value); }
    void itemFinished(const BatchItemResult& item) override {
        items.push_back(item);
        if (cancelAfter == int(items.size()))
            modMain::gCancel = true;
    }
    int cancelAfter = -1;
    std::vector<bool> visibility;
    std::vector<int> values;
    std::vector<BatchItemResult> items;
};

class BatchSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sources = dir.filePath(QStringLiteral("photos"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(sources);
        QDir().mkpath(out);
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("p%1").arg(i + 1);
            makeJpeg(sources + QLatin1Char('/') + name + QStringLiteral(".jpg"), 320, 240, 10 + i);
            addRow(name, sources + QLatin1Char('/') + name + QStringLiteral(".jpg"));
        }
        auto& s = modINI::gSetup.BatchSaveSettings;
        s = {};
        s.JPEGQuality = 85;
        s.UseDestinationFolder = 1;
        s.DestinationFolder = out;
        s.NamingMode = 0;
        s.Overwrite = 0;
        tasks = taskList({});
    }

    void addRow(const QString& text, const QString& path, const QString& sourceColumn = {}) {
        QList<QStandardItem*> items;
        for (int c = 0; c < BasketItem::ColumnCount; ++c)
            items << new QStandardItem();
        items[0]->setText(text);
        items[0]->setData(path, kTagRole);
        items[BasketItem::Path]->setText(sourceColumn.isEmpty() ? path : sourceColumn);
        basket.appendRow(items);
    }

    bool run(BatchSummary* summary = nullptr) {
        ImageBox box;
        return modVessaro::fncSaveSinglePage(basket, *tasks, box, &observer, nullptr, summary);
    }

    QStringList written() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    QString sources, out;
    QStandardItemModel basket;
    std::unique_ptr<QStandardItemModel> tasks;
    Observer observer;
};

TEST_F(BatchSaveTest, EachNamingModeNamesEveryPhoto) {
    struct Case {
        qint16 mode;
        const char *prefix, *sep1, *sep2, *suffix, *generic, *counter;
        QStringList expected;
    };
    const Case cases[] = {
        {0, "", "", "", "", "", "", {"p1.jpg", "p2.jpg", "p3.jpg"}},
        {1,
         "[Resulting resolution]",
         "_",
         "[WhiteSpace]",
         "Holiday",
         "",
         "",
         {"320x240_p1 Holiday.jpg", "320x240_p2 Holiday.jpg", "320x240_p3 Holiday.jpg"}},
        {1,
         "[No Prefix]",
         "[No Separator]",
         "-",
         "[No Prefix]",
         "",
         "",
         {"p1-.jpg", "p2-.jpg", "p3-.jpg"}},
        {2,
         "",
         "",
         "",
         "",
         "Sample",
         "[Starting 1001]",
         {"Sample1001.jpg", "Sample1002.jpg", "Sample1003.jpg"}},
        {2, "", "", "", "", "Sample", "7", {"Sample7.jpg", "Sample8.jpg", "Sample9.jpg"}},
    };
    for (const Case& c : cases) {
        for (const QString& f : written())
            QFile::remove(out + QLatin1Char('/') + f);
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.NamingMode = c.mode;
        s.PrefixToken = QLatin1String(c.prefix);
        s.Separator1 = QLatin1String(c.sep1);
        s.Separator2 = QLatin1String(c.sep2);
        s.SuffixToken = QLatin1String(c.suffix);
        s.GenericName = QLatin1String(c.generic);
        s.CounterStart = QLatin1String(c.counter);
        EXPECT_TRUE(run());
        EXPECT_EQ(written(), c.expected) << "mode " << c.mode;
        for (const QString& f : written())
            EXPECT_EQ(imageSize(out + QLatin1Char('/') + f), QSize(320, 240)) << f.toStdString();
    }
    ASSERT_EQ(observer.visibility.size(), 2 * std::size(cases));
    EXPECT_FALSE(observer.visibility.back()) << "the progress bar is hidden at the end";
    EXPECT_EQ(observer.values.back(), 3);
}

TEST_F(BatchSaveTest, OverwriteOffSkipsAnExistingOutputAndLeavesIt) {
    QFile existing(out + QStringLiteral("/p2.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    BatchSummary summary;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(summary.saved, 2);
    EXPECT_EQ(summary.skipped, 1);
    QFile check(out + QStringLiteral("/p2.jpg"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep me"));
    EXPECT_EQ(observer.values, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(BatchSaveTest, CancelStopsBeforeTheNextImageAndKeepsWhatWasSaved) {
    observer.cancelAfter = 1;
    BatchSummary summary;
    EXPECT_TRUE(run(&summary));
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(written(), QStringList{QStringLiteral("p1.jpg")});
    EXPECT_FALSE(modMain::gCancel);
    EXPECT_EQ(observer.visibility, (std::vector<bool>{true, false}));
}

TEST_F(BatchSaveTest, TheTemplateAndSoftwareAreStampedAndCameraMetadataKept) {
    const QString xiff = dir.filePath(QStringLiteral("studio.xiff"));
    QFile file(xiff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"Artist\",\"Jane Roe\"\r\n\"Copyright\",\"Studio 9\"\r\n");
    file.close();
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportEXIF = 1;
    s.EXIFTemplate = QStringLiteral("  ") + xiff + QStringLiteral(" ");
    // Resize first, so the reduced decode and the metadata handed over with it are tested too.
    s.ProcessTasks = 1;
    tasks = taskList({row("3", {"False", "50"}), row("7", {"2"})});
    EXPECT_TRUE(run());
    ASSERT_EQ(written().size(), 3);
    const QString first = out + QStringLiteral("/p1.jpg");
    EXPECT_EQ(imageSize(first), QSize(160, 120));
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Software")), modMetadata::gSoftwareName);
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Artist")), QStringLiteral("Jane Roe"));
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Model")), QStringLiteral("EOS 5"));
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Photo.ExposureTime")),
              QStringLiteral("1/250"));

    // A template that is not there is passed over; "Software" is still set.
    s.EXIFTemplate = dir.filePath(QStringLiteral("missing.xiff"));
    s.Overwrite = 1;
    EXPECT_TRUE(run());
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Software")), modMetadata::gSoftwareName);
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Exif.Image.Artist")), QString());
}

TEST_F(BatchSaveTest, TheSaveOptionsAndTheIptcTemplateReachEveryFile) {
    const QString ffo = dir.filePath(QStringLiteral("press.ffo"));
    ImageBox iptc;
    taskfixtures::fill(iptc, 4, 4);
    iptc.setIptcHeadline(QStringLiteral("Harbour lights"));
    ASSERT_TRUE(iptc.IptcSaveFile(ffo));
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportIPTC = 1;
    s.IPTCTemplate = ffo;
    s.Progressive = 1;
    s.Grayscale = 1;
    EXPECT_TRUE(run());
    const QString first = out + QStringLiteral("/p1.jpg");
    EXPECT_EQ(exiv2Value(first, QStringLiteral("Iptc.Application2.Headline")),
              QStringLiteral("Harbour lights"));
    EXPECT_EQ(QImage(first).format(), QImage::Format_Grayscale8);
    EXPECT_TRUE(readAll(first).contains(QByteArray("\xFF\xC2", 2))) << "a progressive frame";

    // Quality is passed on: a lower quality gives a smaller file.
    s.Overwrite = 1;
    s.Progressive = 0;
    s.JPEGQuality = 20;
    EXPECT_TRUE(run());
    const qint64 low = QFileInfo(first).size();
    s.JPEGQuality = 95;
    EXPECT_TRUE(run());
    EXPECT_LT(low, QFileInfo(first).size());
}

TEST_F(BatchSaveTest, AFailingImageIsNamedInOneSummaryAndTheOthersAreSaved) {
    ReportRecorder recorder;
    QFile broken(sources + QStringLiteral("/p2.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture at all");
    broken.close();
    addRow(QStringLiteral("gone"), sources + QStringLiteral("/gone.jpg"));
    BatchSummary summary;
    EXPECT_FALSE(run(&summary));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("p1.jpg"), QStringLiteral("p3.jpg")}));
    EXPECT_EQ(summary.failed, 2);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].routine, QStringLiteral("fncSaveSinglePage"));
    EXPECT_TRUE(recorder.reports[0].description.contains(QStringLiteral("p2.jpg")));
    EXPECT_TRUE(recorder.reports[0].description.contains(QStringLiteral("gone.jpg")));
}

TEST_F(BatchSaveTest, AnImageWhoseTasksFailIsNotSaved) {
    ReportRecorder recorder;
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    tasks = taskList({row("3", {"True", "100000", "100000"})});
    BatchSummary summary;
    EXPECT_FALSE(run(&summary));
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(summary.failed, 3);
    EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(BatchSaveTest, NoOutputReplacesThisRunsFilesOrSourcesStillToCome) {
    // a.png and a.jpg side by side, written beside their sources with Overwrite on.
    basket.removeRows(0, basket.rowCount());
    ASSERT_TRUE(testsupport::makePhoto(40, 30, 3).save(sources + QStringLiteral("/a.png")));
    makeJpeg(sources + QStringLiteral("/a.jpg"), 50, 20, 4);
    addRow(QStringLiteral("a"), sources + QStringLiteral("/a.png"));
    addRow(QStringLiteral("a"), sources + QStringLiteral("/a.jpg"));
    addRow(QStringLiteral("a"), sources + QStringLiteral("/p1.jpg"));
    // p1.jpg stands twice: its file stays protected until its last row.
    addRow(QStringLiteral("p1"), sources + QStringLiteral("/p2.jpg"));
    addRow(QStringLiteral("q"), sources + QStringLiteral("/p1.jpg"));
    const QByteArray p1Before = readAll(sources + QStringLiteral("/p1.jpg"));
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.UseDestinationFolder = 0;
    s.Overwrite = 1;
    EXPECT_TRUE(run());
    EXPECT_EQ(imageSize(sources + QStringLiteral("/a_2.jpg")), QSize(40, 30)) << "from a.png";
    EXPECT_EQ(imageSize(sources + QStringLiteral("/a.jpg")), QSize(50, 20))
        << "a.jpg replaced by itself, whole";
    EXPECT_EQ(imageSize(sources + QStringLiteral("/a_3.jpg")), QSize(320, 240)) << "from p1.jpg";
    EXPECT_EQ(readAll(sources + QStringLiteral("/p1.jpg")), p1Before);
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/p1_2.jpg"))) << "from p2.jpg";
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/q.jpg")));
    EXPECT_EQ(exiv2Value(sources + QStringLiteral("/a.jpg"), QStringLiteral("Exif.Image.Make")),
              QStringLiteral("Canon"));
}

TEST_F(BatchSaveTest, APageRowIsWrittenBesideItsMultiPageSource) {
    QTemporaryDir pages;
    basket.removeRows(0, basket.rowCount());
    const QString page = pages.filePath(QStringLiteral("scan_page1.tif"));
    ImageBox maker;
    ASSERT_TRUE(maker.setBitmapHandle(testsupport::makePhoto(30, 20)));
    ASSERT_TRUE(maker.SaveFile(page));
    addRow(QStringLiteral("scan_page1"), page, sources + QStringLiteral("/scan.tif"));
    modINI::gSetup.BatchSaveSettings.UseDestinationFolder = 0;
    EXPECT_TRUE(run());
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/scan_page1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(pages.filePath(QStringLiteral("scan_page1.jpg"))));
}

TEST_F(BatchSaveTest, TypedAndMetadataTextStaysInsideTheChosenFolder) {
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.NamingMode = 1;
    s.PrefixToken = QStringLiteral("../../evil");
    s.Separator1 = QStringLiteral("/");
    s.SuffixToken = QStringLiteral("[EXIF Make]");
    s.Separator2 = QStringLiteral("_");
    EXPECT_TRUE(run());
    EXPECT_EQ(written(),
              (QStringList{QStringLiteral("evilp1_Canon.jpg"), QStringLiteral("evilp2_Canon.jpg"),
                           QStringLiteral("evilp3_Canon.jpg")}));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("evil*")}).isEmpty());
}

TEST_F(BatchSaveTest, AResizeFoldedIntoTheDecodeGivesTheSizeOfTheTaskItself) {
    // JPEGs are decoded at a reduced scale when the list starts with a shrinking resize; the
    // result must match what the row gives the whole image, whatever follows it.
    basket.removeRows(0, basket.rowCount());
    makeJpeg(sources + QStringLiteral("/odd.jpg"), 301, 203, 5);
    ASSERT_TRUE(testsupport::makePhoto(301, 203, 5).save(sources + QStringLiteral("/odd.png")));
    addRow(QStringLiteral("odd"), sources + QStringLiteral("/odd.jpg"));
    addRow(QStringLiteral("odd png"), sources + QStringLiteral("/odd.png"));
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    struct Case {
        TaskRecord first;
        QSize expected;
    };
    const Case cases[] = {
        {row("3", {"False", "50"}), {150, 102}}, // 150.5 and 101.5 round to even
        {row("3", {"False", "25"}), {75, 51}},
        {row("3", {"True", "100", "30"}), {100, 30}},
        {row("3", {"False", "150"}), {452, 304}}, // enlarging: decoded whole
        {row("7", {"3"}), {301, 203}},
    };
    for (const Case& c : cases) {
        tasks = taskList({c.first, row("12", {"0", "1", "1", "1", "1"})});
        modINI::gSetup.BatchSaveSettings.Overwrite = 1;
        EXPECT_TRUE(run());
        const QSize grown = c.expected + QSize(2, 2);
        EXPECT_EQ(imageSize(out + QStringLiteral("/odd.jpg")), grown) << c.first.p[1].toStdString();
        EXPECT_EQ(imageSize(out + QStringLiteral("/odd png.jpg")), grown);
        EXPECT_EQ(exiv2Value(out + QStringLiteral("/odd.jpg"), QStringLiteral("Exif.Image.Make")),
                  QStringLiteral("Canon"));
    }
    // Without the task list the reduced decode is never used.
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 0;
    tasks = taskList({row("3", {"False", "50"})});
    EXPECT_TRUE(run());
    EXPECT_EQ(imageSize(out + QStringLiteral("/odd.jpg")), QSize(301, 203));
}

TEST_F(BatchSaveTest, AnEmptyBasketReturnsAtOnce) {
    basket.removeRows(0, basket.rowCount());
    EXPECT_TRUE(run());
    EXPECT_TRUE(observer.visibility.empty());
}

} // namespace
