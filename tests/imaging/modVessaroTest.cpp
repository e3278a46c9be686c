// The batch JPEG save, end to end on photos made here: naming modes, Overwrite, cancel, the EXIF
// template and camera metadata read back by exiv2, failures gathered into one summary, and the
// names a run may not reuse.
#include "modVessaro.h"

#include "BasketItem.h"
#include "BatchPipeline.h"
#include "ImageBox.h"
#include "JpegFixtures.h"
#include "ListRoles.h"
#include "TaskEngineFixtures.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modMetadata.h"
#include "modProcessTasks.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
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
    void setProgressBarVisible(bool visible) override { visibility.push_back(visible); }
    void setValue(int value) override { values.push_back(value); }
    void itemFinished(const BatchItemResult& item) override {
        items.push_back(item);
        if (cancelAfter == int(items.size()))
            modMain::gCancel = true;
    }
    bool confirmReplaceOriginals(int count) override {
        originalsAsked.push_back(count);
        return replaceOriginals;
    }
    int cancelAfter = -1;
    bool replaceOriginals = false;
    std::vector<int> originalsAsked;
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
        addBasketRow(basket, text, path, sourceColumn);
    }

    bool run(BatchSummary* summary = nullptr) {
        ImageBox box;
        return run(box, summary);
    }
    bool run(ImageBox& workingBox, BatchSummary* summary = nullptr) {
        return modVessaro::fncSaveSinglePage(basket, *tasks, workingBox, &observer, nullptr,
                                             summary);
    }

    // Names made of a prefix, the row's text and a suffix.
    static void nameWith(const QString& prefix, const QString& separator1,
                         const QString& separator2, const QString& suffix) {
        auto& s = modINI::gSetup.BatchSaveSettings;
        s.NamingMode = 1;
        s.PrefixToken = prefix;
        s.Separator1 = separator1;
        s.Separator2 = separator2;
        s.SuffixToken = suffix;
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
         {"p1.jpg", "p2.jpg", "p3.jpg"}},
        // An empty token leaves no separator beside the name, on either side.
        {1, "[No Prefix]", ".", "_", "[No Prefix]", "", "", {"p1.jpg", "p2.jpg", "p3.jpg"}},
        {1, "[EXIF Artist]", "_", "_", "[IPTC Caption]", "", "", {"p1.jpg", "p2.jpg", "p3.jpg"}},
        {1, "[EXIF Artist]", "-", "_", "x", "", "", {"p1_x.jpg", "p2_x.jpg", "p3_x.jpg"}},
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

// The metadata library writes a maker note only under the name of its maker: a template that
// changes Make fails the photo with that reason, and one that keeps Make keeps the maker note.
TEST_F(BatchSaveTest, AMakerNoteIsNeverLostToATemplatesMakeAndTheReasonSaysWhy) {
    basket.removeRows(0, basket.rowCount());
    const QString camera = sources + QStringLiteral("/camera.jpg");
    ASSERT_TRUE(QFile::copy(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")), camera));
    addRow(QStringLiteral("camera"), camera);
    const QString xiff = dir.filePath(QStringLiteral("maker.xiff"));
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.ImportEXIF = 1;
    s.EXIFTemplate = xiff;
    s.Overwrite = 1;
    const QString written = out + QStringLiteral("/camera.jpg");
    const struct {
        const char* make;
        bool saved;
    } cases[] = {{"Canon", true}, {"NIKON CORPORATION", false}, {"Acme", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        QFile::remove(written);
        QFile file(xiff);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\"Make\",\"") + c.make + "\"\r\n\"Artist\",\"Jane Roe\"\r\n");
        file.close();
        observer.items.clear();
        BatchSummary summary;
        run(&summary);
        ASSERT_EQ(observer.items.size(), 1u);
        const BatchItemResult& item = observer.items.front();
        if (c.saved) {
            EXPECT_EQ(item.outcome, Outcome::Saved) << item.reason.toStdString();
            EXPECT_EQ(exiv2Value(written, QStringLiteral("Exif.Image.Artist")), "Jane Roe");
            EXPECT_EQ(exiv2Value(written, QStringLiteral("Exif.Canon.ModelID")),
                      exiv2Value(camera, QStringLiteral("Exif.Canon.ModelID")));
            EXPECT_FALSE(exiv2Value(written, QStringLiteral("Exif.CanonCs.Macro")).isEmpty());
        } else {
            EXPECT_EQ(item.outcome, Outcome::Failed);
            EXPECT_TRUE(item.reason.contains(QStringLiteral("maker note")))
                << item.reason.toStdString();
            EXPECT_TRUE(item.reason.contains(QStringLiteral("another maker's name")))
                << item.reason.toStdString();
            EXPECT_TRUE(item.reason.contains(QLatin1String(c.make))) << item.reason.toStdString();
            EXPECT_FALSE(item.reason.contains(QStringLiteral("64 KB")))
                << item.reason.toStdString();
            EXPECT_FALSE(QFile::exists(written));
        }
    }
}

// What the photo stores goes out as stored, read back by a second reader: IPTC times without an
// offset get none, the JFIF density stays beside the EXIF one, and the colour profile goes only
// where it fits the pixels written (an RGB profile describes no grey JPEG).
TEST_F(BatchSaveTest, MetadataGoesOutAsStored) {
    const QString source = sources + QStringLiteral("/p1.jpg");
    {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(320, 240, 10)));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("XResolution"), QStringLiteral("350/1")));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("YResolution"), QStringLiteral("350/1")));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("ResolutionUnit"), QStringLiteral("2")));
        ASSERT_TRUE(box.SaveFile(source));
        const QByteArray stored = testsupport::storedAsOtherProgramsLeaveIt(
            readAll(source), QColorSpace(QColorSpace::SRgb).iccProfile());
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(stored), stored.size());
    }
    const QString first = out + QStringLiteral("/p1.jpg");
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.Overwrite = 1;
    const struct {
        int grayscale;
        const char* components;
        const char* profileSpace;
    } cases[] = {{0, "3", "RGB"}, {1, "1", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grayscale ? "grey" : "colour");
        s.Grayscale = c.grayscale;
        ASSERT_TRUE(run());
        const auto value = [&](const char* tag) {
            QProcess exiftool;
            exiftool.start(QStringLiteral("exiftool"),
                           {QStringLiteral("-s3"), QLatin1String("-") + QLatin1String(tag), first});
            exiftool.waitForFinished(30000);
            return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed().toStdString();
        };
        const std::pair<const char*, const char*> expected[] = {
            {"IPTC:TimeCreated", "15:44:44"},  {"IPTC:DigitalCreationTime", "15:44:44"},
            {"JFIF:ResolutionUnit", "inches"}, {"JFIF:XResolution", "350"},
            {"JFIF:YResolution", "350"},       {"IFD0:XResolution", "350"},
            {"ColorComponents", c.components}, {"ICC_Profile:ColorSpaceData", c.profileSpace}};
        for (const auto& [tag, want] : expected)
            EXPECT_EQ(value(tag), want) << tag;
    }
}

