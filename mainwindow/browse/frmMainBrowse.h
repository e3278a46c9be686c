#pragma once
// The browsing aspect of the main window: the folder view (listing a folder chosen in the folder
// tree, its two view modes, keys, mouse and sorting), the preview of the selected file with its
// menus and toolbar, and the image basket (adding, moving, sorting, removing, basket files).
//
// It works on the controls frmMain designed and keeps the state the handlers share. The logic it
// drives lives in widget-free files beside it (FolderListing, FolderRows, ImageBasket,
// PreviewLoader, modListViewDrapDrop).
#include "BasketChanges.h"
#include "BasketFollower.h"
#include "FolderFollower.h"
#include "FolderListing.h"
#include "ImageBasket.h"
#include "MetadataList.h"
#include "PreviewLoader.h"
#include "modListViewDrapDrop.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class frmMain;
class QStandardItemModel;
class QTimer;
class QTreeView;
class QPersistentModelIndex;

class frmMainBrowse : public QObject {
    Q_OBJECT

  public:
    explicit frmMainBrowse(frmMain& window);
    ~frmMainBrowse() override;

    // --- folder view ------------------------------------------------------------------------
    void ftvBrowse_FolderSelected(const QString& path);
    void timerShowFiles_Timer();
    void subShowFilesInFolder(const QString& folder);
    void cmdThumbnailFolder_Click();
    void cmdDetailFolder_Click();
    void lvFolder_ColumnClick(int column);
    void lvFolder_DblClick();
    void lvFolder_ItemClick();
    void lvFolder_KeyPress(int character);
    // A key took the folder view or the basket to another row: it is shown, as a click shows it.
    void subShowKeyedRow(QStandardItemModel& list, const QModelIndex& current);
    void lvFolder_MouseUp(Qt::MouseButton button, const QPoint& pos);
    void mnuContextFolder_Click();
    bool fncListing() const { return mListing; }
    // True while a chosen folder waits for its listing.
    bool fncListingDue() const;
    QString fncCurrentFolder() const { return mCurrentFolder; }
    // Lists the folder shown again from the start (F5, a click on it in the folder tree).
    void subListAgain();
    // The shown folder's changes on disk are being taken in, or wait to be.
    bool fncFollowingChanges() const { return mFollower && mFollower->fncBusy(); }
    // The window is closing: a listing or an add pumping events stops at its next file, and no
    // listing starts. Undone when the user keeps the window open after all.
    void subStopForClose();
    void subCloseDeclined();

    // --- preview ----------------------------------------------------------------------------
    // Shows row `row` of `list` (the folder view's or the basket's model) with its whole picture,
    // and returns when it is shown: printing and saving take the picture from the preview. The
    // window keeps painting while the file is decoded; a row asked for meanwhile wins, and the
    // preview then shows that one (fncShownFile tells which).
    void subShowFileInfo(QStandardItemModel& list, int row);
    // The same for a row the user clicked or stepped to: the file is decoded on a worker and
    // shown when ready, so the window answers meanwhile; a decode for a row the user has left
    // since is dropped. previewSettled() follows each decode shown or dropped.
    void subShowClickedRow(QStandardItemModel& list, int row);
    // True when no clicked row waits for its decode.
    bool fncPreviewSettled() const { return mLoadingFile.isEmpty(); }
    // The program has just written `written`: when the preview shows that file, it is shown
    // again from its row, so the preview, the status bar and the metadata panel describe the
    // file as it is now.
    void subReshowWrittenFile(const QString& written);
    // The metadata of `path` was just written into it in place: its rows and the status bar
    // show its new size.
    void subMetadataWritten(const QString& path);
    bool fncReadFile(const QString& path);
    bool fncShowPrepared(const QString& path, PreviewLoader::Prepared prepared);
    void subFixedSizeTiff();
    void subPreviousFile(QTreeView* list);
    void subNextFile(QTreeView* list);
    void cmdPreviewPrevious_Click();
    void cmdPreviewNext_Click();
    void mnuPreviewFit_Click(int index);
    void mnuPreviewType_Click(int index);
    // The path of the file the preview shows; empty when it shows none.
    QString fncShownFile() const { return mShownFile; }
    // A clicked photo is first shown from a reduced-scale decode that fills the pane. Whatever
    // needs the whole picture (its actual size, edits, saving, printing) asks for it here first:
    // it is decoded on a worker while the window keeps painting and takes the reduced one's
    // place. False when the preview shows no picture afterwards (the user moved on meanwhile,
    // or the file went or no longer reads, which the status bar then tells).
    bool fncBringFullPicture();
    // True while the preview shows a reduced-scale decode standing in for the whole picture.
    bool fncShowsReduced() const;
    // The zoom of the whole picture as shown, also while a reduced one stands in for it.
    double fncShownZoom() const;
    // The pane has its size now: a reduced picture that no longer fills it is decoded again.
    void subPaneResized();
    PreviewLoader& preview() { return mPreview; }
    // Replays the confirmed task list on a box; the task engine plugs in here.
    PreviewLoader::TaskReplay replay;

