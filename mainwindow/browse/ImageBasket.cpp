/*
 * Fills the basket model from folder-view rows and image-list files, and splits multi-page TIFFs
 * into one page file and row each. Rows whose picture is still to be read go in at once with a
 * white box and a ticket under kAwaitedThumbnailRole. mThumbnails reads those pictures off the GUI
 * path, and subTakeCheck matches each result back to its row by ticket. Results that remove rows
 * wait while rowsHeld reports a batch. A lazily built set of paths answers duplicate checks and is
 * dropped whenever the model changes other than through fncAppendRow. Gone and unreadable files
 * are gathered as lines for the fncTake methods, and subNewBasket deletes the page files.
 */
#include "ImageBasket.h"

#include "BasketItem.h"
#include "CanonicalPaths.h"
#include "FolderListing.h"
#include "FolderRows.h"
#include "ListRoles.h"
#include "PreviewLoader.h"
#include "ScreenPixels.h"
#include "clsFileInfo.h"
#include "modAppPaths.h"
#include "modConvert.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modKindrel.h"
#include "modListViewDrapDrop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr modConvert::OleColor kWhite = 0xFFFFFF;

// Names the routine an error report cites for the road a file came in by; BasketFile leaves the
// switch and gets the name after it.
QString routineOf(ImageBasket::Road road) {
    switch (road) {
    case ImageBasket::Road::AddCommand:
        return QStringLiteral("FrmMain.cmdAddToQueue_Click");
    case ImageBasket::Road::Drag:
        return QStringLiteral("modListViewDrapDrop.fncAddFilesToBasket");
    case ImageBasket::Road::BasketFile:
        break;
    }
    return QStringLiteral("subAddEntryToListView");
}

// The suffix is compared in lower case, so "SCAN.TIF" counts too; only TIFFs are asked for a page
// count.
bool isTiff(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff");
}

} // namespace

// The connections live on mWatching, so they end with it. An insert made by fncAppendRow keeps the
// path set because that method adds the path itself; any other insert, removal or reset drops the
// set, and the next fncContainsPath rebuilds it.
ImageBasket::ImageBasket(QStandardItemModel& rows) : mRows(rows) {
    const auto forget = [this] { mPaths.reset(); };
    QObject::connect(&mRows, &QAbstractItemModel::rowsInserted, &mWatching, [this] {
        if (!mAppending)
            mPaths.reset();
    });
    QObject::connect(&mRows, &QAbstractItemModel::rowsRemoved, &mWatching, forget);
    QObject::connect(&mRows, &QAbstractItemModel::modelReset, &mWatching, forget);
    QObject::connect(&mRows, &QAbstractItemModel::dataChanged, &mWatching,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // Only a change whose column range spans the Path column can alter a
                         // row's path.
                         if (topLeft.column() <= BasketItem::Path &&
                             bottomRight.column() >= BasketItem::Path)
                             mPaths.reset();
                     });
}

// The set is rebuilt from the Path column on the first call after it was dropped, costing one pass
// over the rows; later calls are a single hash lookup.
bool ImageBasket::fncContainsPath(const QString& path) const {
    if (!mPaths) {
        mPaths.emplace();
        mPaths->reserve(mRows.rowCount());
        for (int r = 0; r < mRows.rowCount(); ++r)
            if (const QStandardItem* item = mRows.item(r, BasketItem::Path))
                mPaths->insert(item->text());
    }
    return mPaths->contains(path);
}

QString ImageBasket::fncDisplayName(const QString& fileName) {
    return modFileSystem::fncStripExtension(fileName);
}

QImage ImageBasket::fncThumbnailOf(const QImage& picture) const {
    return FolderListing::fncScaleThumbnail(picture, thumbSize, thumbRatio);
}

QImage ImageBasket::fncReadThumbnail(const QString& path, int& width, int& height) const {
    return FolderListing::fncLoadThumbnail(path, thumbSize, thumbRatio, width, height);
}

