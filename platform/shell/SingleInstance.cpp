/*
 * Builds a lock-file path and takes the lock without waiting, keeping the QLockFile in the object
 * so the lock lasts as long as the object does.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace shell {
namespace {

// Tried in order: QUILLOMAR_HOME when non-empty, then Qt's runtime folder, then the temporary
// folder when Qt reports no runtime folder.
QString defaultLockFolder() {
    const QString home = qEnvironmentVariable("QUILLOMAR_HOME");
    if (!home.isEmpty())
        return home;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString place = folder.isEmpty() ? defaultLockFolder() : folder;
    QDir().mkpath(place);
    mPath = QDir(place).filePath(name + QStringLiteral(".lock"));
}

bool SingleInstance::fncAcquire() {
    // A second call while the lock is held succeeds again; after a failure, a fresh QLockFile
    // replaces the old one.
    if (mLock && mLock->isLocked())
        return true;
    mLock = std::make_unique<QLockFile>(mPath);
    // Stale locks (their process is gone) are removed by tryLock itself.
    return mLock->tryLock(0);
}

} // namespace shell
