#pragma once
// The image basket's rows (lvPages, columns of BasketItem.h): adding files from the folder view
// or from a basket file, the duplicate rule, and the page files of split multipage TIFF files.
//
// Every row carries its own thumbnail (Qt::DecorationRole, a box of thumbSize with the image
// centred on white), so moving and sorting rows never separates a row from its picture.
//
// A file named in an opening basket file gets its row at once, from the text of the file alone,
// with a white box for a thumbnail; whether the file is there, its size, type, thumbnail and
// resolution are read on the thread pool (BasketThumbnails) and filled in as they come. A file
// that is gone or that no decoder reads loses its row then, kept with its reason for the caller
// to tell once the last check is in; a multipage TIFF's row gives way to its pages. A row of the
// folder view's details view, which read only the file's header, is added the same way, with the
// facts the folder row shows. Each result
// finds its row by a ticket the row carries, wherever the user has moved it; a row the user
// removed meanwhile takes its result with it. Clearing the basket drops the checks under way.
//
// A multipage TIFF becomes one row per page: each page is loaded into a scratch image box of the
// basket's own (never the preview's), written as a single-page TIFF into the program's Temp folder
// under a name no other file has, and listed. The basket remembers the page files it wrote; a new
// basket deletes those and nothing else.
#include "BasketThumbnails.h"
#include "ImageBox.h"
#include "modSaveOpenImageList.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class ImageBasket {
  public:
    // How rows are named: the add command and basket files give "scan" and pages "scan2" with
    // page files "scan.tif2_r.tif"; the drag road gives pages "scan(2)" and files "scan2_r.tif".
    enum class Road { AddCommand, Drag, BasketFile };
    // Called before page `page` (from 1) of `pageCount` is extracted.
    using PageProgress = std::function<void(int page, int pageCount)>;

    explicit ImageBasket(QStandardItemModel& rows);

    QSize thumbSize{40, 40};
    // The screen's pixels to each of Qt's where the basket shows its thumbnails.
    double thumbRatio = 1.0;
    // Where page files go; the program's Temp folder unless a caller sets another.
    QString tempFolder;

    QStandardItemModel& rows() { return mRows; }
    // True when a row's "Path" is exactly this text. The paths are kept in a set made on the
    // first question and dropped by any change of the rows but this basket's own appends, so an
    // add of thousands of files asks in constant time.
    bool fncContainsPath(const QString& path) const;

    // Adds row `folderRow` of the folder view's model (columns of FolderRows.h). Returns the number
    // of rows added; 0 for a duplicate or a file without a thumbnail.
    int fncAddFolderRow(QStandardItemModel& folder, int folderRow, Road road,
                        const PageProgress& progress = {});
    // Adds a file named in a basket file (or captured, or scanned), with its description on
    // every row it gives; 0 when no decoder reads it.
    int fncAddListedFile(const QString& path, const QString& description,
                         const PageProgress& progress = {});
    // The same for the files of a basket file being opened: the rows come at once and are
    // checked later (above).
    void subOpenListedFiles(const QList<modSaveOpenImageList::BasketEntry>& entries);

    // The files the adds since the last call were asked for but found gone from the disk (a
    // folder view listed before they were deleted, a basket file naming moved photos), for the
    // caller to tell; the list starts empty again.
    QStringList fncTakeGoneFiles();
    // The same for folder rows and listed files that no decoder reads, each as "path: reason".
    QStringList fncTakeUnreadableFiles();
    // The files of an opened basket file (or of an add from the details view) whose rows went
    // when their check found them gone, or unreadable ("path: reason"), in the order they were
    // asked for; kept apart, since an add may come and go while those checks run.
    struct LeftOut {
        QStringList gone, unreadable;
    };
    LeftOut fncTakeOpenedLeftOut();
    // Called when the last check of an opened basket file is in (never for checks that were
    // dropped).
    std::function<void()> onOpenedReadsDone;
    // While this says so (a batch reading the rows by their place), checks that would take rows
    // out or put pages in wait; subApplyHeldChecks applies them.
    std::function<bool()> rowsHeld;
    void subApplyHeldChecks();
    // Listed files whose check has not been applied yet: still running, or held.
    int fncThumbnailsPending() const { return fncChecksRunning() + int(mHeld.size()); }
    int fncChecksRunning() const { return mThumbnails.fncPending(); }
    void subNoteGoneFile(const QString& path) { mGoneFiles << path; }

    // Reads the file again for every row that stands for it (after it was written over): its
    // resolution, size and thumbnail. Returns the number of rows refreshed.
    int fncRefreshFile(const QString& path);
    // The same for several files at once, as a batch has written them.
    int fncRefreshFiles(const QStringList& paths);

    // Removes every row (page files stay: an opened basket file may still list them).
    void subClearRows();
    // Removes every row and deletes the page files this basket wrote.
    void subNewBasket();
    const QSet<QString>& pageFiles() const { return mPageFiles; }

    // The row title of a file: its name without the extension.
    static QString fncDisplayName(const QString& fileName);
    // A new, empty file Temp/<stem>_<r>.tif with r from 0 to 9998 chosen at random, created so
    // that no other writer takes the name; empty when none could be made.
    QString fncReservePageFile(const QString& stem) const;

  private:
    struct RowFacts {
        QString title, tag, resolution, size, type, path, description;
        QVariant sizeKey; // the file's bytes, which the size column sorts by
        QImage thumbnail;
        quint64 awaitedTicket = 0; // the ticket of the row's check, when one is to come
    };
    // Appends the row, or inserts it at row `at`; returns where it went.
    int fncAppendRow(const RowFacts& facts, int at = -1);
    // The rows of a listed file that is gone (none) or splits into pages; nullopt for a single
    // image, which the caller adds.
    std::optional<int> fncAddGoneOrPages(const QString& path, const QString& description,
                                         const PageProgress& progress);
    RowFacts fncListedFacts(const QString& path, const QString& description) const;
    // Page rows go at the end, or from row `at` on.
    int fncSplit(const QString& source, const QString& fileName, int pageCount, Road road,
                 const QString& description, const PageProgress& progress, int at = -1);
    QImage fncThumbnailOf(const QImage& picture) const;
    // The white box a row shows until its thumbnail comes, of the thumbnail size in force.
    QImage fncWaitingBox();
    // The thumbnail of a file read from disk, with the file's image size.
    QImage fncReadThumbnail(const QString& path, int& width, int& height) const;
    void subTakeCheck(const BasketThumbnails::Result& result);
    // Applies a check to its row, if the user left it in the basket.
    void subApplyCheck(const BasketThumbnails::Result& result);
    // The row that carries `ticket`, looked for around `guess` first; -1 when none does.
    int fncAwaitedRow(quint64 ticket, int guess) const;
    void subFillRow(int row, const BasketThumbnails::Result& result);
    static QString fncUnreadableLine(const QString& path, const QString& reason);

    QStandardItemModel& mRows;
    mutable std::optional<QSet<QString>> mPaths; // the rows' "Path" texts, when known
    bool mAppending = false;
    QObject mWatching; // ends the watch on the rows with the basket
    ImageBox mScratch;
    QSet<QString> mPageFiles;
    QStringList mGoneFiles;
    QStringList mUnreadableFiles;
    // By ticket, so they can be told in the basket file's order.
    QList<std::pair<quint64, QString>> mGoneOpenedFiles;
    QList<std::pair<quint64, QString>> mUnreadableOpenedFiles;
    QList<BasketThumbnails::Result> mHeld;
    // Rows waiting for their check, by ticket: the row it was appended as, a first guess at
    // where it is now (rows may be moved, sorted or removed meanwhile).
    QHash<quint64, int> mAwaited;
    QImage mWaitingBox; // the white box a row shows until its thumbnail comes
    BasketThumbnails mThumbnails{[this](const auto& result) { subTakeCheck(result); }};
};

// Opening a basket file fills the basket through this: the rows are cleared (page files stay),
// then every listed file gets its row at once, its description on it, and is checked on the
// thread pool (ImageBasket::subOpenListedFiles).
class ImageBasketFileTarget : public modSaveOpenImageList::ImageBasketTarget {
  public:
    explicit ImageBasketFileTarget(ImageBasket& basket) : mBasket(basket) {}
    void subClearBasket() override { mBasket.subClearRows(); }
    void subAddEntries(const QList<modSaveOpenImageList::BasketEntry>& entries) override {
        mBasket.subOpenListedFiles(entries);
    }
    void subAddEntry(const QString& path, const QString& description) override {
        mBasket.subOpenListedFiles({{path, description}});
    }

  private:
    ImageBasket& mBasket;
};