    // --- basket -----------------------------------------------------------------------------
    void cmdAddToQueue_Click();
    // The drag road: adds the folder view's selected rows.
    void fncAddFilesToBasket();
    void lvPages_ItemClick();
    void lvPages_KeyUp(int key);
    void lvPages_MouseUp(Qt::MouseButton button, const QPoint& globalPos = {});
    // The right button's menu over the basket, at the mouse's place on the screen.
    std::function<void(const QPoint& globalPos)> basketContextMenu;
    // A drag over the basket at `pos` (viewport coordinates): while the basket's own rows are
    // dragged, a line shows where they will land; elsewhere, or over no row, none.
    void lvPages_OLEDragOver(const QPoint& pos);
    // A drop onto the basket at `pos` (viewport coordinates) from `source`.
    void lvPages_OLEDragDrop(QObject* source, const QPoint& pos);
    // True when a drag comes from the folder view or the basket; drags of other programs have
    // no source here.
    bool fncIsOwnDrag(const QObject* source) const;
    void lvPages_ColumnClick(int column);
    void cmdPagesNew_Click();
    void cmdPagesOpen_Click();
    // True when the basket was written to the file the user chose.
    bool cmdPagesSave_Click();
    void cmdPagesDelete_Click();
    ImageBasket& basket() { return mBasket; }
    // Adds a file just captured or scanned as a listed file; one left out (gone, or no decoder
    // reads it back) is named with the reason, as an add from the folder view names it. Returns
    // the number of rows added.
    int fncAddMadeFile(const QString& path);
    BasketChanges& basketChanges() { return mBasketChanges; }
    // Asks before the basket's unsaved rows and descriptions go (Yes saves them through the save
    // command, No drops them); false when the user keeps them. `whatNext` ends the question.
    bool fncMayDropBasket(const QString& whatNext);
    // True when some basket row carries a typed description.
    bool fncBasketHasDescriptions() const;

    QString mActiveList = QStringLiteral("lvFolder");
    int mSelectedCount = 0;
    MetadataList lvExifList;
    MetadataList lvIPTCList;
    // The status bar's count of basket rows.
    void subSetQueuePanel();