// IPTC times of a TIFF, a PSD or the IPTC template go out as stored too, with their offset from
// UTC or without one; the program's IPTC export writes a template's times as it read them.
TEST_F(BatchSaveTest, IptcTimesOfEverySourceAndOfTheTemplateGoOutAsStored) {
    const auto exiftool = [](const QString& file, const char* tag) {
        return testsupport::runProgram(QStringLiteral("exiftool"),
                                       {QStringLiteral("-s3"), QLatin1String("-") + tag, file})
            .toStdString();
    };
    const QString ffo = dir.filePath(QStringLiteral("times.ffo"));
    {
        QFile file(ffo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::iptcTimesRecord());
    }
    {
        ImageBox exporter;
        ASSERT_TRUE(exporter.IptcLoadFile(ffo));
        const QString exported = dir.filePath(QStringLiteral("exported.ffo"));
        ASSERT_TRUE(exporter.IptcSaveFile(exported));
        EXPECT_EQ(readAll(exported), testsupport::iptcTimesRecord());
    }
    const struct {
        const char* source;
        bool fromTemplate;
    } cases[] = {{"p1.tif", false}, {"p1.psd", false}, {"p1.png", false}, {"p1.jpg", true}};
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.Overwrite = 1;
    s.IPTCTemplate = ffo;
    const QString first = out + QStringLiteral("/p1.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = sources + QLatin1Char('/') + QLatin1String(c.source);
        if (!c.fromTemplate) {
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(320, 240, 10)));
            ASSERT_TRUE(box.SaveFile(source));
            ASSERT_TRUE(testsupport::storeIptcRecord(source, testsupport::iptcTimesRecord()));
        }
        basket.removeRows(0, basket.rowCount());
        addRow(QStringLiteral("p1"), source);
        s.ImportIPTC = c.fromTemplate ? 1 : 0;
        ASSERT_TRUE(run());
        EXPECT_EQ(exiftool(first, "IPTC:TimeCreated"), "15:44:44");
        EXPECT_EQ(exiftool(first, "IPTC:DigitalCreationTime"), "15:44:44+02:00");
    }
}

