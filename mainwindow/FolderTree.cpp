#include "FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), mModel(new QFileSystemModel(this)) {
    mModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    mModel->setReadOnly(true);
    mModel->setRootPath(QDir::rootPath());
    setModel(mModel);
    for (int column = 1; column < mModel->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIndex(mModel->index(QDir::rootPath()).parent());
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // Folders are read in the background: keep the selected one in view as its parents fill.
    connect(mModel, &QFileSystemModel::directoryLoaded, this, [this] {
        if (currentIndex().isValid())
            subShowCurrent();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                const QString path = mModel->filePath(current);
                if (path == mPath)
                    return;
                mPath = path;
                Q_EMIT PathChanged(mPath);
            });
}

QString FolderTree::Path() const {
    return mPath;
}

bool FolderTree::setPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    const QModelIndex index = mModel->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    subShowCurrent();
    return true;
}

void FolderTree::subShowCurrent() {
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    // Folder names start at the left edge; keep it in view.
    horizontalScrollBar()->setValue(0);
}
