#include "ImageBasket.h"

#include "BasketItem.h"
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
#include <optional>
#include <utility>

namespace {

constexpr modConvert::OleColor kWhite = 0xFFFFFF;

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

bool isTiff(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("tif") || ext == QLatin1String("tiff");
}

} // namespace

ImageBasket::ImageBasket(QStandardItemModel& rows) : mRows(rows) {}

bool ImageBasket::fncContainsPath(const QString& path) const {
    for (int r = 0; r < mRows.rowCount(); ++r) {
        const QStandardItem* item = mRows.item(r, BasketItem::Path);
        if (item && item->text() == path)
            return true;
    }
    return false;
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

int ImageBasket::fncAppendRow(const RowFacts& facts) {
    QList<QStandardItem*> row;
    for (int c = 0; c < BasketItem::ColumnCount; ++c) {
        auto* item = new QStandardItem;
        item->setEditable(c == BasketItem::FileName);
        row << item;
    }
    row[BasketItem::FileName]->setText(facts.title);
    row[BasketItem::FileName]->setData(facts.tag, kTagRole);
    row[BasketItem::FileName]->setData(facts.thumbnail, Qt::DecorationRole);
    modListViewDrapDrop::subSetResolutionText(*row[BasketItem::Resolution], facts.resolution);
    row[BasketItem::Size]->setText(facts.size);
    row[BasketItem::Size]->setData(facts.sizeKey, kSortKeyRole);
    row[BasketItem::Type]->setText(facts.type);
    row[BasketItem::Path]->setText(facts.path);
    row[BasketItem::Description]->setText(facts.description);
    mRows.appendRow(row);
    return mRows.rowCount() - 1;
}

QString ImageBasket::fncReservePageFile(const QString& stem) const {
    const QString folder = tempFolder.isEmpty() ? modAppPaths::fncTempFolder() : tempFolder;
    return modFileSystem::fncReserveRandomFile(folder, stem + QLatin1Char('_'),
                                               QStringLiteral(".tif"));
}

int ImageBasket::fncSplit(const QString& source, const QString& fileName, int pageCount, Road road,
                          const QString& description, const PageProgress& progress) {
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
        const QString stem =
            road == Road::Drag ? display + QString::number(page) : fileName + QString::number(page);
        const QString pageFile = fncReservePageFile(stem);
        if (pageFile.isEmpty() || !mScratch.SaveFile(pageFile)) {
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
        mPageFiles.insert(pageFile);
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
        facts.path = source;
        facts.description = description;
        facts.thumbnail = thumbnail;
        fncAppendRow(facts);
        ++added;
    }
    mScratch.ClearImage();
    return added;
}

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
        subNoteGoneFile(path);
        return 0;
    }
    const int pages = folder.item(folderRow, FolderItem::Pages)->text().toInt();
    if (pages >= 2)
        return fncSplit(path, nameItem->text(), pages, road, {}, progress);

    QImage thumbnail;
    int width = -1;
    int height = -1;
    const QImage folderThumb = nameItem->data(kThumbnailRole).value<QImage>();
    if (!folderThumb.isNull()) {
        thumbnail = fncThumbnailOf(folderThumb);
    } else {
        thumbnail = fncReadThumbnail(path, width, height);
    }
    if (thumbnail.isNull()) {
        mUnreadableFiles << fncUnreadableLine(path, PreviewLoader::fncLeftOutReason(path));
        return 0;
    }
    QStandardItem* resolution = folder.item(folderRow, FolderItem::Resolution);
    if (resolution->text().trimmed().isEmpty() && width > 0 && height > 0)
        modListViewDrapDrop::subSetResolutionText(*resolution,
                                                  modConvert::fncSizeText(width, height));
    RowFacts facts;
    facts.title = fncDisplayName(nameItem->text());
    facts.tag = path;
    facts.resolution = resolution->text();
    facts.size = folder.item(folderRow, FolderItem::Size)->text();
    facts.sizeKey = folder.item(folderRow, FolderItem::Size)->data(kSortKeyRole);
    facts.type = folder.item(folderRow, FolderItem::Type)->text();
    facts.path = path;
    facts.thumbnail = thumbnail;
    fncAppendRow(facts);
    return 1;
}

std::optional<int> ImageBasket::fncAddGoneOrPages(const QString& path, const QString& description,
                                                  const PageProgress& progress) {
    modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Opening image list from file!");
    if (!QFileInfo::exists(path)) {
        subNoteGoneFile(path);
        return 0;
    }
    const int pages = isTiff(path) ? mScratch.PageCount(path) : 1;
    if (pages >= 2)
        return fncSplit(path, clsFileInfo::StripFileFromPath(path), pages, Road::BasketFile,
                        description, progress);
    return std::nullopt;
}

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
    facts.resolution = modConvert::fncSizeText(std::max(width, 0), std::max(height, 0));
    facts.thumbnail = thumbnail;
    fncAppendRow(facts);
    return 1;
}

