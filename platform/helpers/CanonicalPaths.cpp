#include "CanonicalPaths.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

QString CanonicalPaths::fncFolderPath(const QString& folder) {
    const auto known = mFolders.constFind(folder);
    if (known != mFolders.constEnd())
        return *known;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    mFolders.insert(folder, canonical);
    return canonical;
}

QString CanonicalPaths::fncFilePath(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A link, a name that steps between folders, and a file that cannot be looked at for another
    // reason than its absence are resolved the long way, as they always were.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return info.canonicalFilePath();
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? QString() : info.canonicalFilePath();
    if (S_ISLNK(status.st_mode))
        return info.canonicalFilePath();
    const QString folder = fncFolderPath(info.absolutePath());
    if (folder.isEmpty())
        return info.canonicalFilePath();
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
