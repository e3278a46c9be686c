#include "FolderTreeIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

FolderTreeIcons::FolderTreeIcons() {
    const QStyle* style = QApplication::style();
    mFolder = style->standardIcon(QStyle::SP_DirIcon);
    mDrive = style->standardIcon(QStyle::SP_DriveHDIcon);
    mFile = style->standardIcon(QStyle::SP_FileIcon);
}

QIcon FolderTreeIcons::icon(IconType type) const {
    switch (type) {
    case Computer:
    case Drive:
    case Network:
        return mDrive;
    case Folder:
        return mFolder;
    case Desktop:
    case Trashcan:
    case File:
        break;
    }
    return mFile;
}

QIcon FolderTreeIcons::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return mDrive;
    return info.isDir() ? mFolder : mFile;
}

QString FolderTreeIcons::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QStringLiteral("Drive");
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
}
