#include "FolderFollower.h"

#include "BackgroundPool.h"
#include "FolderRows.h"
#include "ListRoles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kQuietMs = 250;
// With the reads that follow, a file that came in a folder changing steadily shows within about a
// second.
constexpr int kLongestMs = 750;
// A file changed this recently may still be being written: the folder is looked at again.
constexpr qint64 kRecentMs = 2000;
constexpr int kLookAgainMs = 1000;
// How often a folder that is gone is looked for.
constexpr int kComeBackMs = 1000;
// Rows put in at one turn of the event loop: the window paints and answers between turns.
constexpr std::size_t kRowsPerTurn = 24;

// Which folder a path names now: another one made under its name, or the folder moved away and
// another put in its place, is told apart from the one watched. Empty when there is none.
std::pair<quint64, quint64> folderIdentity(const QString& folder) {
    struct stat status {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &status) != 0 ||
        !S_ISDIR(status.st_mode))
        return {0, 0};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace

// What one look at the folder found.
struct FolderFollower::Scan {
    quint64 generation = 0;
    QString folder;
    QStringList names;
    QStringList stamps; // one for each name
    bool recent = false;
    QString problem; // why the folder cannot be read, when it cannot
};

// Shared by the follower and the workers, so a worker finishing after the follower is gone still
// has somewhere to put its result. `context` is cleared, under the lock, before the follower goes.
struct FolderFollower::Mailbox {
    QMutex lock;
    QObject* context = nullptr;
    std::function<void(const Scan&)> takeScan;
    std::function<void()> takeFacts;
    std::atomic<quint64> generation = 0;
    // generation, path, facts
    std::vector<std::tuple<quint64, QString, FolderListing::FileFacts>> facts;
    bool factsPosted = false;
};

FolderFollower::FolderFollower(QStandardItemModel& rows, const modListViewDrapDrop::SortState& sort,
                               QObject* parent)
    : QObject(parent), mRows(rows), mSort(sort), mMail(std::make_shared<Mailbox>()) {
    mQuiet.setSingleShot(true);
    mLongest.setSingleShot(true);
    connect(&mQuiet, &QTimer::timeout, this, &FolderFollower::subTakeChanges);
    connect(&mLongest, &QTimer::timeout, this, &FolderFollower::subTakeChanges);
    connect(&mWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // The parent tells of the folder's own name: removed, moved away or made again there.
        // A watch on the folder alone follows a folder moved away wherever it goes.
        if (path != mParent || folderIdentity(mFolder) != mWatched)
            subNoteChange();
    });
    mComeBack.setInterval(kComeBackMs);
    connect(&mComeBack, &QTimer::timeout, this, [this] {
        if (!QFileInfo(mFolder).isDir())
            return;
        mComeBack.stop();
        subTakeChanges();
    });
    mMail->context = &mContext;
    mMail->takeScan = [this](const Scan& scan) { subTakeScan(scan); };
    mMail->takeFacts = [this] { subTakeFacts(); };
}

FolderFollower::~FolderFollower() {
    QMutexLocker locked(&mMail->lock);
    mMail->context = nullptr;
    mMail->takeScan = nullptr;
    mMail->takeFacts = nullptr;
    ++mMail->generation;
}

bool FolderFollower::fncFollow(const QString& folder) {
    {
        QMutexLocker locked(&mMail->lock);
        ++mMail->generation;
        mMail->facts.clear();
    }
    mScanning = false;
    mReading = 0;
    mAgain = false;
    mQuiet.stop();
    mLongest.stop();
    if (!mWatcher.directories().isEmpty())
        mWatcher.removePaths(mWatcher.directories());
    mComeBack.stop();
    mProblem = false;
    mFolder = folder;
    mParent.clear();
    mWatched = {0, 0};
    if (folder.isEmpty())
        return true;
    const QFileInfo info(folder);
    if (!info.isRoot()) {
        mParent = info.absolutePath();
        mWatcher.addPath(mParent);
    }
    if (mWatcher.addPath(folder)) {
        mWatched = folderIdentity(folder);
        return true;
    }
    if (!QFileInfo::exists(folder)) {
        mProblem = true;
        mComeBack.start();
    }
    return false;
}

