#include "modAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace modAppPaths {
namespace {

QString gCachedAppPath;

bool folderIsWritable(const QString& folder) {
    // QFileInfo::isWritable only reads the mode bits; trying a file is the honest test.
    QTemporaryFile probe(folder + QStringLiteral("/.writetest-XXXXXX"));
    return probe.open();
}

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString chooseAppPath() {
    const QString overridden = qEnvironmentVariable("QUILLOMAR_HOME");
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        return withSlash(QDir(overridden).absolutePath());
    }
    const QString exeFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (fncFolderCanHoldSettings(exeFolder))
        return withSlash(exeFolder);
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = dataHome + QStringLiteral("/Quillomar");
    QDir().mkpath(folder);
    return withSlash(folder);
}

QString subFolder(const QString& name) {
    const QString folder = fncAppPath() + name;
    QDir().mkpath(folder);
    return folder;
}

} // namespace

bool fncFolderCanHoldSettings(const QString& folder) {
    if (folder.isEmpty() || !folderIsWritable(folder))
        return false;
    // The settings file bears the program's name without an extension, which is also the name
    // of the program file here: where the program lies in the folder, saving the settings would
    // replace it. A settings file is never executable.
    const QFileInfo named(withSlash(folder) + QStringLiteral("Quillomar"));
    return !(named.exists() && (named.isDir() || named.isExecutable()));
}

QString fncAppPath() {
    if (gCachedAppPath.isEmpty())
        gCachedAppPath = chooseAppPath();
    return gCachedAppPath;
}

QString fncTempFolder() {
    return subFolder(QStringLiteral("Temp"));
}
QString fncCapturedFolder() {
    return subFolder(QStringLiteral("Captured"));
}
QString fncAcquiredFolder() {
    return subFolder(QStringLiteral("Acquired"));
}
QString fncSettingsFilePath() {
    return fncAppPath() + QStringLiteral("Quillomar");
}

void subResetForTests() {
    gCachedAppPath.clear();
}

} // namespace modAppPaths