// A photo with no EXIF gets one from the batch (it names the program); the resolution that EXIF
// must carry is the one the photo's JFIF header states, not a 72 dpi it never had.
TEST_F(BatchSaveTest, ANewExifStatesTheResolutionOfTheJfifHeader) {
    const QString source = sources + QStringLiteral("/p1.jpg");
    const QString first = out + QStringLiteral("/p1.jpg");
    modINI::gSetup.BatchSaveSettings.Overwrite = 1;
    const auto exiftool = [](const QString& file, const char* tag) {
        QProcess reader;
        reader.start(QStringLiteral("exiftool"),
                     {QStringLiteral("-s3"), QLatin1String("-") + QLatin1String(tag), file});
        reader.waitForFinished(30000);
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed().toStdString();
    };
    const struct {
        int units, x, y;
        const char *resolution, *unit;
    } cases[] = {{1, 300, 300, "300", "inches"},
                 {2, 118, 118, "118", "cm"},
                 {1, 300, 150, "300", "inches"},
                 {0, 1, 1, "72", "inches"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(testsupport::makePhoto(320, 240, 4).save(&buffer, "JPEG", 90));
        {
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(testsupport::withJfifDensity(plain, c.units, c.x, c.y));
        }
        ASSERT_EQ(exiftool(source, "IFD0:XResolution"), "") << "the source has no EXIF";
        ASSERT_TRUE(run());
        EXPECT_EQ(exiftool(first, "IFD0:Software"), modMetadata::gSoftwareName.toStdString());
        EXPECT_EQ(exiftool(first, "IFD0:XResolution"), c.resolution);
        EXPECT_EQ(exiftool(first, "IFD0:ResolutionUnit"), c.unit);
        if (c.units != 0) {
            EXPECT_EQ(exiftool(first, "IFD0:YResolution"), std::to_string(c.y));
        }
    }
}

// A ticked template whose file is gone is passed over, and the summary says so once for the run.
TEST_F(BatchSaveTest, ATickedTemplateThatIsGoneIsNamedOnceInTheSummary) {
    const QString xiff = dir.filePath(QStringLiteral("moved.xiff"));
    const QString ffo = dir.filePath(QStringLiteral("moved.ffo"));
    const struct {
        const char* what;
        int importExif, importIptc;
        QString expected; // the summary's line; empty for none
    } cases[] = {
        {"EXIF", 1, 0, "The EXIF template " + xiff + " was not found and was not applied."},
        {"IPTC", 0, 1, "The IPTC template " + ffo + " was not found and was not applied."},
        {"neither ticked", 0, 0, {}},
    };
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.Overwrite = 1;
    s.EXIFTemplate = xiff;
    s.IPTCTemplate = ffo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.ImportEXIF = c.importExif;
        s.ImportIPTC = c.importIptc;
        BatchSummary summary;
        EXPECT_TRUE(run(&summary));
        EXPECT_EQ(summary.saved, 3);
        const QString text = summary.text();
        EXPECT_EQ(text.count(QStringLiteral("template")), c.expected.isEmpty() ? 0 : 1)
            << text.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(text.contains(QLatin1Char('\n') + c.expected)) << text.toStdString();
        }
    }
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

// The summary leads with what went wrong: the photos that failed, then those skipped, then the
// notes (on the run, then on photos saved with a mark cut or under another name), so that a box
// that shows only its first lines shows the failures.
TEST(BatchSummaryText, FailuresThenSkipsThenNotes) {
    using Outcome = BatchItemResult::Outcome;
    BatchSummary summary;
    summary.saved = 2;
    summary.skipped = 1;
    summary.failed = 2;
    summary.notes << QStringLiteral("The EXIF template t.xiff was not found.");
    summary.items = {
        {1, "/in/a.jpg", "/out/a.jpg", Outcome::Saved, "the text \"MARK\" is cut", 0},
        {2, "/in/b.jpg", "", Outcome::Failed, "not a picture", 0},
        {3, "/in/c.jpg", "/out/c.jpg", Outcome::Skipped, "it exists", 0},
        {4, "/in/d.jpg", "/out/d.jpg", Outcome::Saved, "", 0},
        {5, "/in/e.jpg", "", Outcome::Failed, "it is no longer there", 0},
    };
    EXPECT_EQ(
        summary.text().split(QLatin1Char('\n')),
        (QStringList{"Saved 2, skipped 1, failed 2.", "Saved into /out",
                     "Failed /in/b.jpg: not a picture", "Failed /in/e.jpg: it is no longer there",
                     "Skipped /in/c.jpg: it exists", "The EXIF template t.xiff was not found.",
                     "Saved /in/a.jpg as /out/a.jpg: the text \"MARK\" is cut"}));
}

TEST_F(BatchSaveTest, AFailingImageIsNamedInOneSummaryAndTheOthersAreSaved) {
    ReportRecorder recorder;
    QFile broken(sources + QStringLiteral("/p2.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture at all");
    broken.close();
    addRow(QStringLiteral("gone"), sources + QStringLiteral("/gone.jpg"));
    BatchSummary summary;
    ImageBox workingBox;
    EXPECT_FALSE(run(workingBox, &summary));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("p1.jpg"), QStringLiteral("p3.jpg")}));
    EXPECT_EQ(summary.failed, 2);
    // The working box ends with the last photo saved, not with the failures after it.
    EXPECT_EQ(QSize(workingBox.ImageWidth(), workingBox.ImageHeight()), QSize(320, 240));
    EXPECT_EQ(workingBox.Tag, QStringLiteral("320x240"));
    // The summary is the caller's to show; a damaged photo is no program fault to report.
    EXPECT_TRUE(recorder.reports.empty());
    const QString text = summary.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Saved 2, skipped 0, failed 2.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Saved into ") + out)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("p2.jpg")));
    EXPECT_TRUE(text.contains(QStringLiteral("gone.jpg")));
}