  Q_SIGNALS:
    void previewSettled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void subConnect();
    void subFollowFolder();
    QList<int> fncSelectedRows(QTreeView* list) const;
    void subPopupBelow(QWidget* button, class QMenu* menu);
    void subShowMetadata(const QString& path);
    // The status bar's metadata panel, from the lists and the box as they are now.
    void subShowMetadataSummary();
    // The status bar's folder panel names the listed folder.
    void subShowCurrentFolder();
    // The pages and resolution panels of the status bar, from the shown row.
    void subShowRowPanels(QStandardItemModel& list, int row);
    // The two halves of showing a row: the old picture and panels go, then the decoded file
    // comes in.
    void subClearShown();
    void subShowDecodedRow(QStandardItemModel& list, int row, const QString& path,
                           PreviewLoader::Prepared prepared);
    // The preview pane in screen pixels when a reduced decode may stand in for the photo about
    // to be shown; empty when its whole picture is needed at once (actual size, the edit view,
    // an "Optimized" preview of a task list).
    QSize fncReducedDecodePane() const;
    // Decodes `path` on the preview's worker pool (reduced to fill `pane` when not empty; worked
    // by `records` when there are any) and hands the result to `done` on this thread; a decode
    // still queued when the user has asked for a row after `ticket` is skipped.
    void subDecodeOnWorker(const QString& path, QSize pane, std::vector<TaskRecord> records,
                           quint64 ticket, std::function<void(PreviewLoader::Prepared)> done);
    // subShowClickedRow's decode, asked again for the whole picture when a reduced one comes
    // after the zoom or the preview type changed to one that needs it.
    void subDecodeClickedRow(QStandardItemModel& list, const QPersistentModelIndex& index,
                             const QString& path, quint64 ticket);
    // The records the "Optimized" preview applies now; none while "Original" is chosen.
    std::vector<TaskRecord> fncOptimizedRecords() const;
    // True when `path` is the file the preview shows, as it is on disk now.
    bool fncShowsCurrent(const QString& path) const;
    // The rows of a file that changed on disk since they were made (another picture saved under
    // its name) read it again, so that none shows the old picture or its facts.
    void subRefreshChangedRows(const QString& path);
    // The row that shows the previewed file, in the active list first; -1 when none does.
    int fncShownRow(QStandardItemModel** list) const;
    void subStepFile(QTreeView* list, int step);
    QWidget* fncDropPlace();
    // The basket rows' tags, top to bottom: what tells rows apart when they move.
    QStringList fncBasketTags() const;
    // The files an opened basket file named that were left out, told once its checks are in.
    void subTellOpenedLeftOut();
    void subForgetOpenedLeftOut();
    // After an add: the files its reads on the thread pool leave out are told once they are in.
    void subTellLeftOutOnceRead();

    frmMain& w;
    QTimer* timerShowFiles = nullptr;
    QString mPendingFolder;
    QString mCurrentFolder;
    bool mListing = false;
    bool mAdding = false;
    bool mClosing = false; // the window was closed: adds under way stop at their next file
    QString mShownFile;
    // What the task list's preview run of the photo being shown could not apply; told again
    // once the photo's name is in the status bar.
    QString mPreviewFailure;
    PreviewLoader::FileStamp mShownStamp; // the shown file as it was read
    // The whole picture's upright size while a reduced decode of it is shown; empty otherwise.
    QSize mShownReducedFrom;
    QSize mShownReducedSize; // and the reduced picture's own
    bool mRefitting = false; // a reduced picture is being decoded again for a larger pane
    QString mLoadingFile;    // the clicked file being decoded on a worker
    // The file panel tells why a row of the folder view cannot be shown.
    bool mFolderRowFailureShown = false;
    quint64 mLoadTicket = 0; // counts the rows asked for; a decode for an older one is dropped
    // The same count for the decoding threads.
    std::shared_ptr<std::atomic<quint64>> mLatestTicket = std::make_shared<std::atomic<quint64>>(0);
    int mFitIndex = 0;  // the zoom in force: 0 best fit, 1 actual size
    int mTypeIndex = 0; // the preview type in force: 0 original, 1 optimized
    PreviewLoader mPreview;
    ImageBasket mBasket;
    // Set while an opened basket file's entries are checked: the files left out are told in one
    // message once the last check is in.
    bool mAwaitingOpenedReads = false;
    bool mCountingHeld = false; // while a basket file's rows go in
    bool mRemovingRows = false; // while the basket's chosen rows go, slice by slice
    BasketChanges mBasketChanges;
    modListViewDrapDrop::SortState mFolderSort;
    modListViewDrapDrop::SortState mBasketSort;
    // Follows the shown folder's changes on disk into the folder view.
    FolderFollower* mFollower = nullptr;
    // Marks the basket rows whose files are gone from the disk.
    BasketFollower* mBasketFollower = nullptr;
    // The row at the top of the scrolled folder view while followed changes go in.
    QPersistentModelIndex mFollowedTop;
    QPointer<QWidget> mDropPlace; // the landing line of rows dragged inside the basket
    // The list that lost the focus to another window or a menu, until the focus comes back.
    QPointer<QWidget> mFocusAwayFrom;
};