// Returns the index the row ended up at. A negative or too-large `at` appends: with 5 rows, at = 7
// places the row at 4.
int ImageBasket::fncAppendRow(const RowFacts& facts, int at) {
    QList<QStandardItem*> row;
    for (int c = 0; c < BasketItem::ColumnCount; ++c) {
        auto* item = new QStandardItem;
        // Only the file name cell is left editable by the user.
        item->setEditable(c == BasketItem::FileName);
        row << item;
    }
    row[BasketItem::FileName]->setText(facts.title);
    row[BasketItem::FileName]->setData(facts.tag, kTagRole);
    row[BasketItem::FileName]->setData(facts.thumbnail, Qt::DecorationRole);
    if (facts.awaitedTicket != 0)
        row[BasketItem::FileName]->setData(facts.awaitedTicket, kAwaitedThumbnailRole);
    if (facts.resolution.isEmpty()) // not known yet: the check of an opened file brings it
        row[BasketItem::Resolution]->setData(qint64(0), kSortKeyRole);
    else
        modListViewDrapDrop::subSetResolutionText(*row[BasketItem::Resolution], facts.resolution);
    row[BasketItem::Size]->setText(facts.size);
    row[BasketItem::Size]->setData(facts.sizeKey, kSortKeyRole);
    row[BasketItem::Type]->setText(facts.type);
    row[BasketItem::Path]->setText(facts.path);
    row[BasketItem::Description]->setText(facts.description);
    // While this is true, the rowsInserted handler keeps the path set, which is updated below
    // instead of being rebuilt.
    mAppending = true;
    int placed = at;
    if (at < 0 || at >= mRows.rowCount()) {
        mRows.appendRow(row);
        placed = mRows.rowCount() - 1;
    } else {
        mRows.insertRow(at, row);
    }
    mAppending = false;
    // When the set has not been built yet there is nothing to update; the next lookup builds it
    // including this row.
    if (mPaths)
        mPaths->insert(facts.path);
    return placed;
}

// An empty tempFolder means the program's temp folder. The name is the stem, an underscore, a
// random part and ".tif". An empty result means no file could be reserved, and fncSplit reports
// that.
QString ImageBasket::fncReservePageFile(const QString& stem) const {
    const QString folder = tempFolder.isEmpty() ? modAppPaths::fncTempFolder() : tempFolder;
    return modFileSystem::fncReserveRandomFile(folder, stem + QLatin1Char('_'),
                                               QStringLiteral(".tif"));
}

// Each page is loaded into mScratch, thumbnailed, saved as a TIFF of its own and given a row. A
// page that fails to load or to thumbnail is skipped. A page file that cannot be written stops the
// split, reports the error and returns the rows added so far.
int ImageBasket::fncSplit(const QString& source, const QString& fileName, int pageCount, Road road,
                          const QString& description, const PageProgress& progress, int at) {
    const QString display = fncDisplayName(fileName);
    int added = 0;
    for (int page = 1; page <= pageCount; ++page) {
        if (progress)
            progress(page, pageCount);
        mScratch.PageIndex = page;
        if (!mScratch.LoadFile(source))
            continue;
        const QImage thumbnail = fncThumbnailOf(mScratch.image());
        if (thumbnail.isNull())
            continue;
        // For "scan.tif", page 2: the Drag road gives stem "scan2" and title "scan(2)"; the other
        // roads give stem "scan.tif2" and title "scan2".
        const QString stem =
            road == Road::Drag ? display + QString::number(page) : fileName + QString::number(page);
        const QString pageFile = fncReservePageFile(stem);
        if (pageFile.isEmpty() || !mScratch.SaveFile(pageFile)) {
            // The reserved file is deleted when saving into it failed, so no empty page file is
            // left behind.
            if (!pageFile.isEmpty())
                QFile::remove(pageFile);
            modGlobalErrorHandling::subReportError(
                QStringLiteral("The page file for page %1 of '%2' could not be written to the "
                               "Temp folder.")
                    .arg(page)
                    .arg(source),
                75, page, routineOf(road));
            return added;
        }
        // Recorded so subNewBasket can delete the file when the basket is discarded.
        mPageFiles.insert(pageFile);
        // The shared file-info object is pointed at the page file, so size and type describe the
        // page rather than the whole source.
        clsFileInfo& info = modMain::gFileInfo();
        info.setFilePath(pageFile);
        RowFacts facts;
        facts.title = road == Road::Drag
                          ? QStringLiteral("%1(%2)").arg(display, QString::number(page))
                          : display + QString::number(page);
        facts.tag = pageFile;
        facts.resolution = modConvert::fncSizeText(mScratch.ImageWidth(), mScratch.ImageHeight());
        facts.size = info.fSizeFormated(0);
        facts.sizeKey = info.fSize();
        facts.type = info.fType();
        // The Path column holds the source while the tag holds the page file, so a later duplicate
        // check for the source finds these rows.
        facts.path = source;
        facts.description = description;
        facts.thumbnail = thumbnail;
        // With at = 3, successive pages land at 3, 4 and 5, keeping page order; a negative `at`
        // appends each page.
        fncAppendRow(facts, at < 0 ? -1 : at + added);
        ++added;
    }
    mScratch.ClearImage();
    return added;
}