// A photo that costs far more than the others, late in the basket, starts first and leads; the
// batch still tells and commits its photos in basket order, each under its own row's name with
// its own pixels, and the summary keeps that order.
TEST_F(BatchSaveTest, TheCostliestPhotoStartsFirstAndTheBatchKeepsItsOrderAndNames) {
    const batchpipeline::Limits saved = batchpipeline::gLimits();
    batchpipeline::gLimits().photos = 4; // a quarter of them stays idle for the leading photo
    const auto add = [&](const QString& name, QSize size, unsigned seed) {
        const QString path = sources + QLatin1Char('/') + name + QStringLiteral(".jpg");
        makeJpeg(path, size.width(), size.height(), seed);
        addRow(name, path);
    };
    add(QStringLiteral("big"), {1600, 1200}, 20);
    add(QStringLiteral("p5"), {400, 300}, 21);
    addRow(QStringLiteral("gone"), sources + QStringLiteral("/gone.jpg"));
    add(QStringLiteral("p7"), {240, 320}, 22);
    BatchSummary summary;
    EXPECT_FALSE(run(&summary));
    batchpipeline::gLimits() = saved;

    const std::vector<QSize> sizes{{320, 240}, {320, 240}, {320, 240}, {1600, 1200},
                                   {400, 300}, {},         {240, 320}};
    ASSERT_EQ(summary.items.size(), qsizetype(sizes.size()));
    ASSERT_EQ(observer.items.size(), sizes.size());
    EXPECT_EQ(summary.saved, 6);
    EXPECT_EQ(summary.failed, 1);
    for (int i = 0; i < int(sizes.size()); ++i) {
        SCOPED_TRACE(i);
        const BatchItemResult& item = summary.items[i];
        EXPECT_EQ(item.row, i + 1);
        EXPECT_EQ(observer.items[std::size_t(i)].row, i + 1);
        const QString name = basket.item(i)->text();
        EXPECT_EQ(item.source, basket.item(i)->data(kTagRole).toString());
        if (sizes[std::size_t(i)].isEmpty()) {
            EXPECT_EQ(item.outcome, Outcome::Failed);
            continue;
        }
        EXPECT_EQ(item.outcome, Outcome::Saved);
        EXPECT_EQ(QFileInfo(item.output).fileName(), name + QStringLiteral(".jpg"));
        EXPECT_EQ(imageSize(item.output), sizes[std::size_t(i)]);
    }
}

TEST_F(BatchSaveTest, ATextThatFallsOutsideAPhotoIsNamedInTheSummaryAndThePhotoIsSaved) {
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    makeJpeg(sources + QStringLiteral("/pano.jpg"), 400, 100, 20);
    basket.removeRows(1, basket.rowCount() - 1);
    addRow(QStringLiteral("pano"), sources + QStringLiteral("/pano.jpg"));
    // A point in pixels that lies inside the 320 x 240 photo and below the 400 x 100 panorama.
    tasks =
        taskList({row("10", {"True", "False", "True", "0", "0", "DejaVu Sans", "12", "False",
                             "False", "False", "0", "0", "0", "9", "Taken by Ann", "20", "200"})});
    BatchSummary summary;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(summary.saved, 2);
    ASSERT_EQ(summary.items.size(), 2u);
    EXPECT_EQ(summary.items[0].reason, QString());
    EXPECT_EQ(summary.items[1].reason,
              QStringLiteral("the text \"Taken by Ann\" of task 1 falls outside the photo (beyond "
                             "its bottom edge) and does not show"));
    EXPECT_TRUE(summary.text().contains(QStringLiteral("pano.jpg as ") + out +
                                        QStringLiteral("/pano.jpg: the text \"Taken by Ann\"")))
        << summary.text().toStdString();
}

TEST_F(BatchSaveTest, AnImageWhoseTasksFailIsNotSaved) {
    ReportRecorder recorder;
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    tasks = taskList({row("3", {"True", "100000", "100000"})});
    BatchSummary summary;
    ImageBox workingBox;
    EXPECT_FALSE(run(workingBox, &summary));
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(summary.failed, 3);
    EXPECT_EQ(workingBox.ImageWidth(), 0) << "nothing saved, nothing in the working box";
    EXPECT_TRUE(recorder.reports.empty());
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
    observer.replaceOriginals = true;
    EXPECT_TRUE(run());
    EXPECT_EQ(observer.originalsAsked, std::vector<int>{1}) << "a.jpg only";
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
    nameWith(QStringLiteral("../../evil"), QStringLiteral("/"), QStringLiteral("_"),
             QStringLiteral("[EXIF Make]"));
    EXPECT_TRUE(run());
    EXPECT_EQ(written(),
              (QStringList{QStringLiteral("evilp1_Canon.jpg"), QStringLiteral("evilp2_Canon.jpg"),
                           QStringLiteral("evilp3_Canon.jpg")}));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("evil*")}).isEmpty());
}

