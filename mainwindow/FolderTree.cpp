#include "FolderTree.h"

#include "FolderTreeIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>

FolderTree::FolderTree(QWidget* parent)
    : QTreeView(parent), mIcons(std::make_unique<FolderTreeIcons>()),
      mModel(new QFileSystemModel(this)) {
    mModel->setIconProvider(mIcons.get());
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
    // The chosen folder removed leaves the tree on another row without choosing it; when a
    // folder of that name is back, the tree shows it chosen again.
    connect(mModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!mPath.isEmpty() && mModel->filePath(currentIndex()) != mPath)
            QMetaObject::invokeMethod(this, &FolderTree::subKeepChosenFolder, Qt::QueuedConnection);
    });
    // Only the user (mouse or keys) and setPath choose a folder. The model re-reads busy folders
    // in the background, and the view then may move its current row by itself; that is not a
    // choice, and the row goes back to the chosen folder.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (mUserInput && current.isValid())
                    subSelect(mModel->filePath(current));
                else if (!mSettingPath)
                    QMetaObject::invokeMethod(this, &FolderTree::subKeepChosenFolder,
                                              Qt::QueuedConnection);
            });
}

FolderTree::~FolderTree() {
    delete mModel;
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
    mSettingPath = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    mSettingPath = false;
    subShowCurrent();
    subSelect(mModel->filePath(index));
    return true;
}

void FolderTree::subShowCurrent() {
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    // Folder names start at the left edge; keep it in view.
    horizontalScrollBar()->setValue(0);
}

void FolderTree::subSelect(const QString& path) {
    if (path == mPath)
        return;
    mPath = path;
    Q_EMIT PathChanged(mPath);
}

void FolderTree::subKeepChosenFolder() {
    if (mPath.isEmpty() || mModel->filePath(currentIndex()) == mPath)
        return;
    const QModelIndex chosen = mModel->index(mPath);
    if (!chosen.isValid())
        return;
    mSettingPath = true;
    selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
    mSettingPath = false;
}

void FolderTree::mousePressEvent(QMouseEvent* event) {
    const QModelIndex chosen = currentIndex();
    mUserInput = true;
    QTreeView::mousePressEvent(event);
    mUserInput = false;
    // A click on the chosen folder itself (not on its expanding arrow) chooses it again.
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && chosen.isValid() && currentIndex() == chosen &&
        indexAt(at) == chosen && visualRect(chosen).contains(at) && !mPath.isEmpty() &&
        mModel->filePath(chosen) == mPath)
        Q_EMIT PathChosenAgain(mPath);
}

void FolderTree::keyPressEvent(QKeyEvent* event) {
    mUserInput = true;
    QTreeView::keyPressEvent(event);
    mUserInput = false;
}
