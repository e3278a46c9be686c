#include "OutputFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace outputfolder {

namespace {

QString expandHome(const QString& text) {
    if (text == QLatin1String("~"))
        return QDir::homePath();
    if (text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

// Makes the missing folders of the path one by one, so a refusal comes with the system's reason;
// the refusal, or empty.
QString makeFolder(const QString& folder) {
    QStringList missing;
    QString existing = folder;
    while (!QFileInfo::exists(existing)) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("%1 is a file, not a folder.").arg(existing);
    for (const QString& step : missing)
        if (::mkdir(QFile::encodeName(step).constData(), 0777) != 0 && errno != EEXIST)
            return QStringLiteral("The folder %1 cannot be made: %2.")
                .arg(step, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

ReadyFolder fncReadyFolder(const QString& typed) {
    ReadyFolder ready;
    const QString text = expandHome(typed.trimmed());
    if (text.isEmpty()) {
        ready.problem = QStringLiteral("No folder is given: type its full path or choose it.");
        return ready;
    }
    if (QDir::isRelativePath(text)) {
        ready.problem = QStringLiteral("\"%1\" is not a full folder path: type it from the top, "
                                       "beginning with / (or ~ for your home folder).")
                            .arg(typed.trimmed());
        return ready;
    }
    ready.folder = QDir::cleanPath(text);
    ready.problem = makeFolder(ready.folder);
    if (!ready.problem.isEmpty())
        return ready;
    QTemporaryFile probe(QDir(ready.folder).filePath(QStringLiteral(".quillomar-XXXXXX")));
    if (!probe.open())
        ready.problem = QStringLiteral("The folder %1 cannot be written: %2.")
                            .arg(ready.folder, probe.errorString());
    return ready;
}

} // namespace outputfolder
