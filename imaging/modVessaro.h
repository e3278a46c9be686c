#pragma once
// The batch JPEG save: every basket image in basket order is loaded into the working box, given
// the task list when asked, named, stamped with the EXIF and IPTC templates and "Software", and
// saved as a JPEG with the batch options of gSetup.BatchSaveSettings (read for every image).
//
// One image at a time, as the basket orders them; the observer sees the progress, pumps events
// before each image and so lets the user cancel (modMain::gCancel, cleared when the loop stops on
// it; the photos under way then stop where they are, and none is written after the cancel).
// An image that cannot be read, whose tasks fail or that cannot be written is a failed item
// and the batch goes on; the summary tells every outcome, for the caller to show. No output
// replaces a file this run wrote or the source of a basket row still to come: such a name takes
// the next free suffix "_2", "_3". Before anything is written, a batch that would write over its
// own source photos asks the observer once, and a missing destination folder is made; when either
// fails, nothing is written and the summary says why. Every file is written whole (temporary file,
// then rename).
#include "BatchObserver.h"
#include "BatchSource.h"
#include "TaskRecord.h"

#include <QImage>
#include <optional>
#include <vector>

class ImageBox;
class QAbstractItemModel;

namespace modVessaro {

// The shared facilities a run's workers may reach for, made ready on the GUI thread: the fonts
// for the Text task and for what another picture's reader may draw (the watermark's picture, a
// source outside the box formats), the frame artwork for the Mask, Frame and Shadow tasks. The
// artwork takes longer to load than a small photo takes to save; a run that needs neither starts
// at once.
struct WorkerNeeds {
    bool fonts = true;
    bool frameArtwork = true;
};
WorkerNeeds fncWorkerNeeds(const std::vector<TaskRecord>& taskRecords,
                           const std::vector<QString>& paths);

// Prepares, on the GUI thread, the shared facilities that photos worked on by worker threads use
// (the metadata library, and the frame artwork and fonts as `needs` says), before any worker
// needs them.
void subPrepareForWorkers(WorkerNeeds needs = {});

// Whether the task list, its first row folded into the decode as `fold` says, holds a second
// picture of a photo at some row (fncRowHoldsTwoPictures).
bool fncTaskListHoldsTwoPictures(const std::vector<TaskRecord>& taskRecords,
                                 const FirstRowFold& fold);

// Roughly the bytes a photo takes while it is worked on (its decode, and a second picture when
// the task list holds one), as the batch and the album weigh it against their memory budget;
// fold is the task list's (fncFirstRowFold).
qint64 fncEstimatedPhotoCost(const QString& path, const FirstRowFold& fold, bool secondPicture);

// lvPages: the basket (BasketItem columns, the file's path as the tag of column 0); lvEditBatch:
// the task list; box: the working image box; observer and picTiff may be null (picTiff receives
// the last picture read through the general loader). True when the loop ran to its end, was
// cancelled (also by a No to replacing the originals) or the basket was empty, and no image
// failed. The summary, when asked for, tells each image's outcome.
bool fncSaveSinglePage(const QAbstractItemModel& lvPages, const QAbstractItemModel& lvEditBatch,
                       ImageBox& box, BatchObserver* observer, QImage* picTiff = nullptr,
                       BatchSummary* summary = nullptr);

} // namespace modVessaro
