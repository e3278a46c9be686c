/*
 * Builds the folder view's rows from a listing's file facts and switches which picture each row
 * shows. fncMakeRow makes one row in FolderItem column order. It keeps the thumbnail under
 * kThumbnailRole whatever the decoration shows, so subShowThumbnails and subShowGenericIcon can
 * swap pictures later without reading any file. Size, pages and dates carry a sort key next to
 * their display text, so sorting follows values rather than formatted text.
 */
#include "FolderRows.h"

#include "ListRoles.h"
#include "clsFileInfo.h"
#include "modListViewDrapDrop.h"

#include <QPainter>

namespace FolderRows {

// The items are appended in FolderItem column order, so the chain of << below has to stay in step
// with that enum or texts land under the wrong headers.
QList<QStandardItem*> fncMakeRow(const QString& path, const FolderListing::FileFacts& facts,
                                 FolderListing::ViewMode mode, quint8 sizeStyle,
                                 const QImage& genericIcon) {
    QList<QStandardItem*> row;
    row.reserve(FolderItem::ColumnCount);
    auto* name = new QStandardItem(clsFileInfo::StripFileFromPath(path));
    name->setData(path, kTagRole);
    name->setData(facts.stamp, kListedStampRole);
    if (!facts.thumbnail.isNull())
        name->setData(facts.thumbnail, kThumbnailRole);
    // The basket reads this flag and then fetches the picture on the thread pool, because such a
    // row holds only header facts.
    if (mode == FolderListing::ViewMode::Details)
        name->setData(true, kPictureNotReadRole);
    // The generic icon is shown in details view, and in thumbnail view when no decoder read the
    // file.
    const bool thumbnail = mode == FolderListing::ViewMode::Thumbnail && !facts.thumbnail.isNull();
    name->setData(thumbnail ? facts.thumbnail : genericIcon, Qt::DecorationRole);
    auto* resolution = new QStandardItem;
    modListViewDrapDrop::subSetResolutionText(*resolution, facts.resolution);
    const clsFileInfo::ListedFacts& file = facts.file;
    auto* size = new QStandardItem(
        facts.described ? clsFileInfo::fncFormatSize(file.size, sizeStyle) : QString());
    // The sort key is the raw byte count, so sorting by size is numeric; "9 KB" does not sort
    // after "10 KB".
    size->setData(file.size, kSortKeyRole);
    auto* pages = new QStandardItem(QString::number(facts.pages));
    pages->setData(facts.pages, kSortKeyRole);
    const auto date = [](const QString& text, const QDateTime& when) {
        auto* item = new QStandardItem(text);
        item->setData(when, kSortKeyRole);
        return item;
    };
    row << name << resolution << size << pages << new QStandardItem(file.type)
        << date(file.dateCreated, file.whenCreated) << date(file.dateModified, file.whenModified)
        << date(file.dateAccessed, file.whenAccessed);
    for (QStandardItem* item : row)
        item->setEditable(false);
    return row;
}

bool fncHasThumbnails(const QStandardItemModel& model) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.item(r)->data(kThumbnailRole).isValid())
            return true;
    return false;
}

void subShowThumbnails(QStandardItemModel& model) {
    for (int r = 0; r < model.rowCount(); ++r) {
        const QVariant thumbnail = model.item(r)->data(kThumbnailRole);
        // A row without its own thumbnail falls back to fncGenericFileIcon rather than to an icon
        // passed in.
        model.item(r)->setData(thumbnail.isValid() ? thumbnail : QVariant(fncGenericFileIcon()),
                               Qt::DecorationRole);
    }
}

void subShowGenericIcon(QStandardItemModel& model, const QImage& genericIcon) {
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r)->setData(genericIcon, Qt::DecorationRole);
}

QImage fncGenericFileIcon() {
    // A sheet with a folded corner, drawn once.
    static const QImage icon = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPolygonF sheet{{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}};
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawPolygon(sheet);
        p.drawPolyline(QPolygonF{{10, 1}, {10, 4}, {13, 4}});
        p.setPen(QColor(70, 130, 180));
        // y takes 7, 9 and 11, giving three text lines on the sheet.
        for (int y = 7; y <= 12; y += 2)
            p.drawLine(5, y, 11, y);
        return image;
    }();
    return icon;
}

} // namespace FolderRows
