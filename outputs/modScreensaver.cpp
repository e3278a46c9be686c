#include "modScreensaver.h"

#include "BatchPipeline.h"
#include "BatchSource.h"
#include "DialogService.h"
#include "FileFilters.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "PackageSettings.h"
#include "PackageTemplate.h"
#include "Parallel.h"
#include "PixelMemory.h"
#include "ReaderTable.h"
#include "ReplaceQuestion.h"
#include "TaskListRows.h"
#include "WholeWrite.h"
#include "modAppPaths.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modKindrel.h"
#include "modProcessTasks.h"
#include "modVessaro.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <mutex>

namespace modScreensaver {

package::SlideShowOptions SlideShowOptions;

namespace {

using modGlobalErrorHandling::gCurrentActivity;
using modGlobalErrorHandling::subReportError;

const QString kSlideRoutine = QStringLiteral("modScreensaver.MkSlideShow");
const QString kSingleRoutine = QStringLiteral("subMakeSingleScreensaver");
const QString kBasketRoutine = QStringLiteral("modScreensaver.subGenerateScreenSaver");
const QString kExe = QStringLiteral(".exe");

// One image to include: its entry name, its file, and how messages name it.
struct PackageRow {
    QString name;
    QString path;
    QString label;
};

// Runs `work` on a thread of its own and gives its result, `pump` letting the window answer
// meanwhile: the template programs are tens of megabytes to read, put together and write.
template <typename Pump, typename Work> auto besideWindow(Pump pump, Work work) {
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        pump();
    return result.get();
}

// The pump of a build: the status window answers, its Cancel too.
auto pumpOf(PackageObserver& watch) {
    return [&watch] { watch.pumpEvents(); };
}

shell::MsgAnswer ask(const PackageJob& job, const QString& text, shell::MsgButtons buttons,
                     shell::MsgIcon icon) {
    return shell::fncMsgBox(text, buttons, icon, {}, job.owner);
}

// A new empty file of a unique name in the program's Temp folder; empty when none can be made.
QString newTempFile(const QString& pattern) {
    QTemporaryFile file(QDir(modAppPaths::fncTempFolder()).filePath(pattern));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

std::optional<QByteArray> readWhole(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// Whether an existing file at `path` may be replaced: the question when asked for (Yes goes on),
// silently otherwise. Nothing is deleted here: the finished package replaces the file.
bool mayReplace(const PackageJob& job, const QString& path, bool askBeforeReplacing,
                const QString& question) {
    if (!QFileInfo::exists(path) || !askBeforeReplacing)
        return true;
    return replacequestion::fncMayReplace(QStringLiteral("File"), path, question, job.owner);
}

// The rows of the basket, in basket order.
QList<PackageRow> basketRows(const PackageJob& job) {
    QList<PackageRow> rows;
    if (!job.basket)
        return rows;
    for (int row = 0; row < job.basket->rowCount(); ++row) {
        const QModelIndex index = job.basket->index(row, 0);
        const QString text = index.data().toString();
        rows.append({text, index.data(kTagRole).toString(), text});
    }
    return rows;
}

// Runs `work`; what it throws is reported and becomes the reason in `why`.
template <typename Work> void reportingThrown(QString* why, Work work) {
    try {
        work();
    } catch (const std::exception& e) {
        subReportError(QString::fromUtf8(e.what()), 0, 0,
                       QStringLiteral("modScreensaver.SaveTempJPEG"));
        *why = QString::fromUtf8(e.what());
    }
}

// Loads the file into the job's box (the image box's own loader for its formats, the general
// loader for the others), runs the whole task list when processTasks is 1 and sets every option
// of a JPEG save; false with the reason when there is no image to save.
bool prepareJpeg(const PackageJob& job, const QString& sourcePath, int quality, int processTasks,
                 QString* why) {
    bool ready = false;
    reportingThrown(why, [&] {
        ImageBox& box = *job.box;
        box.ClearImage();
        const QString extension = modFileSystem::fncGetFileExtension(sourcePath).toLower();
        if (readertable::boxReads(extension)) {
            box.LoadFile(sourcePath);
        } else {
            int width = 0, height = 0;
            const QImage picture =
                modKindrel::LoadPic(sourcePath, LoadMode(0), -1, -1, 0x00FFFFFF, width, height);
            if (!picture.isNull())
                box.setBitmapHandle(picture);
        }
        if (!box.HasImage()) {
            *why = QStringLiteral("the file cannot be read");
        } else if (processTasks == 1 && job.taskList &&
                   !modProcessTasks::subProcessPages(nullptr, *job.taskList, box, nullptr, true,
                                                     why)) {
            *why = QStringLiteral("the task list failed: ") + *why;
        } else if (!box.HasImage()) {
            *why = QStringLiteral("the task list left no image");
        } else {
            // Every option of a JPEG save, so nothing an earlier save set on this shared box
            // (progressive, greyscale) carries over.
            box.JpegQuality = quality;
            box.JpegProgressive = false;
            box.ColorFormat = int(ColorFormatCode::TrueColor24);
            ready = true;
        }
    });
    return ready;
}

// The template program, or nullopt with the reason; read while the first photos are converted.
using ProgramSource = std::function<std::optional<QByteArray>(QString* error)>;

struct BuildRequest {
    ProgramSource program;
    QString output;
    QList<PackageRow> rows;
    int quality = 80;
    int processTasks = 0;
    std::optional<package::SlideShowOptions> options; // a slideshow
    std::optional<QSize> maximumSize;
    QString loadingText; // the status line while the template is read; empty when shown already
    QString routine;
};

// One row's JPEG, made on a worker thread in a box of its own, or why it cannot go into the
// package; and the reports raised meanwhile, for the build to hand on in basket order.
struct ConvertedRow {
    std::optional<QByteArray> jpeg;
    QString problem;
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
};

// Runs on a worker thread: it touches no model, no window and no shared setting.
ConvertedRow convertRow(const BuildRequest& request, const std::vector<TaskRecord>& taskRecords,
                        const PackageRow& row, bool leads) {
    ConvertedRow converted;
    modGlobalErrorHandling::ReportCollector collector;
    const imageops::detail::SideBySideWork sideBySide(leads);
    if (!QFileInfo(row.path).isFile()) {
        converted.problem = QStringLiteral("the file no longer exists");
        return converted;
    }
    QStandardItemModel tasks;
    for (const TaskRecord& record : taskRecords)
        subAppendTaskRecord(tasks, record);
    ImageBox box;
    PackageJob own;
    own.box = &box;
    own.taskList = &tasks;
    // Only JPEG has decoders free of shared state; every other format is read one photo at a
    // time, as in a batch.
    const QString extension = modFileSystem::fncGetFileExtension(row.path).toLower();
    std::unique_lock lock(fncGeneralLoaderLock(), std::defer_lock);
    if (extension != QLatin1String("jpg") && extension != QLatin1String("jpeg"))
        lock.lock();
    QString problem;
    // The JPEG goes into the package from memory: the bytes a save to a file would write.
    const bool prepared =
        prepareJpeg(own, row.path, request.quality, request.processTasks, &problem);
    if (lock.owns_lock())
        lock.unlock();
    if (prepared) {
        const QSize size(box.ImageWidth(), box.ImageHeight());
        if (request.maximumSize && (size.width() > request.maximumSize->width() ||
                                    size.height() > request.maximumSize->height()))
            problem = QStringLiteral("the image is %1 x %2 pixels, larger than %3 x %4")
                          .arg(QString::number(size.width()), QString::number(size.height()),
                               QString::number(request.maximumSize->width()),
                               QString::number(request.maximumSize->height()));
        else
            reportingThrown(&problem, [&] {
                QByteArray jpeg = box.EncodedFile(QStringLiteral("image.jpg"));
                if (jpeg.isEmpty())
                    problem = box.LastError().description;
                else
                    converted.jpeg = std::move(jpeg);
            });
    }
    if (!converted.jpeg)
        converted.problem = problem;
    converted.reports = std::move(collector.reports);
    return converted;
}

// The task list's records when the build applies it, else none.
std::vector<TaskRecord> taskRecordsOf(const PackageJob& job, const BuildRequest& request) {
    std::vector<TaskRecord> records;
    if (request.processTasks == 1 && job.taskList)
        for (int row = 0; row < job.taskList->rowCount(); ++row)
            records.push_back(fncTaskRecordAt(*job.taskList, row));
    return records;
}

// What the status window says while the build works on a row.
QString rowStatus(int number, int count) {
    return QStringLiteral("Adding image %1 of %2...")
        .arg(QString::number(number), QString::number(count));
}

// Builds the package of the rows: the template, each image that can be included, the options of
// a slideshow, the index and the trailer, into a temporary file that replaces the output only
// when it is complete.
BuildOutcome build(const PackageJob& job, const BuildRequest& request) {
    BuildOutcome outcome;
    outcome.output = request.output;
    PackageObserver quiet;
    PackageObserver& watch = job.observer ? *job.observer : quiet;
    if (!request.loadingText.isEmpty())
        watch.setStatus(request.loadingText);
    watch.setProgressBarVisible(false);

    QSaveFile file(request.output);
    auto fail = [&](const QString& error) {
        file.cancelWriting();
        subReportError(error, 0, 0, request.routine);
        outcome.status = BuildStatus::Failed;
        outcome.images = 0;
        return outcome;
    };
    if (!wholewrite::open(file))
        return fail(QStringLiteral("Cannot create %1: %2").arg(request.output, file.errorString()));
    package::PackageWriter writer(file);

    const int count = int(request.rows.size());
    QString writeError;
    // The rows are converted on worker threads, each in a box of its own, costliest first as in
    // a batch, and taken back in basket order: the package is byte for byte the one a
    // one-at-a-time build writes. Meanwhile the status window is kept painted, and a Cancel stops
    // the rows under way where they are.
    const std::vector<TaskRecord> taskRecords = taskRecordsOf(job, request);
    const bool secondPicture = modVessaro::fncTaskListHoldsTwoPictures(taskRecords, FirstRowFold());
    std::vector<QString> paths;
    for (const PackageRow& row : request.rows)
        paths.push_back(row.path);
    modVessaro::subPrepareForWorkers(modVessaro::fncWorkerNeeds(taskRecords, paths));
    auto keepMemory = std::make_unique<imageops::KeepImageMemory>();
    {
        const batchpipeline::Limits& limits = batchpipeline::gLimits();
        auto pipelineHolder = std::make_unique<batchpipeline::OrderedPipeline<ConvertedRow>>(
            limits, [](const ConvertedRow& row) { return row.jpeg ? row.jpeg->size() : 0; });
        batchpipeline::OrderedPipeline<ConvertedRow>& pipeline = *pipelineHolder;
        auto feederHolder = std::make_unique<batchpipeline::AheadFeeder<ConvertedRow>>(
            pipeline, limits, count,
            [&paths, secondPicture](int row) {
                return modVessaro::fncEstimatedPhotoCost(paths[std::size_t(row)], FirstRowFold(),
                                                         secondPicture);
            },
            [&](int row, bool leads) {
                return [&, row, leads] {
                    return convertRow(request, taskRecords, request.rows.at(row), leads);
                };
            },
            pumpOf(watch));
        batchpipeline::AheadFeeder<ConvertedRow>& feeder = *feederHolder;
        const auto pump = [&] {
            watch.pumpEvents();
            return !modMain::gCancel;
        };
        // The template is read and written while the first rows are converted. A Cancel pressed
        // meanwhile stops the rows under way at once; the loop below then ends the build.
        if (count > 0)
            feeder.submitWhileRoom(0);
        besideWindow(
            [&] {
                if (!pump())
                    pipeline.cancel();
            },
            [&] {
                const std::optional<QByteArray> program = request.program(&writeError);
                if (program && !writer.writeTemplate(*program))
                    writeError = writer.errorString();
            });
        if (!writeError.isEmpty())
            pipeline.cancel();
        watch.setMaximum(count);
        watch.setValue(0);
        watch.setProgressBarVisible(true);
        for (int i = 0; i < count && writeError.isEmpty(); ++i) {
            const PackageRow& row = request.rows.at(i);
            watch.setStatus(rowStatus(i + 1, count));
            watch.setMessage(row.name);
            // Pressed before this row is taken: the rows under way stop where they are.
            if (!pump()) {
                pipeline.cancel();
                modMain::gCancel = false;
                outcome.cancelled = true;
                break;
            }
            const std::optional<ConvertedRow> taken = feeder.take(i, pump);
            if (!taken) { // pressed while the build waited for this row: it stays out
                modMain::gCancel = false;
                outcome.cancelled = true;
                break;
            }
            const ConvertedRow& converted = *taken;
            modGlobalErrorHandling::subReplayReports(converted.reports);
            if (converted.jpeg) {
                gCurrentActivity = QStringLiteral("Current file - '%1'").arg(row.path);
                if (!writer.addImage(row.name, *converted.jpeg))
                    writeError = writer.errorString();
            } else {
                outcome.skipped.append(QStringLiteral("%1: %2").arg(row.label, converted.problem));
            }
            watch.setValue(i + 1);
        }
        // The rows under way (after a Cancel or a failure) stop where they are, and the memory kept
        // for the rows goes back (which takes a tenth of a second once a large folder was listed),
        // while the window answers.
        pipeline.cancel();
        besideWindow(pumpOf(watch), [&] {
            feederHolder.reset();
            pipelineHolder.reset();
            keepMemory.reset();
        });
    }
    if (!writeError.isEmpty())
        return fail(writeError);

    outcome.images = int(writer.images().size());
    if (outcome.images == 0) {
        file.cancelWriting();
        QString why = outcome.cancelled
                          ? QStringLiteral("The build was cancelled before its first image.")
                          : QStringLiteral("None of the images could be included:");
        if (!outcome.skipped.isEmpty())
            why += QLatin1Char('\n') + outcome.skipped.join(QLatin1Char('\n'));
        ask(job, QStringLiteral("No package was written.\n") + why, shell::MsgButtons::OK,
            shell::MsgIcon::Information);
        return outcome;
    }

    watch.setStatus(QStringLiteral("Saving Options..."));
    watch.setProgressBarVisible(false);
    if (request.options)
        writer.writeOptions(*request.options);
    writer.finish();
    if (writer.failed())
        return fail(writer.errorString());
    // The commit waits until the disk holds the package, tens of megabytes: the window answers
    // meanwhile, and a Cancel pressed then comes too late to change anything.
    const bool committed = file.setPermissions(package::fncPackagePermissions()) &&
                           besideWindow(pumpOf(watch), [&] { return file.commit(); });
    modMain::gCancel = false;
    if (!committed)
        return fail(QStringLiteral("Cannot save %1: %2").arg(request.output, file.errorString()));
    outcome.status = BuildStatus::Written;
    if (outcome.cancelled || !outcome.skipped.isEmpty()) {
        // A package short of images is never passed off as the whole basket.
        QString told = outcome.cancelled
                           ? QStringLiteral("%1 holds %2 of the %3 images because the build "
                                            "was cancelled.")
                           : QStringLiteral("%1 was written with %2 of %3 images.");
        told = told.arg(request.output, QString::number(outcome.images), QString::number(count));
        if (!outcome.skipped.isEmpty())
            told += QStringLiteral(" Left out:\n") + outcome.skipped.join(QLatin1Char('\n'));
        ask(job, told, shell::MsgButtons::OK, shell::MsgIcon::Information);
    }
    return outcome;
}

// The request of a build from a template file the caller extracted, once an existing output may
// be replaced (nullopt when it may not); the build reads the template, and fails when it cannot.
std::optional<BuildRequest> requestFromTemplate(const PackageJob& job, const QString& templatePath,
                                                const QString& outputPath, bool askBeforeReplacing,
                                                const QString& routine) {
    if (!mayReplace(job, outputPath, askBeforeReplacing,
                    QStringLiteral("Would You Like To Replace It?")))
        return std::nullopt;
    BuildRequest request;
    request.program = [templatePath](QString* error) { return readWhole(templatePath, error); };
    request.output = outputPath;
    request.routine = routine;
    return request;
}

BuildOutcome declined(const QString& output) {
    BuildOutcome outcome;
    outcome.output = output;
    return outcome;
}

BuildOutcome failedOutcome(const QString& output, const QString& routine, const char* what) {
    subReportError(QString::fromUtf8(what), 0, 0, routine);
    BuildOutcome outcome;
    outcome.output = output;
    outcome.status = BuildStatus::Failed;
    return outcome;
}

// The save question of the slideshow: a name ending in ".exe" that the user agreed to use, or
// an empty text when they cancelled.
QString askSlideShowFile(const PackageJob& job) {
    for (;;) {
        shell::FileRequest request;
        request.owner = job.owner;
        request.title = QStringLiteral("Save Slide As...");
        request.filters =
            shell::fncQtFilters(QStringLiteral("Slide (*.exe) | *.exe|All Files (*.*) | *.*"));
        const shell::FileAnswer answer = shell::dialogs().saveFile(request);
        if (!answer.accepted || answer.fileName.isEmpty())
            return {};
        const QString path = packagesettings::fncPackageFileName(answer.fileName, kExe);
        if (mayReplace(job, path, true, QStringLiteral("Would You Like To Overwrite It?")))
            return path;
    }
}

} // namespace

QString fncTemplateName(PluginTemplate which) {
    switch (which) {
    case PluginTemplate::SlideShow:
        return QStringLiteral("SLIDESHOW");
    case PluginTemplate::Greeting:
        return QStringLiteral("GREETING");
    case PluginTemplate::Screensaver:
        break;
    }
    return QStringLiteral("SCREENSAVER");
}

QString fncGreetingLimitMessage() {
    return QStringLiteral("Greeting image is confined to 800x600 size resolution only!\r\n"
                          "Please resize the image to fit within this size and try again.");
}

QString fncGetExtractPluginPath(const QString& name) {
    gCurrentActivity = QStringLiteral("Extracting plugin '%1' from resource file").arg(name);
    QString path;
    // The windows paint meanwhile; clicks wait, as the dialog that asked waits for the file.
    const auto paint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    try {
        const std::optional<package::TemplatePieces> pieces = package::fncTemplatePieces(name);
        if (!pieces)
            throw std::runtime_error("The template program is not part of this program.");
        path = newTempFile(QStringLiteral("plugin-XXXXXX.tmp"));
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || !besideWindow(paint, [&] {
                for (const QByteArray& piece : *pieces)
                    if (file.write(piece) != piece.size())
                        return false;
                return file.flush();
            }))
            throw std::runtime_error("The template program cannot be written to the Temp folder.");
        return path;
    } catch (const std::exception& e) {
        if (!path.isEmpty())
            QFile::remove(path);
        subReportError(QString::fromUtf8(e.what()), 0, 3,
                       QStringLiteral("fncGetExtractPluginPath"));
        return {};
    }
}

QString SaveTempJPEG(const PackageJob& job, const QString& sourcePath, int imageNumber, int quality,
                     int processTasks, QString* problem) {
    QString why;
    QString path;
    // A save the cancelled build stops part way unwinds through here: its file goes with it.
    struct DropUnkept {
        QString& path;
        bool kept = false;
        ~DropUnkept() {
            if (!kept && !path.isEmpty())
                QFile::remove(path);
        }
    } drop{path};
    if (prepareJpeg(job, sourcePath, quality, processTasks, &why)) {
        reportingThrown(&why, [&] {
            path = newTempFile(QStringLiteral("temp000%1-XXXXXX.jpg").arg(imageNumber));
            if (path.isEmpty())
                why = QStringLiteral("no temporary file can be made in the Temp folder");
            else if (job.box->SaveFile(path))
                drop.kept = true;
            else
                why = job.box->LastError().description;
        });
    }
    if (drop.kept)
        return path;
    if (problem)
        *problem = why;
    return {};
}

BuildOutcome MkSlideShow(const PackageJob& job, int quality, int processTasks) {
    try {
        BuildRequest request;
        request.output = askSlideShowFile(job);
        if (request.output.isEmpty())
            return {};
        PackageObserver quiet;
        PackageObserver& watch = job.observer ? *job.observer : quiet;
        // Said while the template is read, which the build does while it converts the first rows.
        watch.setStatus(QStringLiteral("Loading plugin..."));
        request.program = [](QString* error) {
            std::optional<QByteArray> program =
                package::fncTemplateProgram(fncTemplateName(PluginTemplate::SlideShow));
            if (!program)
                *error = QStringLiteral("The slideshow template is not part of this program.");
            return program;
        };
        request.rows = basketRows(job);
        request.quality = quality;
        request.processTasks = processTasks;
        request.options = SlideShowOptions;
        request.routine = kSlideRoutine;
        return build(job, request);
    } catch (const std::exception& e) {
        return failedOutcome({}, kSlideRoutine, e.what());
    }
}

BuildOutcome subMakeSingleScreensaver(const PackageJob& job, const QString& templatePath,
                                      const QString& outputPath, const QString& imagePath,
                                      int quality, int processTasks, bool askBeforeReplacing,
                                      std::optional<QSize> maximumSize) {
    try {
        std::optional<BuildRequest> request = requestFromTemplate(
            job, templatePath, outputPath, askBeforeReplacing, kSingleRoutine);
        if (!request)
            return declined(outputPath);
        request->rows = {{QStringLiteral("Single"), imagePath, QFileInfo(imagePath).fileName()}};
        request->quality = quality;
        request->processTasks = processTasks;
        request->maximumSize = maximumSize;
        // One image: no status window and nothing to cancel.
        PackageJob single = job;
        single.observer = nullptr;
        modMain::gCancel = false;
        return build(single, *request);
    } catch (const std::exception& e) {
        return failedOutcome(outputPath, kSingleRoutine, e.what());
    }
}

BuildOutcome subGenerateScreenSaver(const PackageJob& job, const QString& templatePath,
                                    const QString& outputPath, bool askBeforeReplacing) {
    try {
        std::optional<BuildRequest> request = requestFromTemplate(
            job, templatePath, outputPath, askBeforeReplacing, kBasketRoutine);
        if (!request)
            return declined(outputPath);
        const setup::PackageBuildSettings& settings = modINI::gSetup.ScreensaverSettings;
        request->rows = basketRows(job);
        request->quality = settings.Quality;
        request->processTasks = settings.ProcessTasks;
        request->loadingText = QStringLiteral("Loading Template...");
        return build(job, *request);
    } catch (const std::exception& e) {
        return failedOutcome(outputPath, kBasketRoutine, e.what());
    }
}

} // namespace modScreensaver
