#include "BatchSource.h"

#include "Geometry.h"
#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "JpegScaledDecode.h"
#include "ReaderTable.h"
#include "RegularFile.h"
#include "TaskListRows.h"
#include "TaskParamText.h"
#include "modFileSystem.h"
#include "modKindrel.h"
#include "modProcessTasks.h"

#include <QAbstractItemModel>
#include <QFile>

namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr qint64 kMaxDecodePixels = 400'000'000;

// Whether the table of readers lets the batch read a file beginning so ahead, its first row
// folded into the decode.
bool readAheadFolded(const QByteArray& head) {
    const readertable::FormatRow* row = readertable::rowOf(head, {});
    return head.size() > 3 && row && row->batch == readertable::BatchRead::FirstRowFolded;
}

} // namespace

std::optional<QSize> FirstResize::target(QSize source) const {
    QSize result = retainRatio ? modProcessTasks::fncRetainRatioSize(source, size) : size;
    if (byPercent) {
        auto side = [&](int extent) {
            return int(std::max(1.0, std::nearbyint(extent * double(float(percent)) / 100.0)));
        };
        result = QSize(side(source.width()), side(source.height()));
    }
    if (result.width() < 1 || result.height() < 1 || result.width() > source.width() ||
        result.height() > source.height() || result == source)
        return std::nullopt;
    return result;
}

namespace {

std::optional<FirstResize> shrinkingResize(const TaskRecord& row) {
    const auto toSize = taskparamtext::flag(row.p[0].trimmed());
    if (!toSize)
        return std::nullopt;
    FirstResize plan;
    plan.byPercent = !*toSize;
    if (plan.byPercent) {
        const auto percent = taskparamtext::small(row.p[1].trimmed());
        if (!percent || *percent < 1 || *percent >= 100)
            return std::nullopt;
        plan.percent = *percent;
    } else {
        const auto w = taskparamtext::whole(row.p[1].trimmed());
        const auto h = taskparamtext::whole(row.p[2].trimmed());
        if (!w || !h)
            return std::nullopt;
        plan.size = QSize(*w, *h);
        plan.retainRatio = modProcessTasks::fncResizeRetainsRatio(row.p[3]);
    }
    return plan;
}

// The counter-clockwise quarter turns of a rotation row, 0 when it is none or not whole quarters.
// Its other values must read as the row reads them, or the row would no longer fail as it does.
int quarterTurns(const TaskRecord& row) {
    const auto degrees = taskparamtext::small(row.p[1].trimmed());
    if (!taskparamtext::flag(row.p[0].trimmed()) || !degrees ||
        !taskparamtext::colour(row.p[2].trimmed()) || *degrees % 90 != 0)
        return 0;
    return ((*degrees / 90) % 4 + 4) % 4;
}

} // namespace

FirstRowFold fncFirstRowFold(const QAbstractItemModel& lvEditBatch) {
    FirstRowFold fold;
    if (lvEditBatch.rowCount() == 0)
        return fold;
    const TaskRecord row = fncTaskRecordAt(lvEditBatch, 0);
    const auto kind = taskparamtext::small(row.functionID.trimmed());
    if (kind == qint16(TaskType::Resize))
        fold.resize = shrinkingResize(row);
    else if (kind == qint16(TaskType::Rotate))
        fold.quarterTurns = quarterTurns(row);
    return fold;
}

bool LoadedSource::loadInto(ImageBox& box, bool tasksWillRun, QString* problem) {
    bool ok = false;
    if ((m_firstResizeTarget || m_turned) && !tasksWillRun)
        m_pixels = QImage(); // reduced or turned for a row that will not run: read it whole
    if (!m_pixels.isNull()) {
        ok =
            box.LoadDecoded(m_path, m_bytes, std::move(m_pixels), ImageBox::DecodedPixels::Upright);
        // The metadata came from the file's pages just now: a file changed under them is read
        // anew, as it now stands.
        if (m_mapping && m_mapping->changedWhileRead())
            ok = false;
        m_pixels = QImage();
        m_bytes.clear();
        m_mapping.reset();
        if (ok)
            return true;
        // The box refused the decoded pixels: it reads the file the ordinary way and reports.
        m_firstResizeTarget.reset();
        m_turned = false;
        m_sourceSize = QSize();
    }
    ok = box.LoadFile(m_path);
    if (!ok && problem)
        *problem = box.LastError().description;
    return ok;
}

bool fncLoadBatchImage(LoadedSource& loaded, const QString& path, ImageBox& box, bool tasksWillRun,
                       QString* problem, QImage* picture) {
    if (readertable::boxReads(modFileSystem::fncGetFileExtension(path)))
        return loaded.loadInto(box, tasksWillRun, problem);
    int w = 0, h = 0;
    QString why;
    const QImage read = modKindrel::LoadPic(path, LoadMode(0), -1, -1, 0x00FFFFFF, w, h, &why);
    if (picture && !read.isNull())
        *picture = read;
    const bool ok = !read.isNull() && box.setBitmapHandle(read);
    if (!ok && problem)
        *problem = read.isNull() ? why : box.LastError().description;
    return ok;
}

int LoadedSource::sourceWidth(const ImageBox& box) const {
    return m_sourceSize.isValid() ? m_sourceSize.width() : box.ImageWidth();
}