int ImageBasket::fncOpenListedFile(const QString& path, const QString& description) {
    if (const std::optional<int> added = fncAddGoneOrPages(path, description, {}))
        return *added;
    RowFacts facts = fncListedFacts(path, description);
    // The box the thumbnail will fill, white as its background.
    facts.thumbnail =
        QImage(screenpixels::fncScreenSize(thumbSize, thumbRatio), QImage::Format_RGB32);
    facts.thumbnail.fill(Qt::white);
    facts.thumbnail.setDevicePixelRatio(thumbRatio);
    const int row = fncAppendRow(facts);
    const quint64 ticket = mThumbnails.fncRequest(path, thumbSize, thumbRatio);
    mRows.item(row, BasketItem::FileName)->setData(ticket, kAwaitedThumbnailRole);
    mAwaited.insert(ticket, row);
    return 1;
}

void ImageBasket::subFillThumbnail(const BasketThumbnails::Result& result) {
    const int guess = mAwaited.take(result.ticket);
    auto holdsTicket = [&](int r) {
        const QStandardItem* name = mRows.item(r, BasketItem::FileName);
        return name && name->data(kAwaitedThumbnailRole).toULongLong() == result.ticket;
    };
    int row = guess < mRows.rowCount() && holdsTicket(guess) ? guess : -1;
    for (int r = 0; row < 0 && r < mRows.rowCount(); ++r)
        if (holdsTicket(r))
            row = r;
    if (row < 0) // removed meanwhile
        return;
    if (result.thumbnail.isNull()) {
        mUnreadableOpenedFiles << fncUnreadableLine(
            mRows.item(row, BasketItem::FileName)->data(kTagRole).toString(), result.unreadable);
        mRows.removeRow(row);
        return;
    }
    QStandardItem* name = mRows.item(row, BasketItem::FileName);
    name->setData(QVariant(), kAwaitedThumbnailRole);
    name->setData(result.thumbnail, Qt::DecorationRole);
    modListViewDrapDrop::subSetResolutionText(
        *mRows.item(row, BasketItem::Resolution),
        modConvert::fncSizeText(std::max(result.width, 0), std::max(result.height, 0)));
}

QStringList ImageBasket::fncTakeGoneFiles() {
    return std::exchange(mGoneFiles, {});
}

QStringList ImageBasket::fncTakeUnreadableFiles() {
    return std::exchange(mUnreadableFiles, {});
}

QStringList ImageBasket::fncTakeUnreadableOpenedFiles() {
    return std::exchange(mUnreadableOpenedFiles, {});
}

QString ImageBasket::fncUnreadableLine(const QString& path, const QString& reason) {
    return path + QStringLiteral(": ") + reason;
}

int ImageBasket::fncRefreshFile(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return 0;
    int refreshed = 0;
    for (int r = 0; r < mRows.rowCount(); ++r) {
        QStandardItem* name = mRows.item(r, BasketItem::FileName);
        if (!name || QFileInfo(name->data(kTagRole).toString()).canonicalFilePath() != wanted)
            continue;
        int width = -1;
        int height = -1;
        const QImage thumbnail = fncReadThumbnail(path, width, height);
        if (thumbnail.isNull())
            continue;
        clsFileInfo& info = modMain::gFileInfo();
        info.setFilePath(path);
        name->setData(thumbnail, Qt::DecorationRole);
        modListViewDrapDrop::subSetResolutionText(
            *mRows.item(r, BasketItem::Resolution),
            modConvert::fncSizeText(std::max(width, 0), std::max(height, 0)));
        // The sort keys follow the texts, or sorting by size or resolution would go stale.
        mRows.item(r, BasketItem::Size)->setText(info.fSizeFormated(0));
        mRows.item(r, BasketItem::Size)->setData(info.fSize(), kSortKeyRole);
        ++refreshed;
    }
    return refreshed;
}

void ImageBasket::subClearRows() {
    mThumbnails.subDropAll();
    mAwaited.clear();
    mUnreadableOpenedFiles.clear();
    mRows.removeRows(0, mRows.rowCount());
}

void ImageBasket::subNewBasket() {
    subClearRows();
    for (const QString& file : std::as_const(mPageFiles))
        QFile::remove(file);
    mPageFiles.clear();
}