// Returns the number of basket rows added: 0 for a missing name item, an empty tag, a path already
// in the basket, a missing file or an unreadable picture; the page count for a split.
int ImageBasket::fncAddFolderRow(QStandardItemModel& folder, int folderRow, Road road,
                                 const PageProgress& progress) {
    QStandardItem* nameItem = folder.item(folderRow, FolderItem::FileName);
    if (!nameItem)
        return 0;
    const QString path = nameItem->data(kTagRole).toString();
    if (path.isEmpty() || fncContainsPath(path))
        return 0;
    // The row may outlive its file; a basket row of a photo that is gone would only fail later.
    if (!QFileInfo(path).isFile()) {
        // Undecodable names and broken links are listed as unreadable with their reason; any other
        // missing file is noted as gone.
        if (FolderListing::fncNameUndecodable(path) ||
            !FolderListing::fncBrokenLinkReason(path).isEmpty())
            mUnreadableFiles << fncUnreadableLine(path, PreviewLoader::fncLeftOutReason(path));
        else
            subNoteGoneFile(path);
        return 0;
    }
    // A pages cell that is not a number gives 0 and takes the single-image road.
    const int pages = folder.item(folderRow, FolderItem::Pages)->text().toInt();
    if (pages >= 2)
        return fncSplit(path, nameItem->text(), pages, road, {}, progress);

    RowFacts facts;
    facts.title = fncDisplayName(nameItem->text());
    facts.tag = path;
    facts.size = folder.item(folderRow, FolderItem::Size)->text();
    facts.sizeKey = folder.item(folderRow, FolderItem::Size)->data(kSortKeyRole);
    facts.type = folder.item(folderRow, FolderItem::Type)->text();
    facts.path = path;
    QStandardItem* resolution = folder.item(folderRow, FolderItem::Resolution);
    // A row of the details view has only read the file's header: the basket row goes in at
    // once, with the white box, and the picture is read on the thread pool as for a basket file.
    if (nameItem->data(kPictureNotReadRole).toBool()) {
        facts.resolution = resolution->text();
        facts.thumbnail = fncWaitingBox();
        // The ticket is taken before the request is made, so it is the one the request will get;
        // mAwaited maps it to the row index, which later serves as the place to start searching.
        facts.awaitedTicket = mThumbnails.fncNextTicket();
        mAwaited.insert(facts.awaitedTicket, fncAppendRow(facts));
        mThumbnails.fncRequest(path, thumbSize, thumbRatio);
        return 1;
    }
    // Both stay -1 when the folder's thumbnail is used, so the resolution cell is then left as it
    // is.
    int width = -1;
    int height = -1;
    const QImage folderThumb = nameItem->data(kThumbnailRole).value<QImage>();
    // A folder thumbnail is rescaled to the basket's size instead of reading the file a second
    // time.
    const QImage thumbnail =
        folderThumb.isNull() ? fncReadThumbnail(path, width, height) : fncThumbnailOf(folderThumb);
    if (thumbnail.isNull()) {
        mUnreadableFiles << fncUnreadableLine(path, PreviewLoader::fncLeftOutReason(path));
        return 0;
    }
    // This writes the size into the folder view's own cell when it was empty, so that row shows it
    // too.
    if (resolution->text().trimmed().isEmpty() && width > 0 && height > 0)
        modListViewDrapDrop::subSetResolutionText(*resolution,
                                                  modConvert::fncSizeText(width, height));
    facts.resolution = resolution->text();
    facts.thumbnail = thumbnail;
    fncAppendRow(facts);
    return 1;
}

