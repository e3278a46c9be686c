#pragma once
// Keeps the image basket's rows honest about their files while the disk changes under them: a
// row whose file was deleted or moved away is marked, so the user sees it before a batch or a
// click finds out; a row whose file comes back is unmarked and read again. The rows stay: they
// are the user's, with their order and descriptions, and only the user removes them.
//
// The folders the rows' files are in are watched (one watch each, up to kMostFolders) from the
// moment the rows come. A change of one of them is taken in once the folder has been quiet for a
// moment: the rows whose files are in it are picked out, and their files looked for on the
// folder view's pool (BackgroundPool.h). A folder that is gone is looked for every second until
// it is back. Nothing is read from the disk while no watched folder changes, whatever the number
// of rows.
//
// A marked row keeps its thumbnail faded, shows "no longer there" for its size, greys its texts
// and names the missing file in its tooltip; unmarking puts back what it showed.
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// On a basket row's first item: true while its file is gone.
constexpr int kFileGoneRole = Qt::UserRole + 11;

class BasketFollower : public QObject {
    Q_OBJECT

  public:
    // More folders than this are not watched: the system's watches are shared by every program.
    static constexpr int kMostFolders = 256;

    explicit BasketFollower(QStandardItemModel& rows, QObject* parent = nullptr);
    ~BasketFollower() override;

    // The rows marked as standing for a file that is gone.
    int fncGoneRows() const { return mGoneRows; }
    // True while a change is being taken in or waits to be.
    bool fncBusy() const { return mQuiet.isActive() || mChecking > 0; }
    // A marked row's file is back, another than before (its size differs): the caller reads it
    // again. The same file back shows what its row showed.
    std::function<void(const QString& path)> fileBack;

    static bool fncIsGone(const QStandardItemModel& rows, int row);

  Q_SIGNALS:
    // The number of marked rows changed.
    void goneRowsChanged(int goneRows);

  private:
    struct Mailbox;
    void subWatchRows(int first, int last);
    void subForgetRows(int first, int last);
    void subUnwatchAll();
    void subWatchFolder(const QString& folder);
    void subLookForMissing();
    void subCheckChanged();
    void subTakeCheck(const QSet<QString>& gone, const QHash<QString, qint64>& present,
                      const QStringList& goneFolders);
    void subMark(int row, bool gone);

    QStandardItemModel& mRows;
    QFileSystemWatcher mWatcher;
    QTimer mQuiet;          // runs out once the changed folders have been quiet for a moment
    QTimer mComeBack;       // looks for folders that are gone
    QSet<QString> mWatched; // folders of rows that are watched
    QSet<QString> mMissing; // folders of rows that are gone, looked for
    QSet<QString> mChanged; // folders changed since the last check
    QString mLastFolder;    // the folder of the rows that came last, watched
    int mChecking = 0;      // checks under way on the pool
    int mGoneRows = 0;
    int mGoneBefore = 0; // before rows were taken out
    std::shared_ptr<Mailbox> mMail;
};
