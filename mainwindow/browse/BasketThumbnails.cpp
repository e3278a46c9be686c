#include "BasketThumbnails.h"

#include "BackgroundPool.h"
#include "FolderListing.h"
#include "ImageBox.h"
#include "PreviewLoader.h"
#include "RegularFile.h"
#include "clsFileInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

// Shared by the owner and the workers, so a worker finishing after the owner is gone still has
// somewhere to put its result. `context` is cleared, under the lock, before the owner goes.
struct BasketThumbnails::Mailbox {
    QMutex lock;
    QObject* context = nullptr;
    std::function<void()> take;
    std::vector<std::pair<quint64, Result>> results; // generation, result
    bool posted = false;
    std::atomic<quint64> generation = 0;
};

namespace {

// Fills `result` for the file at `path`; `wanted` says whether the result is still awaited, so
// that a dropped request stops before its slow steps.
template <typename Wanted>
void subCheck(const QString& path, QSize thumbSize, double pixelRatio,
              BasketThumbnails::Result& result, const Wanted& wanted) {
    const QFileInfo info(path);
    if (!info.exists()) {
        // A name the list holds in bytes no character set defines: the file may well be there,
        // but cannot be asked for by that name.
        result.unreadable = FolderListing::fncNameUndecodable(path)
                                ? PreviewLoader::fncUnreadableReason(path, {})
                                : FolderListing::fncBrokenLinkReason(path);
        result.gone = result.unreadable.isEmpty();
        return;
    }
    // Only regular files, checked on the open file: a pipe or a device named like a photo (even
    // one put in its place after a look by name) could otherwise hold the worker for ever.
    QFile file;
    QString why;
    if (!info.isFile() || !regularfile::open(file, path, &why)) {
        result.unreadable = info.isFile() ? QStringLiteral("it cannot be opened: ") + why
                                          : QStringLiteral("it is not a regular file");
        return;
    }
    file.close();
    result.bytes = info.size();
    result.type = clsFileInfo::fncTypeName(QMimeDatabase().mimeTypeForFile(info), info.fileName());
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) {
        ImageBox pages;
        const int count = pages.PageCount(path);
        // A file that moved or cannot be opened now (something else stands at its name) is told
        // as such, and nothing else is read by its name.
        if (count == 0 && pages.LastError().number == long(ImageBoxErrorCode::FileNotFound)) {
            result.unreadable = pages.LastError().description;
            return;
        }
        result.pages = std::max(1, count);
        if (result.pages >= 2)
            return;
    }
    result.thumbnail =
        FolderListing::fncLoadThumbnail(path, thumbSize, pixelRatio, result.width, result.height);
    if (result.thumbnail.isNull() && wanted())
        result.unreadable = PreviewLoader::fncLeftOutReason(path);
}

} // namespace

BasketThumbnails::BasketThumbnails(Deliver deliver)
    : mDeliver(std::move(deliver)), mMail(std::make_shared<Mailbox>()) {
    mMail->context = &mContext;
    mMail->take = [this] { subTakeResults(); };
}

BasketThumbnails::~BasketThumbnails() {
    QMutexLocker locked(&mMail->lock);
    mMail->context = nullptr;
    mMail->take = nullptr;
    ++mMail->generation;
}

quint64 BasketThumbnails::fncRequest(const QString& path, QSize thumbSize, double pixelRatio) {
    const quint64 ticket = mNextTicket++;
    const quint64 generation = mMail->generation;
    ++mPending;
    std::shared_ptr<Mailbox> mail = mMail;
    // Behind the folder view's reads, which the user waits for row by row.
    constexpr int kBehindListing = -1;
    backgroundpool::subStart(
        [mail, generation, ticket, path, thumbSize, pixelRatio] {
            Result result;
            result.ticket = ticket;
            if (mail->generation == generation)
                subCheck(path, thumbSize, pixelRatio, result,
                         [&] { return mail->generation == generation; });
            QMutexLocker locked(&mail->lock);
            if (!mail->context || mail->generation != generation)
                return;
            mail->results.emplace_back(generation, std::move(result));
            if (!std::exchange(mail->posted, true))
                QMetaObject::invokeMethod(
                    mail->context, [mail] { mail->take(); }, Qt::QueuedConnection);
        },
        kBehindListing);
    return ticket;
}

void BasketThumbnails::subDropAll() {
    QMutexLocker locked(&mMail->lock);
    ++mMail->generation;
    mMail->results.clear();
    mTaken.clear();
    mPending = 0;
}

void BasketThumbnails::subTakeResults() {
    quint64 generation = 0;
    {
        QMutexLocker locked(&mMail->lock);
        for (auto& result : mMail->results)
            mTaken.push_back(std::move(result));
        mMail->results.clear();
        mMail->posted = false;
        generation = mMail->generation;
    }
    // Handed over a slice at a time: while the window was busy (a batch starting, a sort) the
    // results of hundreds of files may have come in, and the window answers between slices.
    constexpr int kSliceMs = 20;
    QElapsedTimer slice;
    slice.start();
    while (!mTaken.empty() && (slice.elapsed() < kSliceMs)) {
        const auto [madeIn, result] = std::move(mTaken.front());
        mTaken.pop_front();
        // Dropped while this batch waited, possibly by the callback itself.
        if (madeIn != generation || mMail->generation != generation)
            continue;
        --mPending;
        mDeliver(result);
    }
    if (!mTaken.empty())
        QMetaObject::invokeMethod(
            &mContext, [this] { subTakeResults(); }, Qt::QueuedConnection);
}
