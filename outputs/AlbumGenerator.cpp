#include "AlbumGenerator.h"

#include "AlbumCaptions.h"
#include "AlbumPictures.h"
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "BatchSource.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "Parallel.h"
#include "PixelMemory.h"
#include "TaskListRows.h"
#include "WholeWrite.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modSaveBatch.h"
#include "modVessaro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardItemModel>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace albumgenerator {

namespace {

const QString kRoutine = QStringLiteral("fncGenerateAlbum");

QString html(modConvert::OleColor colour) {
    return albummarkup::fncColorToHTML(QString::number(colour));
}

// Writes a page whole (temporary file, then rename), replacing one of the same name.
bool writePage(const QString& path, const QString& text, QString* problem) {
    QSaveFile file(path);
    if (wholewrite::save(file, text.toUtf8()))
        return true;
    *problem = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    return false;
}

// Runs work(i) for every i in [0, count), on up to `threads` threads at once.
void forEachAside(int count, int threads, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    const auto serve = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t)
        helpers.emplace_back(serve);
    serve();
    for (std::thread& helper : helpers)
        helper.join();
}

using modFileSystem::fncFittedToBytes;
using modFileSystem::kMaxNameBytes;

// The file title's share of a page name, so that every photo's name keeps room of its own.
constexpr int kMaxFileTitleBytes = 120;

int utf8Bytes(QStringView text) {
    return int(text.toUtf8().size());
}

// The names the album's files take, kept apart whatever the letter case, so that two photos of
// one name, or a name that ends like another's thumbnail, never share a file. A long photo name
// is shortened so that its page name still fits the file system.
class FileNames {
  public:
    explicit FileNames(QString fileTitle) : m_fileTitle(std::move(fileTitle)) {}

    QString reserve(const QString& text) {
        QString base = modSaveBatch::fncSafeNamePart(text);
        if (base.isEmpty())
            base = QStringLiteral("photo");
        // The page name is the longest, unless the title is very short.
        const int room = kMaxNameBytes - std::max(utf8Bytes(m_fileTitle) + 1 + 5, 10);
        for (int n = 1;; ++n) {
            const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
            const QString stem = fncFittedToBytes(base, room - utf8Bytes(suffix)) + suffix;
            const QStringList files = filesOf(stem);
            if (std::none_of(files.begin(), files.end(),
                             [this](const QString& f) { return m_taken.contains(f); })) {
                for (const QString& f : files)
                    m_taken.insert(f);
                return stem;
            }
        }
    }

  private:
    QStringList filesOf(const QString& stem) const {
        return {(stem + QStringLiteral(".jpg")).toLower(),
                (stem + QStringLiteral("_thumb.jpg")).toLower(),
                (m_fileTitle + QLatin1Char('_') + stem + QStringLiteral(".html")).toLower()};
    }

    QString m_fileTitle;
    QSet<QString> m_taken;
};

QList<albummarkup::MetadataRow> metadataRows(const QStringList& captions, const QString& path,
                                             ImageBox& metadataBox) {
    QList<albummarkup::MetadataRow> rows;
    if (captions.isEmpty() || !albumcaptions::fncLoadMetadataSource(path, metadataBox))
        return rows;
    for (const QString& caption : captions) {
        const QString value = albumcaptions::fncRetrieveTagValue(caption, metadataBox).trimmed();
        if (!value.isEmpty())
            rows.push_back({caption, value});
    }
    return rows;
}

// One photo's album picture and thumbnail, made on a worker thread in a box of its own, and the
// reports raised meanwhile, for the run to hand on in basket order.
struct Converted {
    albumpictures::ConvertedPhoto photo;
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
};

Converted convertPhoto(const QString& path, const QString& images, const QString& stem,
                       const std::vector<TaskRecord>& taskRecords, const FirstRowFold& fold,
                       const albumpictures::ConversionSettings& conversion, bool leads) {
    Converted converted;
    modGlobalErrorHandling::ReportCollector collector;
    const imageops::detail::SideBySideWork sideBySide(leads);
    QStandardItemModel tasks;
    for (const TaskRecord& record : taskRecords)
        subAppendTaskRecord(tasks, record);
    LoadedSource loaded = BatchSourcePipeline::read(path, fold);
    std::unique_lock lock(fncGeneralLoaderLock(), std::defer_lock);
    if (!loaded.hasDecodedPixels())
        lock.lock();
    ImageBox box;
    converted.photo =
        albumpictures::fncGenerateJPGsForAlbum(loaded, path, images, stem, tasks, box, conversion);
    converted.reports = std::move(collector.reports);
    return converted;
}