bool FolderFollower::fncBusy() const {
    return mQuiet.isActive() || mLongest.isActive() || mScanning || mReading > 0;
}

void FolderFollower::subNoteChange() {
    mQuiet.start(kQuietMs);
    if (!mLongest.isActive())
        mLongest.start(kLongestMs);
}

void FolderFollower::subTakeChanges() {
    mQuiet.stop();
    mLongest.stop();
    if (mFolder.isEmpty())
        return;
    if (busy && busy()) {
        mQuiet.start(kQuietMs);
        return;
    }
    if (mScanning || mReading > 0) {
        mAgain = true;
        return;
    }
    subStartScan();
}

void FolderFollower::subStartScan() {
    mScanning = true;
    // The folder was removed, moved away or made again: the watch of the one before goes (the
    // system may not have dropped it yet, or follows a moved folder elsewhere), and the folder
    // under the name now is watched before it is read, so nothing that comes into it is missed.
    const std::pair<quint64, quint64> now = folderIdentity(mFolder);
    if (now != mWatched || !mWatcher.directories().contains(mFolder)) {
        mWatcher.removePath(mFolder);
        mWatched = now != std::pair<quint64, quint64>{0, 0} && mWatcher.addPath(mFolder)
                       ? now
                       : std::pair<quint64, quint64>{0, 0};
    }
    std::shared_ptr<Mailbox> mail = mMail;
    const quint64 generation = mail->generation;
    backgroundpool::subStart([mail, generation, folder = mFolder] {
        if (mail->generation != generation)
            return;
        Scan scan;
        scan.generation = generation;
        scan.folder = folder;
        scan.names = FolderListing::fncListFiles(folder);
        if (scan.names.isEmpty())
            scan.problem = FolderListing::fncFolderProblem(folder);
        const qint64 recentSince = QDateTime::currentMSecsSinceEpoch() - kRecentMs;
        scan.stamps.reserve(scan.names.size());
        for (const QString& name : scan.names) {
            const QString path = FolderListing::fncFullPath(folder, name);
            scan.stamps << FolderListing::fncStampOf(path);
            scan.recent =
                scan.recent || QFileInfo(path).lastModified().toMSecsSinceEpoch() > recentSince;
        }
        QMutexLocker locked(&mail->lock);
        if (!mail->context || mail->generation != generation)
            return;
        QMetaObject::invokeMethod(
            mail->context,
            [mail, scan = std::move(scan)] {
                if (mail->takeScan)
                    mail->takeScan(scan);
            },
            Qt::QueuedConnection);
    });
}

void FolderFollower::subTakeScan(const Scan& scan) {
    if (scan.generation != mMail->generation || scan.folder != mFolder)
        return;
    mScanning = false;
    if (!scan.problem.isEmpty()) {
        mProblem = true;
        Q_EMIT folderProblem(scan.problem);
        if (!QFileInfo::exists(mFolder))
            mComeBack.start();
    } else if (mProblem) {
        mProblem = false;
        Q_EMIT folderBack();
    }

    QHash<QString, QString> onDisk; // path, stamp
    onDisk.reserve(scan.names.size());
    for (qsizetype i = 0; i < scan.names.size(); ++i)
        onDisk.insert(FolderListing::fncFullPath(mFolder, scan.names[i]), scan.stamps[i]);
    // Rows of files that are gone go now, bottom up in runs; the others are told apart by path.
    QSet<QString> listed;
    QStringList toRead;
    bool changing = false;
    for (int row = mRows.rowCount() - 1; row >= 0;) {
        const QString path = mRows.item(row)->data(kTagRole).toString();
        if (onDisk.contains(path)) {
            listed.insert(path);
            if (mRows.item(row)->data(kListedStampRole).toString() != onDisk.value(path))
                toRead << path;
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !onDisk.contains(mRows.item(first - 1)->data(kTagRole).toString()))
            --first;
        if (!changing)
            Q_EMIT rowsChanging();
        changing = true;
        mRows.removeRows(first, row - first + 1);
        row = first - 1;
    }
    if (changing)
        Q_EMIT rowsChanged();
    for (const QString& name : scan.names) {
        const QString path = FolderListing::fncFullPath(mFolder, name);
        if (!listed.contains(path))
            toRead << path;
    }
    if (!toRead.isEmpty())
        subReadFacts(toRead, rowForm ? rowForm() : RowForm{});
    if (scan.recent)
        mQuiet.start(kLookAgainMs);
    subAfterWork();
}

