// The package builders with the real templates of the program's resources: packages of a basket
// whose second photo has vanished, read back with the runtimes' own reader; Cancel, write failures,
// nothing to include; the task list and the greeting's size limit; the dialogs' settings rules.
#include "../mainwindow/EventLoopGaps.h"
#include "BatchPipeline.h"
#include "Cancellation.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "PackageReader.h"
#include "PackageSettings.h"
#include "PackageTemplate.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modScreensaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <atomic>

using namespace modScreensaver;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray templateBytes(PluginTemplate which) {
    return package::fncTemplateProgram(fncTemplateName(which)).value_or(QByteArray());
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Sets the cancel request once a given row has been converted, as a click on Cancel while that
// row is worked on does.
class CancelAfterRow : public PackageObserver {
  public:
    explicit CancelAfterRow(int row) : mRow(row) {}
    void setValue(int value) override {
        if (value == mRow)
            modMain::gCancel = true;
    }
    void setStatus(const QString& text) override { statuses << text; }
    QStringList statuses;

  private:
    int mRow;
};

class PackageBuilders : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        // The builders' temporary files must not outlive the build, neither in the program's
        // Temp folder nor in the system's.
        previousTmp = qgetenv("TMPDIR");
        systemTemp = scratch.filePath(QStringLiteral("tmp"));
        QDir().mkpath(systemTemp);
        qputenv("TMPDIR", systemTemp.toUtf8());
        tempBefore = filesIn(modAppPaths::fncTempFolder());
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        modMain::gCancel = false;
    }
    void TearDown() override {
        EXPECT_EQ(filesIn(modAppPaths::fncTempFolder()), tempBefore);
        EXPECT_EQ(filesIn(systemTemp), QStringList());
        qputenv("TMPDIR", previousTmp);
        modGlobalErrorHandling::subSetErrorSink(previousSink);
        modMain::gCancel = false;
    }

    // A photo file of the basket; its row text is its file name.
    QString addPhoto(const QString& name, QSize size, unsigned seed) {
        const QString path = scratch.filePath(name);
        ImageBox photo;
        EXPECT_TRUE(
            photo.setBitmapHandle(testsupport::makePhoto(size.width(), size.height(), seed)));
        photo.JpegQuality = 90;
        EXPECT_TRUE(photo.SaveFile(path));
        auto* item = new QStandardItem(name);
        item->setData(path, kTagRole);
        basket.appendRow(item);
        return path;
    }
    PackageJob job(PackageObserver* observer = nullptr) {
        return {&basket, &tasks, &box, observer, nullptr};
    }
    // A basket package built from an extracted template, as the screensaver dialog builds it.
    BuildOutcome basketScreensaver(const QString& output, PackageObserver* observer = nullptr) {
        const QString templatePath = fncGetExtractPluginPath(QStringLiteral("SCREENSAVER"));
        EXPECT_FALSE(templatePath.isEmpty());
        BuildOutcome outcome = subGenerateScreenSaver(job(observer), templatePath, output, true);
        QFile::remove(templatePath);
        return outcome;
    }

    QTemporaryDir scratch;
    QString systemTemp;
    QByteArray previousTmp;
    QStringList tempBefore;
    QStandardItemModel basket;
    QStandardItemModel tasks;
    ImageBox box;
    shell::ScriptedDialogService dialogs;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

// Reads the package back as its runtime does and checks the layout: the template byte for byte,
// then each image right behind the pad of the piece before it, each a JPEG of the expected size.
void expectPackage(const QString& path, PluginTemplate kind, const QList<QByteArray>& names,
                   const QList<QSize>& sizes) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray program = templateBytes(kind);
    ASSERT_GT(program.size(), 10000);
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith(program + '\0'));
    package::PackageReader reader;
    ASSERT_EQ(reader.open(path, kind == PluginTemplate::SlideShow),
              package::PackageReader::Status::Ok)
        << reader.errorString().toStdString();
    ASSERT_EQ(reader.images().size(), names.size());
    qint64 offset = program.size() + 1;
    for (int i = 0; i < names.size(); ++i) {
        const package::PackageEntry& entry = reader.images().at(i);
        EXPECT_EQ(entry.Name, names.at(i));
        EXPECT_EQ(entry.Offset, offset);
        EXPECT_EQ(bytes.at(entry.Offset + entry.Length), '\0');
        const QByteArray jpeg = bytes.mid(entry.Offset, entry.Length);
        // Baseline and colour, whatever an earlier save left on the shared box.
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
        EXPECT_TRUE(jpeg.contains("\xFF\xC0"));
        EXPECT_FALSE(jpeg.contains("\xFF\xC2"));
        const QImage image = reader.loadImage(i);
        EXPECT_EQ(image.size(), sizes.at(i));
        EXPECT_FALSE(image.isGrayscale());
        offset = entry.Offset + entry.Length + 1;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

} // namespace