// What writing the pages came to: how many were written and, when one could not be, why (with
// the line the report names).
struct PagesWritten {
    int pages = 0;
    QString problem;
    int line = 0;
};

// Writes one page for each photo, on up to `threads` threads side by side (each page is made to
// disk on its own, so the waits overlap), then the index, while `watch` pumps the window's events;
// returns once they are written or one could not be.
PagesWritten writePagesBeside(AlbumObserver& watch, const QString& folder,
                              const albummarkup::PageStyle& style,
                              const std::vector<albummarkup::AlbumPage>& pages, int threads) {
    PagesWritten written;
    std::promise<void> promise;
    std::future<void> done = promise.get_future();
    std::thread writer([&] {
        std::vector<QString> pageProblems(pages.size());
        forEachAside(int(pages.size()), threads, [&](int i) {
            const auto at = std::size_t(i);
            writePage(folder + albummarkup::fncPageFileName(style, pages[at]),
                      albummarkup::fncImagePage(style, pages, at), &pageProblems[at]);
        });
        for (const QString& problem : pageProblems) {
            if (!problem.isEmpty()) {
                written.problem = problem;
                written.line = 8;
                break;
            }
            ++written.pages;
        }
        if (written.problem.isEmpty() &&
            !writePage(folder + QStringLiteral("index.htm"),
                       albummarkup::fncIndexPage(style, pages), &written.problem))
            written.line = 9;
        promise.set_value();
    });
    do
        watch.pumpEvents();
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    writer.join();
    return written;
}

} // namespace

void AlbumObserver::pumpEvents() {
    QCoreApplication::processEvents();
}

QString AlbumOutcome::failureText() const {
    if (failures.isEmpty())
        return {};
    return QStringLiteral("These images could not be put into the album:\n") +
           failures.join(QLatin1Char('\n'));
}

QString AlbumOutcome::cancelledText() const {
    if (!cancelled || !indexWritten)
        return {};
    return QStringLiteral("The album was cancelled: %1 holds %2 of the %3 photos.")
        .arg(indexPath, QString::number(pages), QString::number(photos));
}

std::vector<AlbumSource> fncBasketSources(const QAbstractItemModel& lvPages) {
    std::vector<AlbumSource> sources;
    for (int row = 0; row < lvPages.rowCount(); ++row)
        sources.push_back({lvPages.index(row, BasketItem::FileName).data().toString(),
                           lvPages.index(row, BasketItem::FileName).data(kTagRole).toString(),
                           lvPages.index(row, BasketItem::Description).data().toString()});
    return sources;
}

QString fncAlbumFolder(const setup::AlbumSettings& settings) {
    QString folder = settings.Output.Folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString fncFileTitle(const QString& title) {
    QString filtered;
    for (const QChar c : title) {
        int code = c.unicode();
        modFileSystem::subFileNameKeyFilter(code);
        // A run of dots is kept as one, so that a title such as "../x" gives no ".." in a name.
        if (c == QLatin1Char('.') && filtered.endsWith(QLatin1Char('.')))
            continue;
        if (code != 0 && c.unicode() >= 32 && c.unicode() != 127)
            filtered += c;
    }
    // Blanks and dots at the ends would give names that hide or look empty.
    const auto untidy = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    qsizetype begin = 0, end = filtered.size();
    while (begin < end && untidy(filtered.at(begin)))
        ++begin;
    while (end > begin && untidy(filtered.at(end - 1)))
        --end;
    return fncFittedToBytes(filtered.mid(begin, end - begin), kMaxFileTitleBytes);
}

QString fncImagesFolderName(const QString& title) {
    return QStringLiteral("MyImages_") + fncFileTitle(title);
}

QStringList fncExistingAlbumFiles(const setup::AlbumSettings& settings) {
    const QString folder = fncAlbumFolder(settings);
    QStringList existing;
    if (!QFileInfo(folder).isDir())
        return existing;
    const QString index = folder + QStringLiteral("index.htm");
    if (QFileInfo::exists(index))
        existing << index;
    const QString images = folder + fncImagesFolderName(settings.Output.Title);
    if (QFileInfo::exists(images))
        existing << images;
    // Pages are "<title>_<photo>.html"; compared by text, as a title may hold wildcard characters.
    const QString pagePrefix = fncFileTitle(settings.Output.Title) + QLatin1Char('_');
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files)
        if (name.startsWith(pagePrefix) && name.endsWith(QStringLiteral(".html")))
            existing << folder + name;
    return existing;
}

