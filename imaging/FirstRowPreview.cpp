#include "FirstRowPreview.h"

#include "BatchSource.h"
#include "ImageBox.h"
#include "ReaderTable.h"
#include "TaskListRows.h"
#include "modFileSystem.h"
#include "modProcessTasks.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardItemModel>
#include <algorithm>
#include <mutex>

namespace {

// What the kept picture was made of: a replay after each confirm, removal or move asks again for
// the same file and row, and the decode need not be done again.
struct FoldedRowKey {
    QString path;
    qint64 fileSize = -1;
    QDateTime modified;
    TaskRecord first;
    QSize shownSize;
    bool operator==(const FoldedRowKey&) const = default;
};

struct KeptPicture {
    std::mutex lock;
    std::optional<FoldedRowKey> key;
    QImage picture;
};

KeptPicture& kept() {
    static KeptPicture picture;
    return picture;
}

// The batch's plan for the first row when it folds it into its decode of the file; nullopt when
// it does not. Reads no file.
std::optional<FirstRowFold> foldOf(const QString& path, const TaskRecord& first, QSize shownSize,
                                   QStandardItemModel& list) {
    if (path.isEmpty() || !readertable::boxReads(modFileSystem::fncGetFileExtension(path)))
        return std::nullopt;
    subAppendTaskRecord(list, first);
    const FirstRowFold fold = fncFirstRowFold(list);
    if (!fold.resize || !fold.resize->target(shownSize))
        return std::nullopt;
    return fold;
}

} // namespace

std::optional<QImage> fncBatchFirstRowPicture(const QString& path, const TaskRecord& first,
                                              QSize shownSize) {
    QStandardItemModel list;
    const std::optional<FirstRowFold> fold = foldOf(path, first, shownSize, list);
    if (!fold)
        return std::nullopt;
    const QFileInfo file(path);
    const FoldedRowKey key{path, file.size(), file.lastModified(), first, shownSize};
    {
        const std::lock_guard hold(kept().lock);
        if (kept().key == key)
            return kept().picture;
    }
    // The batch's own steps for this photo: the read-ahead decode, the box it loads, the row.
    LoadedSource loaded = BatchSourcePipeline::read(path, *fold);
    if (!loaded.hasDecodedPixels())
        return std::nullopt;
    ImageBox box;
    if (!loaded.loadInto(box, true, nullptr))
        return std::nullopt;
    // A file written anew since the preview read it is not the picture shown.
    if (QSize(loaded.sourceWidth(box), loaded.sourceHeight(box)) != shownSize)
        return std::nullopt;
    // A failure is left to the ordinary road, which reports it as a preview run does.
    QString failure;
    if (!loaded.runTasks(list, box, &failure))
        return std::nullopt;
    const std::lock_guard hold(kept().lock);
    kept().key = key;
    kept().picture = box.Picture();
    return kept().picture;
}

PreviewRun fncPreviewRun(const QString& path, const QImage& picture,
                         const std::vector<TaskRecord>& records,
                         const std::function<bool()>& wanted, const QByteArray& profile) {
    PreviewRun run;
    modGlobalErrorHandling::ReportCollector collector;
    ImageBox box;
    if (!box.LoadImageData(7, ImageSnapshot{picture})) {
        run.picture = picture;
        return run;
    }
    box.setShownColourProfile(profile);
    int firstRow = 0;
    if (!records.empty()) {
        const std::optional<QImage> folded =
            fncBatchFirstRowPicture(path, records.front(), picture.size());
        if (folded && box.LoadImageData(7, ImageSnapshot{*folded}))
            firstRow = 1;
    }
    // Row by row, each with its own number in what it reports.
    QStandardItemModel list;
    run.ok = true;
    for (int row = 0; row < int(records.size()) && run.ok; ++row) {
        subAppendTaskRecord(list, records[std::size_t(row)]);
        if (row < firstRow)
            continue;
        if (wanted && !wanted())
            return {};
        run.ok = modProcessTasks::subProcessRows(list, box, row, nullptr);
    }
    run.picture = box.Picture();
    run.reports = std::move(collector.reports);
    return run;
}

QString fncTakeRowFailures(std::vector<modGlobalErrorHandling::ErrorReport>& reports) {
    QStringList failures;
    const auto rowFailure = [&failures](const modGlobalErrorHandling::ErrorReport& report) {
        if (report.routine != QLatin1String("subProcessPages"))
            return false;
        failures << report.description;
        return true;
    };
    reports.erase(std::remove_if(reports.begin(), reports.end(), rowFailure), reports.end());
    return failures.join(QLatin1Char('\n'));
}

bool fncReplayTaskList(QString path, const QItemSelectionModel* lvEdit,
                       const QAbstractItemModel& lvEditBatch, ImageBox& box,
                       const QItemSelectionModel* lvEditPreview,
                       const AnsweringRunner& runAnswering,
                       const std::function<void(const QString&)>& tellFailure) {
    const std::vector<TaskRecord> records =
        modProcessTasks::fncPreviewRunRecords(lvEdit, lvEditBatch, lvEditPreview);
    if (records.empty())
        return true;
    if (!box.HasImage()) // the engine tells what a row finds without a picture
        return modProcessTasks::subProcessPages(lvEdit, lvEditBatch, box, lvEditPreview, false);
    const QImage shown = box.Picture();
    PreviewRun run;
    const QByteArray profile = box.colourProfile();
    const auto work = [&] { run = fncPreviewRun(path, shown, records, {}, profile); };
    const quint64 handovers = box.PictureHandovers();
    if (runAnswering)
        runAnswering(work);
    else
        work();
    // The user stepped to another photo meanwhile: this run's photo is one they moved past.
    if (box.PictureHandovers() != handovers)
        return false;
    if (tellFailure)
        if (const QString failure = fncTakeRowFailures(run.reports); !failure.isEmpty())
            tellFailure(failure);
    modGlobalErrorHandling::subReplayReports(run.reports);
    if (!run.picture.isNull())
        box.LoadImageData(7, ImageSnapshot{run.picture});
    return run.ok;
}