void FolderFollower::subReadFacts(const QStringList& paths, const RowForm& form) {
    mForm = form;
    mReading += int(paths.size());
    std::shared_ptr<Mailbox> mail = mMail;
    const quint64 generation = mail->generation;
    for (const QString& path : paths) {
        backgroundpool::subStart([mail, generation, path, form] {
            if (mail->generation != generation)
                return;
            FolderListing::FileFacts facts =
                FolderListing::fncReadFacts(path, form.mode, form.thumbSize, form.pixelRatio);
            QMutexLocker locked(&mail->lock);
            if (!mail->context || mail->generation != generation)
                return;
            mail->facts.emplace_back(generation, path, std::move(facts));
            if (!std::exchange(mail->factsPosted, true))
                QMetaObject::invokeMethod(
                    mail->context,
                    [mail] {
                        if (mail->takeFacts)
                            mail->takeFacts();
                    },
                    Qt::QueuedConnection);
        });
    }
}

void FolderFollower::subTakeFacts() {
    // An add or a listing reads the rows by their place: what came waits for it.
    if (busy && busy()) {
        QTimer::singleShot(kQuietMs, &mContext, [this] { subTakeFacts(); });
        return;
    }
    std::vector<std::tuple<quint64, QString, FolderListing::FileFacts>> facts;
    bool more = false;
    {
        QMutexLocker locked(&mMail->lock);
        std::vector<std::tuple<quint64, QString, FolderListing::FileFacts>>& arrived = mMail->facts;
        const std::size_t taken = std::min(arrived.size(), kRowsPerTurn);
        facts.assign(std::make_move_iterator(arrived.begin()),
                     std::make_move_iterator(arrived.begin() + std::ptrdiff_t(taken)));
        arrived.erase(arrived.begin(), arrived.begin() + std::ptrdiff_t(taken));
        more = !arrived.empty();
        mMail->factsPosted = more;
    }
    // The rest comes at the next turn, after what the window has to do meanwhile.
    if (more)
        QMetaObject::invokeMethod(
            &mContext, [this] { subTakeFacts(); }, Qt::QueuedConnection);
    bool changing = false;
    QHash<QString, QStandardItem*> byPath; // the rows' first items, by path
    for (const auto& [generation, path, fileFacts] : facts) {
        if (generation != mMail->generation)
            continue;
        --mReading;
        if (!changing) {
            Q_EMIT rowsChanging();
            for (int r = 0; r < mRows.rowCount(); ++r)
                byPath.insert(mRows.item(r)->data(kTagRole).toString(), mRows.item(r));
        }
        changing = true;
        const QList<QStandardItem*> row =
            FolderRows::fncMakeRow(path, fileFacts, mForm.mode, mForm.sizeStyle, mForm.genericIcon);
        if (QStandardItem* listed = byPath.value(path)) {
            // Written over: the row takes the file's new facts in its place.
            const int at = listed->row();
            for (int column = 0; column < int(row.size()); ++column)
                mRows.setItem(at, column, row[column]);
            byPath.insert(path, row.constFirst());
            continue;
        }
        byPath.insert(path, row.constFirst());
        if (mSort.sorted) {
            mRows.appendRow(row);
            continue;
        }
        // Unsorted rows stand in the listing's order, by name whatever the letter case.
        const QString name = row.constFirst()->text();
        int low = 0;
        int high = mRows.rowCount();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (mRows.item(middle)->text().compare(name, Qt::CaseInsensitive) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        mRows.insertRow(low, row);
    }
    if (changing) {
        modListViewDrapDrop::subKeepSorted(mRows, mSort);
        Q_EMIT rowsChanged();
    }
    subAfterWork();
}

void FolderFollower::subAfterWork() {
    if (mScanning || mReading > 0 || !mAgain)
        return;
    mAgain = false;
    subTakeChanges();
}