int LoadedSource::sourceHeight(const ImageBox& box) const {
    return m_sourceSize.isValid() ? m_sourceSize.height() : box.ImageHeight();
}

bool LoadedSource::runTasks(const QAbstractItemModel& lvEditBatch, ImageBox& box,
                            QString* failure) {
    if (m_turned)
        return modProcessTasks::subProcessRows(lvEditBatch, box, 1, failure);
    if (!m_firstResizeTarget)
        return modProcessTasks::subProcessPages(nullptr, lvEditBatch, box, nullptr, true, failure);
    // The first row, applied to the reduced decode: the same size it gives the whole image.
    const QSize target = *m_firstResizeTarget;
    if (QSize(box.ImageWidth(), box.ImageHeight()) != target) {
        const bool ok = m_firstResize.byPercent
                            ? box.ResizeTo(target.width(), target.height())
                            : box.ResizeResampled(target.width(), target.height());
        if (!ok) {
            *failure = box.LastError().description;
            return false;
        }
    }
    return modProcessTasks::subProcessRows(lvEditBatch, box, 1, failure);
}

LoadedSource BatchSourcePipeline::readAhead(const QString& path, const FirstRowFold& fold) {
    LoadedSource source;
    // Checked on the open file: a pipe put in the photo's place after a check by name would block.
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxFileBytes ||
        !readAheadFolded(file.peek(8)))
        return source; // read by the box, once: a large picture is costly to read twice
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    const QByteArray& bytes = contents.bytes;
    // A damaged or hostile file is left to the box's own reading, which reports it.
    if (!readAheadFolded(bytes) || imageclaim::refusal(bytes).refused())
        return source;
    const std::optional<QSize> stored = jpegscale::imageSize(bytes);
    if (!stored)
        return source;
    // The resize works on the upright picture; the decode lays the rows out upright, and turned
    // further when the first row is a rotation by quarter turns.
    const int orientation = imageorientation::read(bytes);
    const QSize size = imageorientation::uprightSize(*stored, orientation);
    const std::optional<QSize> target = fold.resize ? fold.resize->target(size) : std::nullopt;
    const pixelturn::Turn turn = pixelturn::Turn::upright(orientation)
                                     .then(pixelturn::Turn::counterClockwise(fold.quarterTurns));
    const QSize storedTarget = imageorientation::uprightSize(target.value_or(size), orientation);
    QImage pixels = jpegscale::decodeCovering(bytes, storedTarget, kMaxDecodePixels,
                                              jpegscale::DamagedTail::Refuse, turn);
    if (pixels.isNull())
        return source;
    if (!target && pixels.size() != turn.turnedSize(*stored))
        return source;
    if (target && pixels.size() != *target) {
        // The rest of the shrink, spread over the photo itself and not over the part of the last
        // stored row and column the reduced decode rounds up past its edge (that would stretch
        // it). Turned upright, that row or column may stand first.
        const QSizeF extent = QSizeF(size) * jpegscale::coveringScaleFactor(*stored, storedTarget);
        const QSize decoded = turn.turnedSize(pixels.size());
        const QPoint lastStored =
            turn.place(QPoint(decoded.width() - 1, decoded.height() - 1), decoded);
        const QPointF origin(lastStored.x() == 0 ? pixels.width() - extent.width() : 0.0,
                             lastStored.y() == 0 ? pixels.height() - extent.height() : 0.0);
        imageops::ImageResult fitted = imageops::resizeCovered(pixels, QRectF(origin, extent),
                                                               target->width(), target->height());
        if (!fitted.ok())
            return source;
        pixels = std::move(fitted.image);
    }
    if (contents.changedWhileRead())
        return source; // the box reads it anew and tells what it finds
    source.m_bytes = bytes;
    source.m_mapping = contents.mapping;
    source.m_pixels = std::move(pixels);
    source.m_sourceSize = size;
    source.m_firstResizeTarget = target;
    if (fold.resize)
        source.m_firstResize = *fold.resize;
    source.m_turned = fold.quarterTurns != 0;
    return source;
}

BatchSourcePipeline::BatchSourcePipeline(std::vector<QString> paths,
                                         const QAbstractItemModel& lvEditBatch)
    : m_paths(std::move(paths)) {
    // Resize to a size honours the box's resampling choice; a fresh box resamples smoothly.
    m_fold = fncFirstRowFold(lvEditBatch);
}

BatchSourcePipeline::~BatchSourcePipeline() {
    if (m_pending.valid())
        m_pending.wait();
}

void BatchSourcePipeline::start(int row) {
    m_pendingRow = row;
    m_pending = std::async(std::launch::async, readAhead, m_paths[row], m_fold);
}

LoadedSource BatchSourcePipeline::read(const QString& path, const FirstRowFold& fold) {
    LoadedSource source = readAhead(path, fold);
    source.m_path = path;
    return source;
}

LoadedSource BatchSourcePipeline::take(int row) {
    LoadedSource source;
    if (m_pendingRow == row && m_pending.valid())
        source = m_pending.get();
    else
        source = readAhead(m_paths[row], m_fold);
    source.m_path = m_paths[row];
    if (row + 1 < int(m_paths.size()))
        start(row + 1);
    return source;
}

std::mutex& fncGeneralLoaderLock() {
    static std::mutex lock;
    return lock;
}