// Returns a count when the file was dealt with here (a broken link, a gone file, or a split into
// pages); nullopt means a single-image file that the caller adds itself.
std::optional<int> ImageBasket::fncAddGoneOrPages(const QString& path, const QString& description,
                                                  const PageProgress& progress) {
    modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Opening image list from file!");
    if (const QString link = FolderListing::fncBrokenLinkReason(path); !link.isEmpty()) {
        mUnreadableFiles << fncUnreadableLine(path, link);
        return 0;
    }
    if (!QFileInfo::exists(path)) {
        subNoteGoneFile(path);
        return 0;
    }
    // Only TIFFs are asked for a page count; every other file counts as one page.
    const int pages = isTiff(path) ? mScratch.PageCount(path) : 1;
    if (pages >= 2)
        return fncSplit(path, clsFileInfo::StripFileFromPath(path), pages, Road::BasketFile,
                        description, progress);
    return std::nullopt;
}

// Size and type come from the shared file-info object; resolution and thumbnail are left for the
// caller to fill.
ImageBasket::RowFacts ImageBasket::fncListedFacts(const QString& path,
                                                  const QString& description) const {
    clsFileInfo& info = modMain::gFileInfo();
    info.setFilePath(path);
    RowFacts facts;
    facts.title = fncDisplayName(clsFileInfo::StripFileFromPath(path));
    facts.tag = path;
    facts.size = info.fSizeFormated(0);
    facts.sizeKey = info.fSize();
    facts.type = info.fType();
    facts.path = path;
    facts.description = description;
    return facts;
}

int ImageBasket::fncAddListedFile(const QString& path, const QString& description,
                                  const PageProgress& progress) {
    if (const std::optional<int> added = fncAddGoneOrPages(path, description, progress))
        return *added;
    int width = -1;
    int height = -1;
    const QImage thumbnail = fncReadThumbnail(path, width, height);
    if (thumbnail.isNull()) {
        mUnreadableFiles << fncUnreadableLine(path, PreviewLoader::fncLeftOutReason(path));
        return 0;
    }
    RowFacts facts = fncListedFacts(path, description);
    // A size the loader did not report stays -1, which max turns into 0.
    facts.resolution = modConvert::fncSizeText(std::max(width, 0), std::max(height, 0));
    facts.thumbnail = thumbnail;
    fncAppendRow(facts);
    return 1;
}

// With firstTicket 40 and three entries, the rows carry 40, 41 and 42, and the requests below are
// made in the same order to receive those tickets.
void ImageBasket::subOpenListedFiles(const QList<modSaveOpenImageList::BasketEntry>& entries) {
    const QImage waitingBox = fncWaitingBox();
    // Every row goes in before the first check starts, so the checks do not slow the rows down;
    // each row carries the ticket its check will get.
    const quint64 firstTicket = mThumbnails.fncNextTicket();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        RowFacts facts;
        facts.title = fncDisplayName(clsFileInfo::StripFileFromPath(entries[i].path));
        facts.tag = entries[i].path;
        facts.path = entries[i].path;
        facts.description = entries[i].description;
        facts.thumbnail = waitingBox;
        facts.awaitedTicket = firstTicket + quint64(i);
        mAwaited.insert(facts.awaitedTicket, fncAppendRow(facts));
    }
    // The requests go out only after every row is in and in entry order, so entry i gets ticket
    // firstTicket + i.
    for (const auto& entry : entries)
        mThumbnails.fncRequest(entry.path, thumbSize, thumbRatio);
}

QImage ImageBasket::fncWaitingBox() {
    // The box the thumbnail will fill, white as its background; one picture shared by every row
    // that waits.
    const QSize box = screenpixels::fncScreenSize(thumbSize, thumbRatio);
    // The box is rebuilt only when the thumbnail size or pixel ratio has changed.
    if (mWaitingBox.size() != box || mWaitingBox.devicePixelRatio() != thumbRatio) {
        mWaitingBox = QImage(box, QImage::Format_RGB32);
        mWaitingBox.fill(Qt::white);
        mWaitingBox.setDevicePixelRatio(thumbRatio);
    }
    return mWaitingBox;
}

