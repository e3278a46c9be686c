#include "BasketFollower.h"

#include "BackgroundPool.h"
#include "BasketItem.h"
#include "ListRoles.h"

#include <QBrush>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr int kQuietMs = 250;
constexpr int kComeBackMs = 1000;

// What a marked row showed before, to put back when its file returns.
constexpr int kKeptThumbnailRole = Qt::UserRole + 12;
constexpr int kKeptSizeRole = Qt::UserRole + 13;

const QString kGoneSize = QStringLiteral("no longer there");

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(std::max<qsizetype>(slash, 1));
}

// Whether `path` names a file right inside `folder`, without making a string of its folder.
bool isIn(const QString& path, const QString& folder) {
    const qsizetype length = folder.size() == 1 ? 0 : folder.size(); // "/" ends in its slash
    return !folder.isEmpty() && path.size() > length + 1 && path.startsWith(folder) &&
           path[length] == QLatin1Char('/') && path.indexOf(QLatin1Char('/'), length + 1) < 0;
}

// The thumbnail of a row whose file is gone: grey and pale, still recognisable.
QImage faded(const QImage& thumbnail) {
    if (thumbnail.isNull())
        return thumbnail;
    QImage pale =
        thumbnail.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    pale.setDevicePixelRatio(thumbnail.devicePixelRatio());
    QPainter painter(&pale);
    painter.setOpacity(0.6);
    painter.fillRect(QRect(QPoint(0, 0), pale.size() / pale.devicePixelRatio()), Qt::white);
    return pale;
}

} // namespace

// Shared by the follower and the workers, so a worker finishing after the follower is gone still
// has somewhere to put its result. `follower` is cleared, under the lock, before the follower goes.
struct BasketFollower::Mailbox {
    QMutex lock;
    BasketFollower* follower = nullptr;
    template <typename Work> void post(Work work) {
        QMutexLocker locked(&lock);
        if (follower)
            QMetaObject::invokeMethod(follower, std::move(work), Qt::QueuedConnection);
    }
};

BasketFollower::BasketFollower(QStandardItemModel& rows, QObject* parent)
    : QObject(parent), mRows(rows), mMail(std::make_shared<Mailbox>()) {
    mMail->follower = this;
    mQuiet.setSingleShot(true);
    mQuiet.setInterval(kQuietMs);
    mComeBack.setInterval(kComeBackMs);
    connect(&mQuiet, &QTimer::timeout, this, &BasketFollower::subCheckChanged);
    connect(&mComeBack, &QTimer::timeout, this, &BasketFollower::subLookForMissing);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& folder) {
        mChanged.insert(folder);
        mQuiet.start();
    });
    connect(&mRows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { subWatchRows(first, last); });
    connect(&mRows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { subForgetRows(first, last); });
    connect(&mRows, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (mRows.rowCount() == 0)
            subUnwatchAll();
        if (mGoneRows != mGoneBefore)
            Q_EMIT goneRowsChanged(mGoneRows);
    });
    connect(&mRows, &QAbstractItemModel::modelReset, this, [this] {
        subUnwatchAll();
        const bool had = mGoneRows > 0;
        mGoneRows = 0;
        if (had)
            Q_EMIT goneRowsChanged(0);
    });
}

BasketFollower::~BasketFollower() {
    QMutexLocker locked(&mMail->lock);
    mMail->follower = nullptr;
}

bool BasketFollower::fncIsGone(const QStandardItemModel& rows, int row) {
    const QStandardItem* name = rows.item(row, BasketItem::FileName);
    return name && name->data(kFileGoneRole).toBool();
}

void BasketFollower::subWatchRows(int first, int last) {
    // The folders of new rows are watched at once, so nothing that happens to their files from
    // now on is missed. Rows come in runs from one folder: a run costs one look at its folder.
    for (int r = first; r <= last; ++r) {
        const QString tag = mRows.item(r, BasketItem::FileName)->data(kTagRole).toString();
        if (isIn(tag, mLastFolder))
            continue;
        const QString folder = folderOf(tag);
        if (folder.isEmpty())
            continue;
        subWatchFolder(folder);
        if (mWatched.contains(folder))
            mLastFolder = folder;
    }
}

void BasketFollower::subWatchFolder(const QString& folder) {
    if (mWatched.contains(folder) || mMissing.contains(folder) || mWatched.size() >= kMostFolders)
        return;
    if (mWatcher.addPath(folder)) {
        mWatched.insert(folder);
    } else if (!QFileInfo(folder).isDir()) {
        // Gone already: its rows' files went with it.
        mMissing.insert(folder);
        mChanged.insert(folder);
        mQuiet.start();
        if (!mComeBack.isActive())
            mComeBack.start();
    }
}

void BasketFollower::subForgetRows(int first, int last) {
    mGoneBefore = mGoneRows;
    if (mGoneRows == 0)
        return;
    for (int r = first; r <= last; ++r)
        mGoneRows -= fncIsGone(mRows, r) ? 1 : 0;
}

void BasketFollower::subUnwatchAll() {
    if (!mWatcher.directories().isEmpty())
        mWatcher.removePaths(mWatcher.directories());
    mWatched.clear();
    mMissing.clear();
    mChanged.clear();
    mLastFolder.clear();
    mComeBack.stop();
}