// Camera and caption texts of every hostile kind, through the naming tokens of a real run: each
// photo is written inside the chosen folder, named by what can stand in a file name, and a long
// caption is shortened to the longest name the file system takes rather than failing the photo.
TEST_F(BatchSaveTest, HostileMetadataNamesStayInTheFolderAndFitTheFileSystem) {
    const QString longCaption = QStringLiteral("Sunset over the bay, ") + QString(300, u'\u00e9');
    struct Case {
        QString model, caption, expected;
    };
    const Case cases[] = {
        {"../../x", "a/b\\c", "x_p1_abc"},
        {"<script>'\"", "%1 %2 $HOME `id`", "<script>'\"_p1_%1 %2 $HOME `id`"},
        {"-rf", QStringLiteral("ab\u202Egpj.exe"), "-rf_p1_abgpj.exe"},
        {"E\x01\x1F", QStringLiteral("line\nbreak\ttab"), "E_p1_linebreaktab"},
        {"", longCaption, {}},
    };
    nameWith(QStringLiteral("[EXIF Model]"), QStringLiteral("_"), QStringLiteral("_"),
             QStringLiteral("[IPTC Caption]"));
    for (const Case& c : cases) {
        for (const QString& f : written())
            QFile::remove(out + QLatin1Char('/') + f);
        basket.removeRows(0, basket.rowCount());
        const QString source = sources + QStringLiteral("/hostile.jpg");
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(64, 48, 3)));
        if (!c.model.isEmpty()) {
            ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Model"), c.model));
        }
        box.setIptcCaption(c.caption);
        ASSERT_TRUE(box.SaveFile(source));
        addRow(QStringLiteral("p1"), source);
        BatchSummary summary;
        EXPECT_TRUE(run(&summary)) << summary.text().toStdString();
        const QStringList files = written();
        ASSERT_EQ(files.size(), 1) << c.caption.toStdString() << summary.text().toStdString();
        const QString name = files.first();
        EXPECT_LE(name.toUtf8().size(), 255);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(name, c.expected + QStringLiteral(".jpg"));
        } else {
            EXPECT_TRUE(name.startsWith(QStringLiteral("p1_Sunset over the bay, \u00e9")))
                << name.toStdString();
        }
        EXPECT_EQ(imageSize(out + QLatin1Char('/') + name), QSize(64, 48));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());

    // Overwrite replaces the long-named photo of the last case whole, through a temporary file
    // beside it: the name leaves room for that file's name too.
    modINI::gSetup.BatchSaveSettings.Overwrite = 1;
    BatchSummary summary;
    EXPECT_TRUE(run(&summary)) << summary.text().toStdString();
    EXPECT_EQ(written().size(), 1);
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

