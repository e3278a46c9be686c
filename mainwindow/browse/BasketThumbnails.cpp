#include "BasketThumbnails.h"

#include "FolderListing.h"
#include "PreviewLoader.h"

#include <QMutex>
#include <QThreadPool>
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
    QThreadPool::globalInstance()->start([mail, generation, ticket, path, thumbSize, pixelRatio] {
        Result result;
        result.ticket = ticket;
        if (mail->generation == generation) {
            result.thumbnail = FolderListing::fncLoadThumbnail(path, thumbSize, pixelRatio,
                                                               result.width, result.height);
            if (result.thumbnail.isNull() && mail->generation == generation)
                result.unreadable = PreviewLoader::fncLeftOutReason(path);
        }
        QMutexLocker locked(&mail->lock);
        if (!mail->context || mail->generation != generation)
            return;
        mail->results.emplace_back(generation, std::move(result));
        if (!std::exchange(mail->posted, true))
            QMetaObject::invokeMethod(
                mail->context, [mail] { mail->take(); }, Qt::QueuedConnection);
    });
    return ticket;
}

void BasketThumbnails::subDropAll() {
    QMutexLocker locked(&mMail->lock);
    ++mMail->generation;
    mMail->results.clear();
    mPending = 0;
}

void BasketThumbnails::subTakeResults() {
    std::vector<std::pair<quint64, Result>> results;
    quint64 generation = 0;
    {
        QMutexLocker locked(&mMail->lock);
        results.swap(mMail->results);
        mMail->posted = false;
        generation = mMail->generation;
    }
    for (const auto& [madeIn, result] : results) {
        // Dropped while this batch waited, possibly by the callback itself.
        if (madeIn != generation || mMail->generation != generation)
            continue;
        --mPending;
        mDeliver(result);
    }
}
