#pragma once
// The image basket's rows (lvPages, columns of BasketItem.h): adding files from the folder view
// or from a basket file, the duplicate rule, and the page files of split multipage TIFF files.
//
// Every row carries its own thumbnail (Qt::DecorationRole, a box of thumbSize with the image
// centred on white), so moving and sorting rows never separates a row from its picture.
//
// A file named in an opening basket file gets its row at once, with a white box for a thumbnail;
// the thumbnail and the resolution are read on the thread pool and filled in as they come, and a
// file no decoder reads loses its row then, kept with its reason for the caller to tell once the
// last read is in. Clearing the basket drops the reads still under way.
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
    // True when a row's "Path" is exactly this text.
    bool fncContainsPath(const QString& path) const;

    // Adds row `folderRow` of the folder view's model (columns of FolderRows.h). Returns the number
    // of rows added; 0 for a duplicate or a file without a thumbnail.
    int fncAddFolderRow(QStandardItemModel& folder, int folderRow, Road road,
                        const PageProgress& progress = {});
    // Adds a file named in a basket file (or captured, or scanned), with its description on
    // every row it gives; 0 when no decoder reads it.
    int fncAddListedFile(const QString& path, const QString& description,
                         const PageProgress& progress = {});
    // The same while a basket file opens: a single image's row comes at once and its thumbnail
    // follows (above).
    int fncOpenListedFile(const QString& path, const QString& description);

    // The files the adds since the last call were asked for but found gone from the disk (a
    // folder view listed before they were deleted, a basket file naming moved photos), for the
    // caller to tell; the list starts empty again.
    QStringList fncTakeGoneFiles();
    // The same for folder rows and listed files that no decoder reads, each as "path: reason".
    QStringList fncTakeUnreadableFiles();
    // The same for the files of an opened basket file whose rows went when their thumbnail could
    // not be read; kept apart, since an add may come and go while those reads run.
    QStringList fncTakeUnreadableOpenedFiles();
    // Called when the last thumbnail read of an opened basket file is in (never for reads that
    // were dropped).
    std::function<void()> onOpenedReadsDone;
    // Thumbnails of listed files still being read.
    int fncThumbnailsPending() const { return mThumbnails.fncPending(); }
    void subNoteGoneFile(const QString& path) { mGoneFiles << path; }

    // Reads the file again for every row that stands for it (after it was written over): its
    // resolution, size and thumbnail. Returns the number of rows refreshed.
    int fncRefreshFile(const QString& path);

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
    };
    int fncAppendRow(const RowFacts& facts);
    // The rows of a listed file that is gone (none) or splits into pages; nullopt for a single
    // image, which the caller adds.
    std::optional<int> fncAddGoneOrPages(const QString& path, const QString& description,
                                         const PageProgress& progress);
    RowFacts fncListedFacts(const QString& path, const QString& description) const;
    int fncSplit(const QString& source, const QString& fileName, int pageCount, Road road,
                 const QString& description, const PageProgress& progress);
    QImage fncThumbnailOf(const QImage& picture) const;
    // The thumbnail of a file read from disk, with the file's image size.
    QImage fncReadThumbnail(const QString& path, int& width, int& height) const;
    void subFillThumbnail(const BasketThumbnails::Result& result);
    static QString fncUnreadableLine(const QString& path, const QString& reason);

    QStandardItemModel& mRows;
    ImageBox mScratch;
    QSet<QString> mPageFiles;
    QStringList mGoneFiles;
    QStringList mUnreadableFiles;
    QStringList mUnreadableOpenedFiles;
    // Rows waiting for their thumbnail, by ticket: the row it was appended as, a first guess at
    // where it is now (rows may be moved, sorted or removed meanwhile).
    QHash<quint64, int> mAwaited;
    BasketThumbnails mThumbnails{[this](const auto& result) {
        subFillThumbnail(result);
        if (mThumbnails.fncPending() == 0 && onOpenedReadsDone)
            onOpenedReadsDone();
    }};
};

// Opening a basket file fills the basket through this: the rows are cleared (page files stay),
// then each listed file is added as by hand, its description on every row it gives.
class ImageBasketFileTarget : public modSaveOpenImageList::ImageBasketTarget {
  public:
    using Progress = std::function<void(int value, int maximum)>;
    explicit ImageBasketFileTarget(ImageBasket& basket, Progress progress = {},
                                   std::function<void()> hideProgress = {})
        : mBasket(basket), mProgress(std::move(progress)), mHide(std::move(hideProgress)) {}
    void subClearBasket() override { mBasket.subClearRows(); }
    void subAddEntry(const QString& path, const QString& description) override {
        mBasket.fncOpenListedFile(path, description);
    }
    void subEntryGone(const QString& path) override { mBasket.subNoteGoneFile(path); }
    void subShowProgress(int value, int maximum) override {
        if (mProgress)
            mProgress(value, maximum);
    }
    void subHideProgress() override {
        if (mHide)
            mHide();
    }

  private:
    ImageBasket& mBasket;
    Progress mProgress;
    std::function<void()> mHide;
};
