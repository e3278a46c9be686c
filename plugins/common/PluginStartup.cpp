/*
 * Works out how a plug-in program starts: the switch and the preview window id from its command
 * line, the file that stands for it (the package when a launcher started it), the name of its
 * single-instance lock, and a marker file holding a process id that isSet checks with kill.
 * subLeaveCarriedLibrariesToThisProgram needs the application object to exist, since it has Qt
 * read its library paths before the variables are rewritten.
 */
#include "PluginStartup.h"

#include "BundleFormat.h"
#include "modConvert.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <limits>

namespace pluginstartup {

namespace {

bool processRuns(qint64 pid) {
    // kill treats zero and negative ids as process groups, and an id beyond pid_t would be cut
    // when converted, so both count as not running. Signal 0 only checks for the process; EPERM
    // means it exists but belongs to another user.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString fncCommandLine(const QStringList& arguments) {
    // Drops the program name at the front.
    return arguments.mid(1).join(u' ');
}

StartSwitch fncStartSwitch(const QString& commandLine) {
    // A line that starts with a blank has an empty first word and gives Other. Example: "/p:4711"
    // and "/P 4711" both give Preview.
    const QString firstWord =
        commandLine.isEmpty() ? QStringLiteral("/S") : commandLine.section(u' ', 0, 0);
    const QString switchText = firstWord.left(2).toUpper();
    if (switchText == QLatin1String("/S"))
        return StartSwitch::Show;
    if (switchText == QLatin1String("/P"))
        return StartSwitch::Preview;
    if (switchText == QLatin1String("/C"))
        return StartSwitch::Configure;
    return StartSwitch::Other;
}

std::int64_t fncPreviewHwnd(const QString& text) {
    const QString trimmed = text.trimmed();
    // The first start from which the rest parses wins, which gives the longest parsable tail. A
    // tail that parses but does not fit 32 bits returns 0 at once rather than trying a shorter
    // one.
    for (qsizetype start = 0; start < trimmed.size(); ++start) {
        const std::optional<double> value = modConvert::fncParseNumber(trimmed.mid(start));
        if (value) {
            const std::optional<std::int32_t> id = modConvert::fncRoundToInt32(*value);
            return id.value_or(0);
        }
    }
    return 0;
}

QString fncOwnFilePath() {
    // Started by a package's launcher from the cache, the program's file is the package.
    const QString package = qEnvironmentVariable(QL_PACKAGE_VARIABLE);
    return package.isEmpty() ? QCoreApplication::applicationFilePath() : package;
}

void subLeaveCarriedLibrariesToThisProgram() {
    if (qEnvironmentVariableIsEmpty(QL_PACKAGE_VARIABLE))
        return;
    // Makes Qt read QT_PLUGIN_PATH now, before the loop changes it.
    QCoreApplication::libraryPaths(); // Qt reads QT_PLUGIN_PATH on first use
    for (const char* name : {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH"}) {
        QStringList kept;
        for (const QString& folder : qEnvironmentVariable(name).split(u':', Qt::SkipEmptyParts))
            if (!folder.startsWith(QStringLiteral(QL_CARRIED_FOLDER_PREFIX)))
                kept.append(folder);
        // A variable left with no folder is removed rather than set to empty text.
        if (kept.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(kept.join(u':')));
    }
}

QString fncProgramName() {
    // completeBaseName drops only the last extension: "party.v2.run" gives "party.v2".
    return QFileInfo(fncOwnFilePath()).completeBaseName();
}

QString fncInstanceName(const QString& programFile) {
    // canonicalFilePath resolves links, so two links to one file share a lock. It is empty for a
    // missing file, which then hashes the path as given. Twenty hex digits of the SHA-1 keep the
    // name short.
    const QString canonical = QFileInfo(programFile).canonicalFilePath();
    const QByteArray key =
        QCryptographicHash::hash((canonical.isEmpty() ? programFile : canonical).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    return QStringLiteral("quillomar-plugin-") + QString::fromLatin1(key);
}

bool PreviewMarker::isSet() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A missing file, an unreadable number (toLongLong gives 0) or a process that has ended all
    // read as not set.
    return processRuns(file.read(32).trimmed().toLongLong());
}

void PreviewMarker::clear() {
    QFile::remove(path_);
}

void PreviewMarker::set() {
    // QSaveFile writes to a temporary file and replaces the marker only on commit, so isSet never
    // reads a half-written id; if opening fails, no marker is left.
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(QCoreApplication::applicationPid()));
        file.commit();
    }
}

} // namespace pluginstartup
