#pragma once
// The preview's road for a task list whose first row the batch folds into its decode.
//
// The batch shrinks a JPEG photo by a first resize partly in the decode (BatchSource): the picture
// it gets after that row is a little different from a resize of the whole picture. So that the
// preview shows what the batch writes, the preview takes that row's picture by the batch's own
// road. Every other first row, and pictures the batch reads by the ordinary road (captured or
// scanned, TIFF, PNG and the like), keep the road they have: the row applied to the picture shown.
#include "TaskRecord.h"
#include "modGlobalErrorHandling.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class ImageBox;
class QAbstractItemModel;
class QItemSelectionModel;

// The picture the batch makes of the file at `path` by `first` standing first in the task list,
// when the batch folds that row into a reduced-size decode of the file. nullopt when it would not
// (the row is no shrinking resize, the file is none the batch decodes itself, `path` is empty) or
// the file no longer holds a picture of `shownSize`, the upright size the preview shows of it.
// Safe on any thread; the last picture made is kept for replays of the same file and row.
std::optional<QImage> fncBatchFirstRowPicture(const QString& path, const TaskRecord& first,
                                              QSize shownSize);

// What a preview run of `records` made of a picture.
struct PreviewRun {
    QImage picture; // with the rows applied, or those before a row that failed
    bool ok = false;
    // What the failing row reported, gathered for the window's thread to pass on.
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
};

// A preview run of `records` (modProcessTasks::fncPreviewRunRecords) on `picture`, which the
// preview read from `path` (empty when from no file): the first row by the batch's road where
// fncBatchFirstRowPicture gives it, every other row as the batch works it, in a box of its own.
// Safe on any thread; it touches no window and no model of the window's. Before each row it asks
// `wanted`, when given: a run nobody waits for any more ends there with nothing. `profile` is the
// colour profile the picture's numbers are meant in (ImageBox::colourProfile).
PreviewRun fncPreviewRun(const QString& path, const QImage& picture,
                         const std::vector<TaskRecord>& records,
                         const std::function<bool()>& wanted = {}, const QByteArray& profile = {});

// Takes out of `reports` what the engine reported of a row it could not apply, and gives it (the
// descriptions, one a line; empty when no row failed): a preview says that in a line of its own
// rather than through the error reporter.
QString fncTakeRowFailures(std::vector<modGlobalErrorHandling::ErrorReport>& reports);

// Runs work on a worker while the window keeps answering, and returns when it is done.
using AnsweringRunner = std::function<void(const std::function<void()>&)>;

// A preview run of the task list on the picture in `box`, which the preview read from `path`
// (empty when from no file), as modProcessTasks::subProcessPages runs it, but worked by
// fncPreviewRun: through `runAnswering` when one is given (the window's thread passes its own, so
// that the window keeps painting while the rows are worked), else right here. When another picture
// is put into the box meanwhile, the run ends with false and reports nothing. `path` is a copy:
// the window may show another file, and name it, while the run works. With `tellFailure`, a row
// that cannot be applied is told there (fncTakeRowFailures) instead of to the error reporter.
bool fncReplayTaskList(QString path, const QItemSelectionModel* lvEdit,
                       const QAbstractItemModel& lvEditBatch, ImageBox& box,
                       const QItemSelectionModel* lvEditPreview,
                       const AnsweringRunner& runAnswering = {},
                       const std::function<void(const QString&)>& tellFailure = {});
