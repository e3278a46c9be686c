#pragma once
// Reading the batch's source images one ahead of the loop.
//
// While the loop works on image i (tasks, naming, encoding), a worker reads and decodes image
// i + 1. JPEG files are decoded by libjpeg-turbo in the worker, their rows laid straight into the
// upright picture. When the task list starts with a resize that shrinks the image, they are
// decoded at the largest DCT scale (1/2, 1/4, 1/8) that still covers the resized size, and the
// batch applies that first resize itself; when it starts with a rotation by quarter turns, the
// decode lays the rows out turned and the row costs neither a pass nor a second picture.
// Everything that touches the image box stays on the loop's thread; the loop takes the images in
// basket order, so its progress and cancel are those of a plain loop.
#include "MappedFile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ImageBox;
class QAbstractItemModel;

// The first task row when it shrinks the image to a size known from the source's size alone.
struct FirstResize {
    bool byPercent = true;
    double percent = 100;
    QSize size;               // when not by percent
    bool retainRatio = false; // to a size: each photo fitted inside `size` (fncRetainRatioSize)
    // The size the row gives an image of `source`; nullopt when it does not shrink it.
    std::optional<QSize> target(QSize source) const;
};

// What the decode does of the task list's first row.
struct FirstRowFold {
    std::optional<FirstResize> resize; // a shrinking resize: a reduced decode
    int quarterTurns = 0; // a rotation by 90, 180 or 270 degrees (1 to 3 turns counter-clockwise)
    bool foldsRow() const { return resize.has_value() || quarterTurns != 0; }
};

// A source read (and possibly decoded) ahead of the loop.
class LoadedSource {
  public:
    // Puts the image and its metadata into the box; false with the reason when it cannot.
    // tasksWillRun: the task list runs next (else a reduced decode is not used).
    bool loadInto(ImageBox& box, bool tasksWillRun, QString* problem);
    // The size of the source file's image (not of a reduced decode).
    int sourceWidth(const ImageBox& box) const;
    int sourceHeight(const ImageBox& box) const;
    // Runs the task list in batch mode; when the first row was folded into the decode, a resize
    // is applied here to its exact size, a rotation is done already, and the other rows run.
    bool runTasks(const QAbstractItemModel& lvEditBatch, ImageBox& box, QString* failure);
    // True when the pixels were decoded here; false when the box will read the file itself.
    bool hasDecodedPixels() const { return !m_pixels.isNull(); }

  private:
    friend class BatchSourcePipeline;
    QString m_path;
    QByteArray m_bytes;                                   // the whole file, for its metadata
    std::shared_ptr<const mappedfile::Mapping> m_mapping; // holds m_bytes of a large file
    QImage m_pixels;    // decoded in the worker; null: the box loads the file itself
    QSize m_sourceSize; // from the JPEG header, upright
    std::optional<QSize> m_firstResizeTarget; // set when m_pixels is a reduced decode
    FirstResize m_firstResize;
    bool m_turned = false; // m_pixels were decoded turned by the first row's rotation
};

class BatchSourcePipeline {
  public:
    // paths: the basket's files in order; the first row of the task list decides the decode.
    BatchSourcePipeline(std::vector<QString> paths, const QAbstractItemModel& lvEditBatch);
    ~BatchSourcePipeline();
    BatchSourcePipeline(const BatchSourcePipeline&) = delete;
    BatchSourcePipeline& operator=(const BatchSourcePipeline&) = delete;

    // The source of `row`; starts reading row + 1. Rows are taken in increasing order.
    LoadedSource take(int row);
    // Reads one source on the calling thread, as take does.
    static LoadedSource read(const QString& path, const FirstRowFold& fold);

  private:
    static LoadedSource readAhead(const QString& path, const FirstRowFold& fold);
    void start(int row);

    std::vector<QString> m_paths;
    FirstRowFold m_fold;
    int m_pendingRow = -1;
    std::future<LoadedSource> m_pending;
};

// Puts the source of a batch row into the box: the formats the box reads itself (tiff, tif, jpeg,
// jpg, psd, bmp, pcx, gif, png by the extension, any case) from the read-ahead source, any other
// through the general loader (LoadPic). False with the reason when the image cannot be read;
// `picture`, when given, receives what the general loader read.
bool fncLoadBatchImage(LoadedSource& loaded, const QString& path, ImageBox& box, bool tasksWillRun,
                       QString* problem, QImage* picture = nullptr);

// Reads the first row of the task list as one the batch may fold into the decode: kind 3 by a
// percentage or to a size that shrinks (the size the row gives depends on the source's size
// alone; the resampling of the box is still honoured when it is applied), or kind 2 by a whole
// number of quarter turns (exact whatever the resampling, and the back colour shows nowhere).
FirstRowFold fncFirstRowFold(const QAbstractItemModel& lvEditBatch);

// Held by a worker thread while it loads a source that the fast JPEG road did not decode
// (!LoadedSource::hasDecodedPixels()): those decoders keep state of their own, so such sources
// are loaded one at a time whatever the number of workers.
std::mutex& fncGeneralLoaderLock();