// Searches outward from `guess`, alternating below and above it: with 10 rows and guess 4 it
// checks 4, 3, 5, 2, 6 and so on. It returns -1 when no row holds the ticket.
int ImageBasket::fncAwaitedRow(quint64 ticket, int guess) const {
    auto holdsTicket = [&](int r) {
        const QStandardItem* name = mRows.item(r, BasketItem::FileName);
        return name && name->data(kAwaitedThumbnailRole).toULongLong() == ticket;
    };
    // Rows taken out or put in before it move a row a little way from where it was appended;
    // a sort or a drag may have taken it anywhere.
    const int count = mRows.rowCount();
    // This keeps the start inside the rows; with an empty model the loop does not run and the
    // result is -1.
    guess = std::clamp(guess, 0, std::max(count - 1, 0));
    for (int distance = 0; distance < count; ++distance) {
        if (guess - distance >= 0 && holdsTicket(guess - distance))
            return guess - distance;
        if (distance > 0 && guess + distance < count && holdsTicket(guess + distance))
            return guess + distance;
        // The search stops once both directions have run past the ends.
        if (guess - distance < 0 && guess + distance >= count)
            break;
    }
    return -1;
}

// Gone and unreadable results remove rows, so they wait in mHeld while rowsHeld reports a batch in
// progress; every other result is applied at once.
void ImageBasket::subTakeCheck(const BasketThumbnails::Result& result) {
    // A batch reads the rows by their place: rows are taken out or put in only once it is over.
    const bool reshapes = result.gone || result.thumbnail.isNull();
    if (reshapes && rowsHeld && rowsHeld())
        mHeld << result;
    else
        subApplyCheck(result);
    // onOpenedReadsDone runs each time the pending count drops to zero, here or after held results
    // are applied.
    if (fncThumbnailsPending() == 0 && onOpenedReadsDone)
        onOpenedReadsDone();
}

void ImageBasket::subApplyHeldChecks() {
    if (mHeld.isEmpty())
        return;
    // std::exchange moves the held results out and leaves mHeld empty before they are applied.
    for (const BasketThumbnails::Result& result : std::exchange(mHeld, {}))
        subApplyCheck(result);
    if (fncThumbnailsPending() == 0 && onOpenedReadsDone)
        onOpenedReadsDone();
}

void ImageBasket::subApplyCheck(const BasketThumbnails::Result& result) {
    // take also drops the ticket from mAwaited; the row it recorded is only the starting guess,
    // because the row may have moved since.
    const int row = fncAwaitedRow(result.ticket, mAwaited.take(result.ticket));
    if (row < 0) // removed meanwhile: the user has moved past it
        return;
    const QString path = mRows.item(row, BasketItem::FileName)->data(kTagRole).toString();
    if (result.gone) {
        // The ticket is kept with the line so fncTakeOpenedLeftOut can restore the order of the
        // opened list.
        mGoneOpenedFiles.append({result.ticket, path});
        mRows.removeRow(row);
    } else if (result.pages >= 2) {
        // The description as it is now: the user may have typed one meanwhile.
        const QString description = mRows.item(row, BasketItem::Description)->text();
        mRows.removeRow(row);
        modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Opening image list from file!");
        // The pages are inserted at the removed row's own place; if none of them could be read,
        // the file is listed as unreadable instead.
        if (fncSplit(path, clsFileInfo::StripFileFromPath(path), result.pages, Road::BasketFile,
                     description, {}, row) == 0)
            mUnreadableOpenedFiles.append(
                {result.ticket,
                 fncUnreadableLine(path, QStringLiteral("none of its pages can be read"))});
    } else if (result.thumbnail.isNull()) {
        mUnreadableOpenedFiles.append({result.ticket, fncUnreadableLine(path, result.unreadable)});
        mRows.removeRow(row);
    } else {
        subFillRow(row, result);
    }
}

// Only empty cells are filled, so facts a folder-view row came with are kept.
void ImageBasket::subFillRow(int row, const BasketThumbnails::Result& result) {
    QStandardItem* name = mRows.item(row, BasketItem::FileName);
    // Clearing the ticket stops fncAwaitedRow from matching this row again.
    name->setData(QVariant(), kAwaitedThumbnailRole);
    name->setData(result.thumbnail, Qt::DecorationRole);
    // A row from the folder view came with its facts; only a basket file's row waits for them.
    QStandardItem* resolution = mRows.item(row, BasketItem::Resolution);
    if (resolution->text().isEmpty())
        modListViewDrapDrop::subSetResolutionText(
            *resolution,
            modConvert::fncSizeText(std::max(result.width, 0), std::max(result.height, 0)));
    QStandardItem* size = mRows.item(row, BasketItem::Size);
    if (size->text().isEmpty()) {
        size->setText(clsFileInfo::fncFormatSize(result.bytes, 0));
        size->setData(result.bytes, kSortKeyRole);
    }
    QStandardItem* type = mRows.item(row, BasketItem::Type);
    if (type->text().isEmpty())
        type->setText(result.type);
}

