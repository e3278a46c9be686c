#pragma once
// Checks the files an opened basket file lists on the thread pool and hands each result back on
// the GUI thread: whether the file is still there and can be opened, its size and type, a TIFF's
// page count, and (for a single image) its thumbnail and the image's size.
//
// A request gives a ticket; its result arrives later through the callback given at construction,
// on the thread that owns this object, with the same ticket. Results come in batches, so a
// basket of thousands of photos costs the window a few short handlings, not one per photo; a
// batch is handed over in slices of a few milliseconds, with the window's events between them.
// Dropping (a cleared basket, another basket opened) means no result of an earlier request ever
// arrives, and requests not yet started read nothing. Destroying this object drops all.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class BasketThumbnails {
  public:
    struct Result {
        quint64 ticket = 0;
        bool gone = false; // the file is no longer on the disk (the rest is left empty)
        qint64 bytes = 0;
        QString type; // as the shell names it (clsFileInfo::fncTypeName)
        // A TIFF of several pages has no thumbnail here: its pages are split on the GUI thread.
        int pages = 1;
        QImage thumbnail; // null when no decoder reads the file, or for several pages
        int width = -1;   // the image's own size when the loader reported it
        int height = -1;
        QString unreadable; // why, in words for the user, when a single image has no thumbnail
    };
    using Deliver = std::function<void(const Result&)>;

    explicit BasketThumbnails(Deliver deliver);
    ~BasketThumbnails();
    BasketThumbnails(const BasketThumbnails&) = delete;
    BasketThumbnails& operator=(const BasketThumbnails&) = delete;

    quint64 fncRequest(const QString& path, QSize thumbSize, double pixelRatio);
    // The ticket the next request gets; tickets count up by one.
    quint64 fncNextTicket() const { return mNextTicket; }
    void subDropAll();
    // Requests whose result has not arrived yet (dropped ones do not count).
    int fncPending() const { return mPending; }

  private:
    struct Mailbox;
    void subTakeResults();

    Deliver mDeliver;
    std::shared_ptr<Mailbox> mMail;
    // Results taken from the mailbox and not yet handed over (generation, result).
    std::deque<std::pair<quint64, Result>> mTaken;
    QObject mContext;
    quint64 mNextTicket = 1;
    int mPending = 0;
};