albummarkup::PageStyle fncPageStyle(const setup::AlbumSettings& s) {
    albummarkup::PageStyle style;
    style.title = s.Output.Title;
    style.fileTitle = fncFileTitle(s.Output.Title);
    style.imagesFolder = fncImagesFolderName(s.Output.Title);
    style.font = s.Font.Name;
    style.fontSize = QString::number(std::clamp(int(s.Font.Size), 0, 4) + 1);
    style.fontColor = html(s.Font.Color);
    style.linkColor = html(s.Thumbnail.BorderColor);
    style.pageColor = html(s.Page.Color);
    style.containerColor = html(s.Container.Color);
    style.cellBorderColor = html(s.Container.BorderColor);
    style.metadataColor = html(s.Metadata.FontColor);
    style.tableBorder = s.Container.TableBorder;
    style.thumbnailBorder = s.Thumbnail.BorderSize;
    style.pageGradient = s.Page.Style == 0;
    style.pagePicture =
        albumpictures::fncPictureFileName(albumpictures::fncPagePictureName(s.Page.Image));
    style.containerBackground = s.Container.Background;
    style.cellPicture =
        albumpictures::fncPictureFileName(albumpictures::fncCellPictureName(s.Container.Image));
    style.perRow = s.Thumbnail.PerRow;
    style.showFileName = s.Thumbnail.ShowFileName != 0;
    style.showResolution = s.Thumbnail.ShowResolution != 0;
    return style;
}