QStringList ImageBasket::fncTakeGoneFiles() {
    // std::exchange hands over the list and leaves it empty, so each line is reported only once.
    return std::exchange(mGoneFiles, {});
}

QStringList ImageBasket::fncTakeUnreadableFiles() {
    return std::exchange(mUnreadableFiles, {});
}

ImageBasket::LeftOut ImageBasket::fncTakeOpenedLeftOut() {
    // Tickets rise in the order the rows were requested, so sorting by ticket gives the order of
    // the opened list, whatever order the reads finished in.
    auto inFileOrder = [](QList<std::pair<quint64, QString>> files) {
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList lines;
        for (const auto& file : files)
            lines << file.second;
        return lines;
    };
    return {inFileOrder(std::exchange(mGoneOpenedFiles, {})),
            inFileOrder(std::exchange(mUnreadableOpenedFiles, {}))};
}

QString ImageBasket::fncUnreadableLine(const QString& path, const QString& reason) {
    // Each line has the form "path: reason".
    return path + QStringLiteral(": ") + reason;
}

int ImageBasket::fncRefreshFile(const QString& path) {
    return fncRefreshFiles({path});
}

// Returns the number of rows refreshed. A path without a canonical file path is ignored. A file
// whose thumbnail can no longer be read leaves its rows as they were, and a file held by several
// rows is read only once, through `reads`.
int ImageBasket::fncRefreshFiles(const QStringList& paths) {
    // Each file given and each row is looked up once, and each file read once: a batch tells
    // thousands of files written, and the basket may hold thousands of rows.
    CanonicalPaths canonical;
    // When two given paths resolve to the same file, the later one replaces the earlier, and its
    // spelling is used for reading.
    QHash<QString, QString> written; // by the file's canonical path, the path as given
    for (const QString& path : paths) {
        const QString file = canonical.fncFilePath(path);
        if (!file.isEmpty())
            written.insert(file, path);
    }
    if (written.isEmpty())
        return 0;
    struct Read {
        QImage thumbnail;
        int width = -1;
        int height = -1;
    };
    QHash<QString, Read> reads;
    int refreshed = 0;
    for (int r = 0; r < mRows.rowCount(); ++r) {
        QStandardItem* name = mRows.item(r, BasketItem::FileName);
        if (!name)
            continue;
        const auto found =
            written.constFind(canonical.fncFilePath(name->data(kTagRole).toString()));
        if (found == written.constEnd())
            continue;
        const QString& path = found.value();
        auto read = reads.find(found.key());
        if (read == reads.end()) {
            Read fresh;
            fresh.thumbnail = fncReadThumbnail(path, fresh.width, fresh.height);
            read = reads.insert(found.key(), fresh);
        }
        if (read->thumbnail.isNull())
            continue;
        // The shared file-info object is pointed at the file as given, so size text and sort key
        // come from the file as it is now.
        clsFileInfo& info = modMain::gFileInfo();
        info.setFilePath(path);
        name->setData(read->thumbnail, Qt::DecorationRole);
        modListViewDrapDrop::subSetResolutionText(
            *mRows.item(r, BasketItem::Resolution),
            modConvert::fncSizeText(std::max(read->width, 0), std::max(read->height, 0)));
        // The sort keys follow the texts, or sorting by size or resolution would go stale.
        mRows.item(r, BasketItem::Size)->setText(info.fSizeFormated(0));
        mRows.item(r, BasketItem::Size)->setData(info.fSize(), kSortKeyRole);
        ++refreshed;
    }
    return refreshed;
}

// Pending reads and their tickets are dropped before the rows go, so no late result is matched
// against an emptied model; the page files stay on disk.
void ImageBasket::subClearRows() {
    mThumbnails.subDropAll();
    mAwaited.clear();
    mHeld.clear();
    mGoneOpenedFiles.clear();
    mUnreadableOpenedFiles.clear();
    mRows.removeRows(0, mRows.rowCount());
}

void ImageBasket::subNewBasket() {
    subClearRows();
    // Page files are deleted only here, after their rows are gone; a failed QFile::remove is
    // ignored.
    for (const QString& file : std::as_const(mPageFiles))
        QFile::remove(file);
    mPageFiles.clear();
}
