#pragma once
// Which files of a folder the folder view lists, and the facts of one file that take reading the
// image: the thumbnail with the image's own size (thumbnail view), the header facts (details
// view) and the TIFF page count.
//
// FolderListingRun reads those facts for a whole listing on the thread pool, a bounded number of
// files ahead, and hands them out in listing order on the GUI thread, which waits for the next
// one only as long as it may before pumping window events again; so rows appear as they come
// and the window stays responsive. Abandoning a run (a new folder, cancel) drops the files not
// yet read; files being read finish on their own.
#include "clsFileInfo.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace FolderListing {

enum class ViewMode { Thumbnail, Details };

// Names of the folder's files matching the folder patterns (FolderFilePatterns.h), in name order;
// empty for a missing folder. A name that is not valid UTF-8 (written under a single-byte code
// page) comes as Qt reads it, its undecodable bytes as replacement characters: no path the
// program can hand on opens such a file, so it is listed to say so (fncNameUndecodable).
QStringList fncListFiles(const QString& folder);
// True when `path` is such a listed name: it holds a replacement character and no file goes by
// it.
bool fncNameUndecodable(const QString& path);
// For a link whose target is not there, why it cannot be opened ("it is a link to ..., which is
// not there"); empty for anything else.
QString fncBrokenLinkReason(const QString& path);
// Why `folder` cannot be listed, in words for the user (it is gone, or may not be read); empty
// when it can.
QString fncFolderProblem(const QString& folder);
// folder + "/" + name, without doubling a separator the folder already ends in.
QString fncFullPath(const QString& folder, const QString& name);

// Every listed file gets a row: one that no decoder reads has no thumbnail and shows the generic
// icon, so it can be chosen and the preview can tell why it is not shown.
struct FileFacts {
    QImage thumbnail; // thumbnail view only; null when no decoder reads the file
    int width = 0;    // the image's own size when the loader reported it
    int height = 0;
    QString resolution; // "640 x 480" (thumbnail view) or "640 X 480 X 24" (details view)
    int pages = 1;
    // The file's size, type and dates; `described` is false when the file could not be opened
    // (gone, locked, no regular file), and the row then shows none of them.
    bool described = false;
    clsFileInfo::ListedFacts file;
    // The file's size and time of change as it was read (fncStampOf): a later stamp that differs
    // tells that the file was written since.
    QString stamp;
};

// The size and time of last change of the file at `path`, as one text; empty when there is none.
QString fncStampOf(const QString& path);

// Reads what the row of one file needs, its size, type and dates included. Safe on any thread, and
// on several at once: the libraries that keep global state run in decoder helpers, one for each
// caller. `pixelRatio` is the screen's pixels to each of Qt's where the thumbnail is shown.
FileFacts fncReadFacts(const QString& path, ViewMode mode, QSize thumbSize,
                       double pixelRatio = 1.0);

// A thumbnail box of `thumbSize` (Qt's pixels) holding the file's image, made in the screen's
// own pixels with that ratio set, so a scaled display shows it sharp rather than enlarged, and in
// the screen's colours when the file carries a colour profile. Null
// when no decoder reads the file; width and height get the image's own size when known.
QImage fncLoadThumbnail(const QString& path, QSize thumbSize, double pixelRatio, int& width,
                        int& height);
// The same box made from a picture already in memory.
QImage fncScaleThumbnail(const QImage& picture, QSize thumbSize, double pixelRatio);

} // namespace FolderListing

class FolderListingRun {
  public:
    FolderListingRun(QString folder, QStringList names, FolderListing::ViewMode mode,
                     QSize thumbSize, double pixelRatio = 1.0);
    ~FolderListingRun();
    FolderListingRun(const FolderListingRun&) = delete;
    FolderListingRun& operator=(const FolderListingRun&) = delete;
    // Facts of file `index`, taken in order from 0. Waits for them while pumping window events.
    FolderListing::FileFacts take(int index);
    // The same without pumping: waits at most `waitMs` for them, and gives nothing when they are
    // not read by then (the caller pumps and asks again).
    std::optional<FolderListing::FileFacts> fncTakeWithin(int index, qint64 waitMs);
    int count() const { return static_cast<int>(mNames.size()); }
    const QString& name(int index) const { return mNames[index]; }
    QString path(int index) const;

  private:
    struct Shared;
    void subFillAhead();

    QString mFolder;
    QStringList mNames;
    FolderListing::ViewMode mMode;
    QSize mThumbSize;
    double mPixelRatio;
    int mNextToStart = 0;
    int mNextToTake = 0;
    int mAhead = 1;
    std::shared_ptr<Shared> mShared;
};