void BasketFollower::subLookForMissing() {
    for (const QString& folder : QSet<QString>(mMissing)) {
        if (!QFileInfo(folder).isDir())
            continue;
        // Back: watched again, and its rows' files looked for.
        mMissing.remove(folder);
        subWatchFolder(folder);
        mChanged.insert(folder);
        mQuiet.start();
    }
    if (mMissing.isEmpty())
        mComeBack.stop();
}

void BasketFollower::subCheckChanged() {
    if (mChanged.isEmpty())
        return;
    const QSet<QString> changed = std::exchange(mChanged, {});
    // The rows whose files are in a changed folder, by folder; rows come in runs from a folder.
    std::map<QString, QStringList> byFolder;
    QString runFolder;
    QStringList* runFiles = nullptr;
    for (int r = 0; r < mRows.rowCount(); ++r) {
        const QString tag = mRows.item(r, BasketItem::FileName)->data(kTagRole).toString();
        if (runFolder.isEmpty() || !isIn(tag, runFolder)) {
            runFolder = folderOf(tag);
            runFiles = changed.contains(runFolder) ? &byFolder[runFolder] : nullptr;
        }
        if (runFiles)
            runFiles->append(tag);
    }
    // A changed folder no row stands in any more is no longer watched.
    for (const QString& folder : changed) {
        if (byFolder.count(folder) != 0)
            continue;
        mWatcher.removePath(folder);
        mWatched.remove(folder);
        mMissing.remove(folder);
        mLastFolder.clear();
    }
    if (byFolder.empty())
        return;
    ++mChecking;
    backgroundpool::subStart([mail = mMail, byFolder = std::move(byFolder)] {
        QSet<QString> gone;
        QHash<QString, qint64> present; // with their sizes
        QStringList goneFolders;
        for (const auto& [folder, files] : byFolder) {
            // A folder that is gone takes its files with it, however many there were.
            const bool folderThere = QFileInfo(folder).isDir();
            if (!folderThere)
                goneFolders << folder;
            for (const QString& file : files) {
                const QFileInfo info(file);
                if (folderThere && info.exists())
                    present.insert(file, info.size());
                else
                    gone.insert(file);
            }
        }
        mail->post([mail, gone = std::move(gone), present = std::move(present),
                    goneFolders = std::move(goneFolders)] {
            mail->follower->subTakeCheck(gone, present, goneFolders);
        });
    });
}

void BasketFollower::subTakeCheck(const QSet<QString>& gone, const QHash<QString, qint64>& present,
                                  const QStringList& goneFolders) {
    --mChecking;
    // The watch of a folder that is gone is dropped, whatever the system said: one made again
    // under its name is another folder, watched anew when it is back.
    for (const QString& folder : goneFolders) {
        mWatcher.removePath(folder);
        mWatched.remove(folder);
        mMissing.insert(folder);
        mLastFolder.clear();
    }
    if (!mMissing.isEmpty() && !mComeBack.isActive())
        mComeBack.start();
    if (gone.isEmpty() && mGoneRows == 0)
        return;
    QStringList back;
    const int before = mGoneRows;
    for (int r = 0; r < mRows.rowCount(); ++r) {
        const bool marked = fncIsGone(mRows, r);
        if (!marked && gone.isEmpty())
            continue;
        const QString tag = mRows.item(r, BasketItem::FileName)->data(kTagRole).toString();
        if (!marked && gone.contains(tag)) {
            subMark(r, true);
        } else if (marked && present.contains(tag)) {
            subMark(r, false);
            // The same file put back shows what it showed; another one under its name is read.
            if (mRows.item(r, BasketItem::Size)->data(kSortKeyRole).toLongLong() !=
                present.value(tag))
                back << tag;
        }
    }
    if (fileBack) {
        back.removeDuplicates();
        for (const QString& path : std::as_const(back))
            fileBack(path);
    }
    if (mGoneRows != before)
        Q_EMIT goneRowsChanged(mGoneRows);
}

void BasketFollower::subMark(int row, bool gone) {
    QStandardItem* name = mRows.item(row, BasketItem::FileName);
    QStandardItem* size = mRows.item(row, BasketItem::Size);
    if (gone) {
        const QImage thumbnail = name->data(Qt::DecorationRole).value<QImage>();
        name->setData(thumbnail, kKeptThumbnailRole);
        name->setData(faded(thumbnail), Qt::DecorationRole);
        size->setData(size->text(), kKeptSizeRole);
        size->setText(kGoneSize);
    } else {
        name->setData(name->data(kKeptThumbnailRole), Qt::DecorationRole);
        name->setData(QVariant(), kKeptThumbnailRole);
        size->setText(size->data(kKeptSizeRole).toString());
        size->setData(QVariant(), kKeptSizeRole);
    }
    const QString tip = gone ? QStringLiteral("This photo is no longer there: %1")
                                   .arg(name->data(kTagRole).toString())
                             : QString();
    for (int c = 0; c < mRows.columnCount(); ++c) {
        if (QStandardItem* item = mRows.item(row, c)) {
            item->setData(gone ? QVariant(QBrush(Qt::gray)) : QVariant(), Qt::ForegroundRole);
            item->setData(gone ? QVariant(tip) : QVariant(), Qt::ToolTipRole);
        }
    }
    name->setData(gone ? QVariant(true) : QVariant(), kFileGoneRole);
    mGoneRows += gone ? 1 : -1;
}
