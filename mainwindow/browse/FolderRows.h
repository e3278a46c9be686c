#pragma once
// Rows of the folder view (lvFolder): one row per listed file, its texts from the listing's file
// facts alone, so making a row reads nothing from the disk. Every row carries its own thumbnail
// (kThumbnailRole), so sorting moves it with the row, and the view modes only swap which picture
// a row shows.
#include "FolderListing.h"

#include <QList>
#include <QStandardItemModel>

namespace FolderItem {
enum Column {
    FileName = 0,
    Resolution,
    Size,
    Pages,
    Type,
    DateCreated,
    DateModified,
    DateAccessed,
    ColumnCount
};
} // namespace FolderItem

// The row's thumbnail in the folder view, kept whatever the view shows.
constexpr int kThumbnailRole = Qt::UserRole + 8;
// Set on a row listed in the details view, whose picture was not read (only its header).
constexpr int kPictureNotReadRole = Qt::UserRole + 9;
// The file's stamp when its row was made (FolderListing::fncStampOf).
constexpr int kListedStampRole = Qt::UserRole + 10;

namespace FolderRows {

// The items of one row for `path`. The tag (kTagRole) is the full path.
QList<QStandardItem*> fncMakeRow(const QString& path, const FolderListing::FileFacts& facts,
                                 FolderListing::ViewMode mode, quint8 sizeStyle,
                                 const QImage& genericIcon);

// True when the rows carry thumbnails (they were listed in thumbnail view).
bool fncHasThumbnails(const QStandardItemModel& model);
// Each row shows its own thumbnail (the generic icon when it has none) / the generic icon.
void subShowThumbnails(QStandardItemModel& model);
void subShowGenericIcon(QStandardItemModel& model, const QImage& genericIcon);

// The generic file icon of the details view.
QImage fncGenericFileIcon();

} // namespace FolderRows
