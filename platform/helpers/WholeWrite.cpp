#include "WholeWrite.h"

#include "Cancellation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace wholewrite {

bool open(QSaveFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool writeAll(QIODevice& device, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool save(QSaveFile& file, const QByteArray& bytes) {
    if (!open(file) || !writeAll(file, bytes))
        return false;
    // Work cancelled meanwhile leaves the file as it was: the written copy goes, uncommitted.
    cancellation::throwIfRequested();
    return file.commit();
}

namespace {

// The save file names the temporary sibling it renames over the file after the file, with a dot
// and six characters more.
bool leavesNoRoomForSibling(const QString& path) {
    return QFileInfo(path).fileName().toUtf8().size() + 7 > NAME_MAX;
}

bool replaceThroughShortName(const QString& path, const QByteArray& bytes, QString* why) {
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
        *why = QStringLiteral("The file is not writable.");
        return false;
    }
    QTemporaryFile temporary(QDir(target.absolutePath()).filePath(QStringLiteral(".saveXXXXXX")));
    if (!temporary.open() || !writeAll(temporary, bytes) || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0) {
        *why = temporary.errorString();
        return false;
    }
    if (target.exists())
        temporary.setPermissions(QFile::permissions(path));
    cancellation::throwIfRequested();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace

bool replace(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    if (save(file, bytes))
        return true;
    if (leavesNoRoomForSibling(path))
        return replaceThroughShortName(path, bytes, why);
    *why = file.errorString();
    return false;
}

} // namespace wholewrite
