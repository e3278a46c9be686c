#pragma once
// Keeps the folder view's rows in step with their folder while it changes on disk: files added,
// removed, renamed or saved anew (a new file put in the old one's place) show within about a
// second, without the folder being listed anew, so the rows the user chose stay chosen.
//
// The folder is watched (one watch, on the folder shown). A change is taken in once the folder
// has been quiet for a moment, and at the latest three quarters of a second after the first
// change not yet taken in: a folder that fills steadily shows its new files as they come, one
// changing faster is followed as often as that allows. The folder's names, with each file's size
// and time of change, are read on the folder view's own pool (see BackgroundPool.h) and compared
// with the rows: the rows of files that are gone go at once; the facts of new files and of files
// written since their row was made are read on that pool and put in as they come, in name order
// (or the list's sort when it is sorted). The watch tells nothing of a file's contents changing in
// place, so a folder holding a file written to just now (one still being copied in) is looked at
// again a second later, until its files settle.
//
// While the caller is busy (a listing, an add reading the rows by their place), changes wait.
//
// The folder's parent is watched too, for the folder's own name: a folder moved away takes its
// watch with it, and one removed and made again is another folder. Either way the folder under
// the name is watched anew before it is read. A folder that is gone is also looked for once a
// second (its parent may be gone too), and taken in as a change when it is back.
#include "FolderListing.h"
#include "modListViewDrapDrop.h"

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QStandardItemModel>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

class FolderFollower : public QObject {
    Q_OBJECT

  public:
    // How rows are made at the time of a change.
    struct RowForm {
        FolderListing::ViewMode mode = FolderListing::ViewMode::Thumbnail;
        QSize thumbSize{40, 40};
        double pixelRatio = 1.0;
        quint8 sizeStyle = 0;
        QImage genericIcon;
    };

    FolderFollower(QStandardItemModel& rows, const modListViewDrapDrop::SortState& sort,
                   QObject* parent = nullptr);
    ~FolderFollower() override;

    // Follows `folder` from now on, whose rows were just listed (or are about to be); empty
    // follows nothing. Changes of the folder followed before are dropped. False when the system
    // does not watch the folder (it is gone, or its limit of watches is reached): the caller may
    // say so.
    bool fncFollow(const QString& folder);
    QString fncFolder() const { return mFolder; }
    // Takes the folder's changes in now, as a change on disk would once it settles.
    void subTakeChanges();
    // True while a change is being taken in or waits to be.
    bool fncBusy() const;

    std::function<RowForm()> rowForm;
    // True while changes must wait.
    std::function<bool()> busy;

  Q_SIGNALS:
    // Rows are about to be taken out or put in / were.
    void rowsChanging();
    void rowsChanged();
    // The folder followed can no longer be read (why, in words for the user).
    void folderProblem(const QString& problem);
    // The folder that could not be read is read again.
    void folderBack();

  private:
    struct Mailbox;
    struct Scan;
    void subNoteChange();
    void subStartScan();
    void subTakeScan(const Scan& scan);
    void subReadFacts(const QStringList& paths, const RowForm& form);
    void subTakeFacts();
    // Starts what waited for the reads under way: the next change.
    void subAfterWork();

    QStandardItemModel& mRows;
    const modListViewDrapDrop::SortState& mSort;
    QString mFolder;
    QString mParent; // watched for the folder's own name; empty for the root
    std::pair<quint64, quint64> mWatched{0, 0}; // the folder watched: device and inode
    QFileSystemWatcher mWatcher;
    QTimer mQuiet;   // runs out once the folder has been quiet for a moment
    QTimer mLongest; // runs out a second after the first change not yet taken in
    bool mScanning = false;
    int mReading = 0;    // files whose facts are being read
    bool mAgain = false; // a change came while the last one was being taken in
    QTimer mComeBack;    // looks for a folder that is gone
    bool mProblem = false; // the last scan could not read the folder
    RowForm mForm;       // of the reads under way
    QObject mContext;    // where the workers' results are delivered
    std::shared_ptr<Mailbox> mMail;
};
