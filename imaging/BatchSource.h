#pragma once
// Reading the batch's source images one ahead of the loop.
//
// While the loop works on image i (tasks, naming, encoding), a worker reads and decodes image
// i + 1. JPEG files are decoded by libjpeg-turbo in the worker; when the task list starts with a
// resize that shrinks the image, they are decoded at the largest DCT scale (1/2, 1/4, 1/8) that
// still covers the resized size, and the batch applies that first resize itself. Everything
// that touches the image box stays on the loop's thread; the loop takes the images in basket
// order, so its progress and cancel are those of a plain loop.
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
    QSize size; // when not by percent
    // The size the row gives an image of `source`; nullopt when it does not shrink it.
    std::optional<QSize> target(QSize source) const;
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
    // Runs the task list in batch mode; when the first row was folded into the decode, it is
    // applied here as a resize to its exact size, then the other rows run.
    bool runTasks(const QAbstractItemModel& lvEditBatch, ImageBox& box, QString* failure);
    // True when the pixels were decoded here; false when the box will read the file itself.
    bool hasDecodedPixels() const { return !m_pixels.isNull(); }

  private:
    friend class BatchSourcePipeline;
    QString m_path;
    QByteArray m_bytes; // the whole file, for its metadata
    QImage m_pixels;    // decoded in the worker; null: the box loads the file itself
    QSize m_sourceSize; // from the JPEG header, upright
    std::optional<QSize> m_firstResizeTarget; // set when m_pixels is a reduced decode
    FirstResize m_firstResize;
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
    static LoadedSource read(const QString& path, std::optional<FirstResize> firstResize);

  private:
    static LoadedSource readAhead(const QString& path, std::optional<FirstResize> firstResize);
    void start(int row);

    std::vector<QString> m_paths;
    std::optional<FirstResize> m_firstResize;
    int m_pendingRow = -1;
    std::future<LoadedSource> m_pending;
};

// Puts the source of a batch row into the box: the formats the box reads itself (tiff, tif, jpeg,
// jpg, psd, bmp, pcx, gif, png by the extension, any case) from the read-ahead source, any other
// through the general loader (LoadPic). False with the reason when the image cannot be read;
// `picture`, when given, receives what the general loader read.
bool fncLoadBatchImage(LoadedSource& loaded, const QString& path, ImageBox& box, bool tasksWillRun,
                       QString* problem, QImage* picture = nullptr);

// Reads the first row of the task list as a shrinking resize, when it is one that the batch may
// fold into the decode: kind 3 by a percentage or to a size (the size the row gives depends on
// the source's size alone; the resampling of the box is still honoured when it is applied).
std::optional<FirstResize> fncFirstResize(const QAbstractItemModel& lvEditBatch);

// Held by a worker thread while it loads a source that the fast JPEG road did not decode
// (!LoadedSource::hasDecodedPixels()): those decoders keep state of their own, so such sources
// are loaded one at a time whatever the number of workers.
std::mutex& fncGeneralLoaderLock();