// "Retain Ratio" makes the resize's sizes a box that every photo is fitted inside at its own
// shape, on the reduced decode's road (JPEGs) and the general one (PNG) alike; a list written
// before the flag was recorded keeps its exact size.
TEST_F(BatchSaveTest, RetainRatioFitsEachPhotoInsideTheBoxAtItsOwnShape) {
    basket.removeRows(0, basket.rowCount());
    const auto add = [&](const QString& name, const QByteArray& bytes) {
        QFile file(sources + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        addRow(QFileInfo(name).completeBaseName(), file.fileName());
    };
    add(QStringLiteral("wide.jpg"),
        testsupport::orientedJpeg(testsupport::makePhoto(320, 180, 1), 1));
    add(QStringLiteral("tall.jpg"),
        testsupport::orientedJpeg(testsupport::makePhoto(180, 320, 2), 1));
    add(QStringLiteral("tagged.jpg"),
        testsupport::orientedJpeg(testsupport::makePhoto(180, 320, 3), 6)); // stored 320 x 180
    add(QStringLiteral("three-two.jpg"),
        testsupport::orientedJpeg(testsupport::makePhoto(300, 200, 4), 1));
    ASSERT_TRUE(testsupport::makePhoto(200, 300, 5).save(sources + QStringLiteral("/still.png")));
    addRow(QStringLiteral("still"), sources + QStringLiteral("/still.png"));
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    modINI::gSetup.BatchSaveSettings.Overwrite = 1;
    const QStringList names{"wide", "tall", "tagged", "three-two", "still"};
    const struct {
        const char* list;
        TaskRecord resize;
        std::vector<QSize> sizes; // in the order of `names`
    } cases[] = {
        {"shrink, ratio kept",
         row("3", {"True", "160", "90", "1"}),
         {{160, 90}, {51, 90}, {51, 90}, {135, 90}, {60, 90}}},
        {"enlarge, ratio kept",
         row("3", {"True", "640", "360", "1"}),
         {{640, 360}, {203, 360}, {203, 360}, {540, 360}, {240, 360}}},
        {"written before the flag",
         row("3", {"True", "160", "90"}),
         {{160, 90}, {160, 90}, {160, 90}, {160, 90}, {160, 90}}},
        {"ratio not kept",
         row("3", {"True", "160", "90", "0"}),
         {{160, 90}, {160, 90}, {160, 90}, {160, 90}, {160, 90}}},
    };
    for (const auto& c : cases) {
        tasks = taskList({c.resize});
        BatchSummary summary;
        ASSERT_TRUE(run(&summary)) << c.list << ": " << summary.text().toStdString();
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(imageSize(out + QLatin1Char('/') + names[i] + QStringLiteral(".jpg")),
                      c.sizes[std::size_t(i)])
                << c.list << ", " << names[i].toStdString();
    }
}

TEST(PhotoCostTest, AResizeThatKeepsTheRatioWeighsTheUprightPhotosOwnReducedDecode) {
    // Stored 2000 x 1500 and turned by its tag: the upright 1500 x 2000 photo fits the box at
    // 675 x 900, which the half-scale decode (750 x 1000) covers.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testsupport::orientedJpeg(testsupport::makePhoto(1500, 2000, 7), 6));
    file.close();
    QStandardItemModel list;
    subAppendTaskRecord(list, row("3", {"True", "1600", "900", "1"}));
    EXPECT_EQ(modVessaro::fncEstimatedPhotoCost(path, fncFirstRowFold(list), false),
              qint64(750) * 1000 * 4);
}

// A list that starts with a rotation by quarter turns has the decode lay the rows out turned; the
// photos must come out as the row itself turns them, for every way a camera tags its photos, and
// unturned when the list does not run.
TEST_F(BatchSaveTest, ARotationFoldedIntoTheDecodeGivesTheTasksOwnPixels) {
    basket.removeRows(0, basket.rowCount());
    const QImage upright = testsupport::quarteredPicture(QSize(45, 37));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString name = QStringLiteral("o%1").arg(orientation);
        QFile file(sources + QLatin1Char('/') + name + QStringLiteral(".jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::orientedJpeg(upright, orientation));
        file.close();
        addRow(name, file.fileName());
    }
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    modINI::gSetup.BatchSaveSettings.Overwrite = 1;
    const TaskRecord unchanged = row("5", {"50", "1", "1", "1"}); // contrast 50 changes nothing
    const TaskRecord grow = row("12", {"255", "1", "2", "3", "4"});
    const auto outputs = [&] {
        std::vector<QImage> pictures;
        for (int orientation = 1; orientation <= 8; ++orientation)
            pictures.push_back(QImage(out + QStringLiteral("/o%1.jpg").arg(orientation)));
        return pictures;
    };
    for (const char* degrees : {"90", "180", "270", "-90", "450"}) {
        const TaskRecord rotate = row("2", {"True", degrees, "16777215"});
        tasks = taskList({unchanged, rotate, grow}); // the rotation runs as a row of its own
        ASSERT_TRUE(run());
        const std::vector<QImage> byTheRow = outputs();
        tasks = taskList({rotate, grow}); // the rotation is the decode's
        ASSERT_TRUE(run());
        const std::vector<QImage> byTheDecode = outputs();
        for (std::size_t i = 0; i < byTheRow.size(); ++i) {
            ASSERT_FALSE(byTheRow[i].isNull());
            EXPECT_EQ(byTheDecode[i], byTheRow[i]) << degrees << " degrees, orientation " << i + 1;
        }
    }
    const QString wrong = testsupport::quartersWrong(QImage(out + QStringLiteral("/o6.jpg"))
                                                         .transformed(QTransform().rotate(90))
                                                         .copy(4, 1, 45, 37));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString(); // turned back, the photo stands upright
    // Without the task list the photos are saved upright and unturned.
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 0;
    tasks = taskList({row("2", {"True", "90", "16777215"})});
    ASSERT_TRUE(run());
    for (int orientation = 1; orientation <= 8; ++orientation)
        EXPECT_TRUE(
            testsupport::quartersWrong(QImage(out + QStringLiteral("/o%1.jpg").arg(orientation)))
                .isEmpty())
            << orientation;
}

// Writing beside the sources under their own names replaces the originals: asked once, with how
// many; No writes nothing at all, Yes replaces them.
TEST_F(BatchSaveTest, ReplacingTheOriginalsIsAskedOnceAndNoWritesNothing) {
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.UseDestinationFolder = 0;
    s.Overwrite = 1;
    QList<QByteArray> before;
    for (int i = 1; i <= 3; ++i)
        before << readAll(sources + QStringLiteral("/p%1.jpg").arg(i));
    const QStringList sourceFiles = QDir(sources).entryList(QDir::Files);

    BatchSummary summary;
    EXPECT_TRUE(run(&summary)) << "a No is no failure";
    EXPECT_EQ(observer.originalsAsked, std::vector<int>{3});
    EXPECT_EQ(summary.saved + summary.skipped + summary.failed, 0);
    EXPECT_TRUE(summary.text().contains(QStringLiteral("Nothing was saved")));
    EXPECT_TRUE(observer.visibility.empty()) << "the progress never started";
    EXPECT_EQ(QDir(sources).entryList(QDir::Files), sourceFiles);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(readAll(sources + QStringLiteral("/p%1.jpg").arg(i)), before[i - 1]) << i;

    // Overwrite off: nothing would be replaced, so nothing is asked.
    s.Overwrite = 0;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(observer.originalsAsked.size(), 1u);
    EXPECT_EQ(summary.skipped, 3);

    s.Overwrite = 1;
    observer.replaceOriginals = true;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(observer.originalsAsked, (std::vector<int>{3, 3}));
    EXPECT_EQ(summary.saved, 3);
    EXPECT_NE(readAll(sources + QStringLiteral("/p1.jpg")), before[0]);
    EXPECT_EQ(imageSize(sources + QStringLiteral("/p1.jpg")), QSize(320, 240));
}

// A name the batch could not foresee (it depends on the photo) that lands on an original is not
// written unasked: the question comes at that photo, and No skips it.
TEST_F(BatchSaveTest, AnUnforeseenNameOnAnOriginalIsSkipped) {
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.UseDestinationFolder = 0;
    s.Overwrite = 1;
    s.NamingMode = 1;
    s.PrefixToken = QStringLiteral("x");
    s.Separator1 = QStringLiteral("[No Separator]");
    s.Separator2 = QStringLiteral("[No Separator]");
    s.SuffixToken = QStringLiteral("[EXIF Make]"); // "Canon"
    const QString original = sources + QStringLiteral("/xp2Canon.jpg");
    ASSERT_TRUE(QFile::copy(sources + QStringLiteral("/p1.jpg"), original));
    const QByteArray before = readAll(original);
    basket.removeRows(0, basket.rowCount());
    addRow(QStringLiteral("first"), original);
    addRow(QStringLiteral("p2"), sources + QStringLiteral("/p2.jpg")); // becomes xp2Canon.jpg
    BatchSummary summary;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(observer.originalsAsked, std::vector<int>{1});
    EXPECT_EQ(summary.saved, 1);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/xfirstCanon.jpg")));
    EXPECT_EQ(readAll(original), before);
    EXPECT_TRUE(summary.text().contains(QStringLiteral("original")))
        << summary.text().toStdString();
}

TEST_F(BatchSaveTest, ANameThatWouldBeHiddenIsRefusedWithAReason) {
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.NamingMode = 1;
    s.PrefixToken = QStringLiteral("[No Prefix]");
    s.Separator1 = QStringLiteral("_");
    s.Separator2 = QStringLiteral(".");
    s.SuffixToken = QStringLiteral("x");
    basket.removeRows(0, basket.rowCount());
    addRow(QStringLiteral("..."), sources + QStringLiteral("/p1.jpg")); // a row titled only dots
    addRow(QStringLiteral("p2"), sources + QStringLiteral("/p2.jpg"));
    BatchSummary summary;
    EXPECT_FALSE(run(&summary));
    EXPECT_EQ(written(), QStringList{QStringLiteral("p2.x.jpg")});
    EXPECT_EQ(summary.failed, 1);
    EXPECT_TRUE(summary.text().contains(QStringLiteral("\".x.jpg\" would be hidden")))
        << summary.text().toStdString();
}

// A destination folder that is not there yet is made; one that cannot be made stops the batch
// before it starts, with a plain reason.
TEST_F(BatchSaveTest, AMissingDestinationIsMadeOrRefusedBeforeTheStart) {
    auto& s = modINI::gSetup.BatchSaveSettings;
    s.DestinationFolder = out + QStringLiteral("/2024/Trip/");
    BatchSummary summary;
    EXPECT_TRUE(run(&summary));
    EXPECT_EQ(QDir(out + QStringLiteral("/2024/Trip")).entryList(QDir::Files).size(), 3);

    QFile blocker(out + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString cases[] = {out + QStringLiteral("/file"), out + QStringLiteral("/file/below"),
                             QStringLiteral("  ")};
    for (const QString& folder : cases) {
        s.DestinationFolder = folder;
        observer.visibility.clear();
        EXPECT_FALSE(run(&summary)) << folder.toStdString();
        EXPECT_FALSE(summary.notStarted.isEmpty());
        EXPECT_TRUE(summary.text().contains(QStringLiteral("Nothing was saved")));
        EXPECT_TRUE(observer.visibility.empty());
    }
}

// The batch makes the fonts and the frame artwork ready only for the task lists and sources that
// use them; the workers that draw with them draw what the task engine draws on its own.
TEST(WorkerNeedsTest, FontsAndArtworkAreAskedForByTheirTasksAndSources) {
    const QString jpeg = QStringLiteral("/photos/a.JPG");
    const struct {
        std::vector<TaskRecord> tasks;
        QString path;
        bool fonts, frameArtwork;
    } cases[] = {
        {{row("3", {"False", "50"}), row("7", {"2"})}, jpeg, false, false},
        {{row("3", {"False", "50"}), row("10")}, jpeg, true, false},
        {{row("9")}, jpeg, true, false}, // the watermark's picture may be a drawing with text
        {{row(" 13 "), row("1")}, jpeg, false, true},
        {{row("14")}, jpeg, false, true},
        {{row("15"), row("10")}, jpeg, true, true},
        {{}, QStringLiteral("/photos/drawing.svg"), true, false},
    };
    for (const auto& c : cases) {
        const modVessaro::WorkerNeeds needs = modVessaro::fncWorkerNeeds(c.tasks, {jpeg, c.path});
        EXPECT_EQ(needs.fonts, c.fonts) << c.tasks.size() << " " << c.path.toStdString();
        EXPECT_EQ(needs.frameArtwork, c.frameArtwork) << c.tasks.size();
    }
}

// How many pictures a photo's row holds at once decides how many photos the batch works on side
// by side: a list that only turns (in the decode), labels and grows the canvas holds one.
TEST(PhotoCostTest, OnlyRowsThatMakeANewPictureBesideTheOldCountASecond) {
    const TaskRecord turn = row("2", {"True", "90", "0"});
    const TaskRecord label = row("10", {"True", "0"});
    const TaskRecord border = row("13", {"0", "1", "20"});
    const struct {
        const char* list;
        std::vector<TaskRecord> tasks;
        bool two;
    } cases[] = {
        {"nothing", {}, false},
        {"turn, label, border", {turn, label, border}, false},
        {"contrast, invert, canvas grown",
         {row("5", {"70"}), row("11"), row("12", {"0", "0", "0", "5", "5"})},
         false},
        {"turn not first", {label, turn}, true},
        {"turn by 30 degrees", {row("2", {"True", "30", "0"}), label}, true},
        {"resize, sharpen", {row("3", {"False", "50"}), row("7", {"2"})}, true},
        {"canvas cut on one side", {row("12", {"0", "-1", "0", "5", "5"})}, true},
        {"frame artwork", {row("13", {"0", "0", "2", "1"})}, true},
        {"watermark", {row("9")}, true},
    };
    for (const auto& c : cases) {
        QStandardItemModel list;
        for (const TaskRecord& record : c.tasks)
            subAppendTaskRecord(list, record);
        EXPECT_EQ(modVessaro::fncTaskListHoldsTwoPictures(c.tasks, fncFirstRowFold(list)), c.two)
            << c.list;
    }
}

TEST_F(BatchSaveTest, TextFrameAndMaskDrawOnTheWorkersAsOnTheirOwn) {
    basket.removeRows(0, basket.rowCount());
    std::vector<QString> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(sources + QStringLiteral("/q%1.png").arg(i));
        ASSERT_TRUE(testsupport::makePhoto(320, 240, 20 + i).save(photos.back()));
        addRow(QStringLiteral("q%1").arg(i), photos.back());
    }
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    tasks = taskList({row("10", {"True", "", "False", "0", "0", "DejaVu Sans", "24", "True",
                                 "False", "False", "16777215", "0", "0", "4", "Holiday"}),
                      row("13", {"0", "0", "2", "1"}), row("14", {"False", "0", "3"})});
    ASSERT_TRUE(run());
    for (const QString& photo : photos) {
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(photo));
        QString failure;
        ASSERT_TRUE(modProcessTasks::subProcessPages(nullptr, *tasks, box, nullptr, true, &failure))
            << failure.toStdString();
        box.JpegQuality = 85;
        box.ColorFormat = int(ColorFormatCode::TrueColor24);
        const QImage expected = QImage::fromData(box.EncodedFile(QStringLiteral("x.jpg")));
        const QImage saved(out + QLatin1Char('/') + QFileInfo(photo).completeBaseName() +
                           QStringLiteral(".jpg"));
        ASSERT_FALSE(saved.isNull()) << photo.toStdString();
        EXPECT_EQ(saved.size(), expected.size()) << photo.toStdString();
        EXPECT_TRUE(saved == expected) << photo.toStdString();
    }
}

TEST_F(BatchSaveTest, AnEmptyBasketReturnsAtOnce) {
    basket.removeRows(0, basket.rowCount());
    EXPECT_TRUE(run());
    EXPECT_TRUE(observer.visibility.empty());
}

} // namespace