TEST_F(PackageBuilders, FourKindsFromABasketWhoseSecondPhotoVanished) {
    const QString first = addPhoto(QStringLiteral("p1.jpg"), {320, 240}, 1);
    const QString second = addPhoto(QStringLiteral("p2.png"), {200, 200}, 2);
    addPhoto(QStringLiteral("p3.jpg"), {240, 320}, 3);
    ASSERT_TRUE(QFile::remove(second));
    // Left on the shared box by an earlier save.
    box.JpegProgressive = true;
    box.ColorFormat = int(ColorFormatCode::Greys256);

    const QList<QSize> basketSizes{{320, 240}, {240, 320}};
    dialogs.answerMessage(shell::MsgAnswer::OK); // the row left out, once for each basket package
    dialogs.answerMessage(shell::MsgAnswer::OK);
    const QString slide = scratch.filePath(QStringLiteral("Holiday"));
    SlideShowOptions = {0x00336699, 7};
    dialogs.answerSave(slide);
    BuildOutcome outcome = MkSlideShow(job(), 75, 0);
    EXPECT_EQ(outcome.status, BuildStatus::Written);
    EXPECT_EQ(outcome.output, slide + QStringLiteral(".exe"));
    EXPECT_EQ(outcome.images, 2);
    expectPackage(outcome.output, PluginTemplate::SlideShow, {"p1.jpg", "p3.jpg"}, basketSizes);
    package::PackageReader reader;
    ASSERT_EQ(reader.open(outcome.output, true), package::PackageReader::Status::Ok);
    EXPECT_EQ(reader.readOptions(), (package::SlideShowOptions{0x00336699, 7}));
    // The row left out is named in one message at the end.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().at(0).contains(QStringLiteral("p2.png")));

    modINI::gSetup.ScreensaverSettings = {0, 60};
    // The package's name is shown as it stands, even one that looks like a place marker.
    const QString saver = scratch.filePath(QStringLiteral("50%2off.scr"));
    outcome = basketScreensaver(saver);
    EXPECT_EQ(outcome.status, BuildStatus::Written);
    expectPackage(saver, PluginTemplate::Screensaver, {"p1.jpg", "p3.jpg"}, basketSizes);
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_TRUE(dialogs.messageTexts().at(1).startsWith(saver + " was written with 2 of 3 images."))
        << dialogs.messageTexts().at(1).toStdString();

    for (const PluginTemplate kind : {PluginTemplate::Greeting, PluginTemplate::Screensaver}) {
        const QString output =
            scratch.filePath(kind == PluginTemplate::Greeting ? QStringLiteral("Hello.exe")
                                                              : QStringLiteral("One.scr"));
        const QString templatePath = fncGetExtractPluginPath(fncTemplateName(kind));
        outcome = subMakeSingleScreensaver(
            job(), templatePath, output, first, 80, 0, true,
            kind == PluginTemplate::Greeting ? std::optional<QSize>(kGreetingLimit) : std::nullopt);
        QFile::remove(templatePath);
        EXPECT_EQ(outcome.status, BuildStatus::Written);
        expectPackage(output, kind, {"Single"}, {{320, 240}});
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A build cancelled while a worker writes a photo's temporary JPEG: the worker's save stops part
// way, and its file in Temp goes with it (the fixture checks that Temp is left as it was).
TEST_F(PackageBuilders, ASaveStoppedPartWayLeavesNoTemporaryFile) {
    const QString photo = addPhoto(QStringLiteral("large.jpg"), QSize(6000, 4000), 5);
    const QString temp = modAppPaths::fncTempFolder();
    cancellation::Token token;
    bool stopped = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        const cancellation::Scope scope(&token);
        ImageBox own;
        PackageJob workerJob = job();
        workerJob.box = &own;
        try {
            (void)SaveTempJPEG(workerJob, photo, 1, 90, 0, nullptr);
        } catch (const cancellation::Cancelled&) {
            stopped = true;
        }
        done = true;
    });
    // Cancel is pressed once the file is there: while the photo is encoded into it.
    while (!token.requested() && !done) {
        for (const QString& name : filesIn(temp))
            if (!tempBefore.contains(name) && name.startsWith(QStringLiteral("temp0001-")))
                token.request();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(stopped) << "the encode ran to its end before the cancel";
}

TEST_F(PackageBuilders, CancelDuringRowTwoGivesACompletePackageOfRowsOneAndTwoAndSaysSo) {
    for (int i = 1; i <= 3; ++i)
        addPhoto(QStringLiteral("p%1.jpg").arg(i), {160, 120}, unsigned(i));
    CancelAfterRow cancel(2);
    SlideShowOptions = {0, 4};
    dialogs.answerMessage(shell::MsgAnswer::OK);
    dialogs.answerSave(scratch.filePath(QStringLiteral("Short%1.exe")));
    const BuildOutcome outcome = MkSlideShow(job(&cancel), 80, 0);
    EXPECT_EQ(outcome.status, BuildStatus::Written);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(modMain::gCancel) << "cleared by the loop that stopped on it";
    expectPackage(outcome.output, PluginTemplate::SlideShow, {"p1.jpg", "p2.jpg"},
                  {{160, 120}, {160, 120}});
    EXPECT_EQ(cancel.statuses, (QStringList{QStringLiteral("Loading plugin..."),
                                            QStringLiteral("Adding image 1 of 3..."),
                                            QStringLiteral("Adding image 2 of 3..."),
                                            QStringLiteral("Adding image 3 of 3..."),
                                            QStringLiteral("Saving Options...")}));
    EXPECT_EQ(
        dialogs.messageTexts(),
        QStringList{outcome.output + " holds 2 of the 3 images because the build was cancelled."});
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Photos converted side by side go into the package in basket order, as the same bytes a build
// that converts one photo at a time writes: sizes that finish out of order, a vanished photo, a
// PNG read through the serialised loaders and the task list run in each worker's own box.
TEST_F(PackageBuilders, PhotosConvertedAtOnceGiveTheBytesOfAOneAtATimeBuild) {
    const QSize sizes[] = {{900, 600}, {120, 90}, {640, 480}, {300, 500}, {50, 40}, {700, 300}};
    for (int i = 0; i < 6; ++i)
        addPhoto(QStringLiteral("p%1.jpg").arg(i), sizes[i], unsigned(i + 1));
    const QString png = scratch.filePath(QStringLiteral("drawn.png"));
    ASSERT_TRUE(testsupport::makePhoto(200, 150, 9).save(png));
    auto* pngRow = new QStandardItem(QStringLiteral("drawn.png"));
    pngRow->setData(png, kTagRole);
    basket.appendRow(pngRow);
    QFile::remove(addPhoto(QStringLiteral("gone.jpg"), {80, 60}, 7));
    subAppendTaskRecord(tasks, testsupport::fncTask(TaskType::Rotate, {"False", "90", "0"}));
    modINI::gSetup.ScreensaverSettings = {1, 85};

    batchpipeline::Limits& limits = batchpipeline::gLimits();
    const batchpipeline::Limits before = limits;
    QByteArray packages[2];
    for (const int photos : {1, 4}) {
        limits.photos = photos;
        const QString output = scratch.filePath(QStringLiteral("Saver%1.scr").arg(photos));
        dialogs.answerMessage(shell::MsgAnswer::OK); // the row left out is told
        EXPECT_EQ(basketScreensaver(output).status, BuildStatus::Written);
        packages[photos == 1 ? 0 : 1] = readAll(output);
    }
    limits = before;
    ASSERT_FALSE(packages[0].isEmpty());
    EXPECT_TRUE(packages[0] == packages[1]) << "the package differs from a one-at-a-time build";
    expectPackage(
        scratch.filePath(QStringLiteral("Saver4.scr")), PluginTemplate::Screensaver,
        {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "drawn.png"},
        {{600, 900}, {90, 120}, {480, 640}, {500, 300}, {40, 50}, {300, 700}, {150, 200}});
}

TEST_F(PackageBuilders, AFailedOrDeclinedBuildLeavesTheExistingPackageAsItWas) {
    for (int i = 1; i <= 3; ++i)
        addPhoto(QStringLiteral("p%1.jpg").arg(i), {400, 300}, unsigned(i));
    const QString folder = scratch.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    const QString existing = folder + QStringLiteral("/Old.scr");
    const QByteArray before("an earlier package the user keeps");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    // No to the replace question: nothing is written.
    dialogs.answerMessage(shell::MsgAnswer::No);
    EXPECT_EQ(basketScreensaver(existing).status, BuildStatus::NotWritten);
    EXPECT_EQ(readAll(existing), before);

    // Yes, and the disk refuses more bytes once the template and part of the first image are out.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    const qint64 limit = templateBytes(PluginTemplate::Screensaver).size() + 2000;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    small.rlim_cur = rlim_t(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BuildOutcome outcome = basketScreensaver(existing);
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(outcome.status, BuildStatus::Failed);
    EXPECT_EQ(readAll(existing), before);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Old.scr")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.at(0).startsWith(QStringLiteral("modScreensaver.subGenerateScreenSaver")))
        << reports.at(0).toStdString();
    EXPECT_FALSE(reports.at(0).contains(QStringLiteral("Cannot create"))) << "failed on the way";
}

TEST_F(PackageBuilders, NothingIsWrittenWithoutAnImageAndTheUserIsToldWhy) {
    const QString gone = addPhoto(QStringLiteral("gone.jpg"), {100, 100}, 1);
    ASSERT_TRUE(QFile::remove(gone));
    const QString damaged = scratch.filePath(QStringLiteral("damaged.jpg"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8 not really a photo");
    }
    auto* row = new QStandardItem(QStringLiteral("damaged.jpg"));
    row->setData(damaged, kTagRole);
    basket.appendRow(row);

    const QString saver = scratch.filePath(QStringLiteral("Empty.scr"));
    EXPECT_EQ(basketScreensaver(saver).status, BuildStatus::NotWritten);
    EXPECT_FALSE(QFileInfo::exists(saver));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().at(0).contains(QStringLiteral("gone.jpg")));
    EXPECT_TRUE(dialogs.messageTexts().at(0).contains(QStringLiteral("damaged.jpg")));

    // Cancel before the first image.
    addPhoto(QStringLiteral("fine.jpg"), {100, 100}, 2);
    modMain::gCancel = true;
    dialogs.answerSave(scratch.filePath(QStringLiteral("None.exe")));
    const BuildOutcome cancelled = MkSlideShow(job(), 80, 0);
    EXPECT_EQ(cancelled.status, BuildStatus::NotWritten);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(QFileInfo::exists(cancelled.output));
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_TRUE(dialogs.messageTexts().at(1).contains(QStringLiteral("cancelled")));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// With the task choice on, every task of the list reaches the image, whatever row is selected;
// the greeting's size limit holds for the image that goes into the package.
TEST_F(PackageBuilders, TasksRunWhollyAndTheGreetingLimitHoldsAfterThem) {
    const QString big = addPhoto(QStringLiteral("big.jpg"), {1000, 700}, 4);
    subAppendTaskRecord(tasks, testsupport::fncTask(TaskType::Resize, {"False", "50"}));
    subAppendTaskRecord(tasks, testsupport::fncTask(TaskType::Rotate, {"False", "90", "0"}));
    const QString templatePath = fncGetExtractPluginPath(QStringLiteral("GREETING"));
    const QString greeting = scratch.filePath(QStringLiteral("Card.exe"));

    BuildOutcome outcome =
        subMakeSingleScreensaver(job(), templatePath, greeting, big, 80, 0, true, kGreetingLimit);
    EXPECT_EQ(outcome.status, BuildStatus::NotWritten);
    EXPECT_FALSE(QFileInfo::exists(greeting));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().at(0).contains(QStringLiteral("1000 x 700")));

    outcome =
        subMakeSingleScreensaver(job(), templatePath, greeting, big, 80, 1, true, kGreetingLimit);
    QFile::remove(templatePath);
    EXPECT_EQ(outcome.status, BuildStatus::Written);
    expectPackage(greeting, PluginTemplate::Greeting, {"Single"}, {{350, 500}});
}

// A photo named like the options line neither passes for it nor cuts the slideshow's list; a file
// of a type the image box does not load itself goes through the general picture loader.
TEST_F(PackageBuilders, APhotoNamedOptionsKeepsTheSlideshowWhole) {
    const QString first = addPhoto(QStringLiteral("first.jpg"), {120, 90}, 5);
    const QString portable = scratch.filePath(QStringLiteral("options.ppm"));
    ASSERT_TRUE(testsupport::makePhoto(120, 90, 6).save(portable));
    basket.clear();
    for (const auto& [name, path] : {std::pair{QStringLiteral("OPTIONS"), portable},
                                     std::pair{QStringLiteral("first.jpg"), first}}) {
        auto* row = new QStandardItem(name);
        row->setData(path, kTagRole);
        basket.appendRow(row);
    }
    dialogs.answerSave(scratch.filePath(QStringLiteral("Named.EXE")));
    const BuildOutcome outcome = MkSlideShow(job(), 80, 0);
    EXPECT_EQ(outcome.output, scratch.filePath(QStringLiteral("Named.EXE")));
    expectPackage(outcome.output, PluginTemplate::SlideShow, {"OPTIONS_", "first.jpg"},
                  {{120, 90}, {120, 90}});
    EXPECT_TRUE(dialogs.messageTexts().isEmpty())
        << dialogs.messageTexts().join("\n").toStdString();
}

// The template a package starts with is tens of megabytes read, put together and written: the
// window answers meanwhile.
TEST_F(PackageBuilders, TheTemplateIsPutTogetherAndWrittenBesideTheWindow) {
    addPhoto(QStringLiteral("a.jpg"), QSize(320, 240), 1);
    dialogs.answerSave(scratch.filePath(QStringLiteral("Show.exe")));
    EventLoopGaps gaps;
    gaps.start();
    const BuildOutcome outcome = MkSlideShow(job(), 80, 0);
    gaps.stop();
    ASSERT_EQ(outcome.status, BuildStatus::Written);
    EXPECT_LT(gaps.longest(), kWindowWorkLimitMs) << "the window's thread worked this long (ms)";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST(PackageSettings, StoredValuesAreShownWithinTheirRanges) {
    using namespace packagesettings;
    const struct {
        setup::Integer quality, interval;
        setup::Byte tasks;
        setup::Integer shownQuality, shownInterval;
        setup::Byte shownTasks;
    } cases[] = {
        {80, 3, 1, 80, 3, 1}, {0, 0, 0, 1, 1, 0}, {-5, -1, 7, 1, 1, 1}, {250, 12, 255, 100, 9, 1}};
    for (const auto& c : cases) {
        const setup::SlideShowSettings slide =
            fncShownSettings(setup::SlideShowSettings{0x80000005u, c.interval, c.tasks, c.quality});
        EXPECT_EQ(slide.Quality, c.shownQuality);
        EXPECT_EQ(slide.Interval, c.shownInterval);
        EXPECT_EQ(slide.ProcessTasks, c.shownTasks);
        EXPECT_EQ(slide.BackColor, 0x80000005u);
        const setup::PackageBuildSettings build =
            fncShownSettings(setup::PackageBuildSettings{c.tasks, c.quality});
        EXPECT_EQ(build.Quality, c.shownQuality);
        EXPECT_EQ(build.ProcessTasks, c.shownTasks);
    }
    const std::pair<const char*, int> intervals[] = {
        {"5", 5}, {"0", 1}, {"", 9}, {"x", 9}, {"99", 9}};
    for (const auto& [text, value] : intervals)
        EXPECT_EQ(fncIntervalFromText(QString::fromLatin1(text)), value) << text;
    const std::pair<const char*, const char*> names[] = {{"/a/Show", "/a/Show.exe"},
                                                         {"/a/Show.EXE", "/a/Show.EXE"},
                                                         {"/a/Show.scr", "/a/Show.scr.exe"}};
    for (const auto& [typed, path] : names)
        EXPECT_EQ(fncPackageFileName(QString::fromLatin1(typed), QStringLiteral(".exe")),
                  QString::fromLatin1(path));
}
