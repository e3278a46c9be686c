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

QString shortNameTemplate(const QString& path) {
    return QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral(".saveXXXXXX"));
}

// Writes the bytes into the open temporary file and waits until the disk holds them.
bool writeSynced(QTemporaryFile& temporary, const QByteArray& bytes) {
    return temporary.open() && writeAll(temporary, bytes) && temporary.flush() &&
           ::fsync(temporary.handle()) == 0;
}

bool notWritable(const QString& path, QString* why) {
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
        *why = QStringLiteral("The file is not writable.");
        return true;
    }
    return false;
}

// Puts the temporary file in place of the file at path, with that file's permissions.
bool renameOver(QTemporaryFile& temporary, const QString& path, QString* why) {
    if (QFileInfo::exists(path))
        temporary.setPermissions(QFile::permissions(path));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

bool replaceThroughShortName(const QString& path, const QByteArray& bytes, QString* why) {
    if (notWritable(path, why))
        return false;
    QTemporaryFile temporary(shortNameTemplate(path));
    if (!writeSynced(temporary, bytes)) {
        *why = temporary.errorString();
        return false;
    }
    cancellation::throwIfRequested();
    return renameOver(temporary, path, why);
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

Staged::Staged(const QString& path)
    : m_path(path), m_file(path), m_shortName(shortNameTemplate(path)) {}

bool Staged::stage(const QByteArray& bytes) {
    m_throughShortName = leavesNoRoomForSibling(m_path);
    if (m_throughShortName) {
        if (notWritable(m_path, &m_why))
            return false;
        if (writeSynced(m_shortName, bytes))
            return true;
        m_why = m_shortName.errorString();
        return false;
    }
    // The save file commits with a sync of its own, which then finds nothing left to wait for.
    if (open(m_file) && writeAll(m_file, bytes) && ::fsync(m_file.handle()) == 0)
        return true;
    m_why = m_file.errorString();
    m_file.cancelWriting();
    return false;
}

bool Staged::commit() {
    if (m_throughShortName)
        return renameOver(m_shortName, m_path, &m_why);
    if (m_file.commit())
        return true;
    m_why = m_file.errorString();
    return false;
}

} // namespace wholewrite