AlbumOutcome fncGenerateAlbum(const setup::AlbumSettings& settings, const QStringList& captions,
                              const std::vector<AlbumSource>& sources,
                              const QAbstractItemModel& lvEditBatch, ImageBox& /*workBox*/,
                              ImageBox& metadataBox, AlbumObserver* observer) {
    AlbumObserver quiet;
    AlbumObserver& watch = observer ? *observer : quiet;
    AlbumOutcome outcome;
    outcome.photos = int(sources.size());
    const QString folder = fncAlbumFolder(settings);
    const albummarkup::PageStyle style = fncPageStyle(settings);
    const QString images = folder + style.imagesFolder + QLatin1Char('/');
    auto fail = [&](const QString& problem, int line) {
        modGlobalErrorHandling::subReportError(problem, 0, line, kRoutine);
        return outcome;
    };

    modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Generating the web album");
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("The album folder %1 does not exist.").arg(folder), 1);
    if (!QFileInfo(images).isDir() && !QDir().mkdir(images))
        return fail(QStringLiteral("The folder %1 cannot be made.").arg(images), 2);

    watch.started(int(sources.size()));
    QStringList pictures = albumpictures::fncNavigationPictures();
    if (style.pageGradient)
        pictures << albumpictures::fncPagePictureName(settings.Page.Image);
    if (style.containerBackground == 0)
        pictures << albumpictures::fncCellPictureName(settings.Container.Image);

    const albumpictures::ConversionSettings conversion{
        settings.Output.ProcessTasks != 0,
        settings.Output.Progressive != 0,
        std::clamp(int(settings.Output.Quality), 1, 100),
        settings.Thumbnail.Resample != 0,
        QSize(std::max(1, int(settings.Thumbnail.Width)),
              std::max(1, int(settings.Thumbnail.Height))),
        albumcaptions::fncShownMetadata(captions)};
    // Without the task list the photos are read whole: no reduced decode for a resize that
    // will not run.
    const QStandardItemModel noTasks;
    const QAbstractItemModel& tasks = conversion.processTasks ? lvEditBatch : noTasks;
    std::vector<TaskRecord> taskRecords;
    for (int row = 0; row < tasks.rowCount(); ++row)
        taskRecords.push_back(fncTaskRecordAt(tasks, row));
    const FirstRowFold fold = fncFirstRowFold(tasks);
    const bool secondPicture = modVessaro::fncTaskListHoldsTwoPictures(taskRecords, fold);

    // The photos are converted on worker threads, each in a box of its own, costliest first as
    // in a batch, and taken back in basket order: the names, the pages and the index are those
    // of a one-at-a-time run.
    const batchpipeline::Limits& limits = batchpipeline::gLimits();
    std::vector<QString> paths;
    for (const AlbumSource& source : sources)
        paths.push_back(source.path);
    modVessaro::subPrepareForWorkers(modVessaro::fncWorkerNeeds(taskRecords, paths));
    const imageops::KeepImageMemory keepMemory;
    // Names are given in basket order, whatever order the photos are converted in.
    std::vector<QString> stems;
    FileNames names(style.fileTitle);
    for (const AlbumSource& source : sources)
        stems.push_back(names.reserve(source.text));
    std::unique_ptr<std::atomic<bool>[]> started(new std::atomic<bool>[sources.size()] {});
    std::vector<albummarkup::AlbumPage> pages;
    std::size_t taken = 0;
    QString pictureProblem;
    {
        auto pipelineHolder = std::make_unique<batchpipeline::OrderedPipeline<Converted>>(limits);
        batchpipeline::OrderedPipeline<Converted>& pipeline = *pipelineHolder;
        auto feederHolder = std::make_unique<batchpipeline::AheadFeeder<Converted>>(
            pipeline, limits, int(sources.size()),
            [&paths, &fold, secondPicture](int row) {
                return modVessaro::fncEstimatedPhotoCost(paths[std::size_t(row)], fold,
                                                         secondPicture);
            },
            [&](int row, bool leads) {
                const auto at = std::size_t(row);
                return [&, at, leads] {
                    started[at] = true;
                    return convertPhoto(sources[at].path, images, stems[at], taskRecords, fold,
                                        conversion, leads);
                };
            },
            [&watch] { watch.pumpEvents(); });
        batchpipeline::AheadFeeder<Converted>& feeder = *feederHolder;
        const auto pump = [&] {
            watch.pumpEvents();
            return !modMain::gCancel;
        };

        // The program's own pictures are written while the first photos are converted.
        if (!sources.empty())
            feeder.submitWhileRoom(0);
        for (const QString& picture : pictures) {
            if (!albumpictures::fncWritePicture(picture, images, &pictureProblem)) {
                pipeline.cancel();
                break;
            }
        }

        for (std::size_t i = 0; i < sources.size() && pictureProblem.isEmpty(); ++i) {
            watch.pumpEvents();
            if (modMain::gCancel) {
                modMain::gCancel = false;
                outcome.cancelled = true;
                break;
            }
            feeder.submitWhileRoom(int(i));
            const AlbumSource& source = sources[i];
            watch.working(int(i) + 1, source.text);
            modGlobalErrorHandling::gCurrentActivity =
                QStringLiteral("Adding %1 to the web album").arg(source.path);
            const std::optional<Converted> arrived = feeder.take(int(i), pump);
            if (!arrived) { // pressed while the run waited for this photo: it stays out
                modMain::gCancel = false;
                outcome.cancelled = true;
                break;
            }
            const Converted& converted = *arrived;
            taken = i + 1;
            modGlobalErrorHandling::subReplayReports(converted.reports);
            albummarkup::AlbumPage page;
            page.text = source.text;
            page.fileStem = stems[i];
            page.description = source.description;
            const albumpictures::ConvertedPhoto& photo = converted.photo;
            if (photo.ok) {
                page.size = photo.size;
                page.thumbnailSize = photo.thumbnailSize;
                page.metadata = metadataRows(captions, source.path, metadataBox);
                pages.push_back(page);
            } else {
                outcome.failures << QStringLiteral("%1: %2").arg(source.path, photo.problem);
            }
            watch.progress(int(i) + 1);
        }
        // The photos under way stop where they are, while the window answers.
        pipeline.cancel();
        batchpipeline::fncRunAside(
            [&] {
                feederHolder.reset();
                pipelineHolder.reset();
            },
            [&watch] { watch.pumpEvents(); });
    }
    // Photos converted ahead of a cancel belong to no page: their pictures go.
    for (std::size_t row = taken; row < sources.size(); ++row) {
        if (!started[row])
            continue;
        QFile::remove(images + stems[row] + QStringLiteral(".jpg"));
        QFile::remove(images + stems[row] + QStringLiteral("_thumb.jpg"));
    }
    if (!pictureProblem.isEmpty()) {
        watch.finished();
        return fail(pictureProblem, 5);
    }

    // The pages and the index are written beside the window: an album of a thousand photos
    // has a thousand pages, a good part of a second's work.
    watch.writingPages();
    const PagesWritten written = writePagesBeside(
        watch, folder, style, pages, batchpipeline::fncPhotosInFlight(limits));
    // A Cancel pressed meanwhile comes too late to leave a photo out.
    modMain::gCancel = false;
    outcome.pages = written.pages;
    if (!written.problem.isEmpty()) {
        watch.finished();
        return fail(written.problem, written.line);
    }
    const QString index = folder + QStringLiteral("index.htm");
    outcome.indexWritten = true;
    outcome.indexPath = index;
    watch.finished();
    return outcome;
}

} // namespace albumgenerator
