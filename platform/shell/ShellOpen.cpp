/*
 * Turns a target text into a URL and hands it to the desktop. subShellOpen and fncStartProgram
 * call the installed hook when there is one and the Qt default otherwise; subShellOpenWatched runs
 * xdg-open itself in a QProcess so it can report a failure later. The two hooks are file-scope
 * globals that subSetUrlOpener and subSetProgramStarter swap, returning the old hook for the
 * caller to put back.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <utility>

namespace shell {
namespace {

// An empty std::function tests false, which selects the Qt default.
UrlOpener gUrlOpener;
ProgramStarter gProgramStarter;

} // namespace

QUrl fncShellOpenUrl(const QString& target) {
    const QString trimmed = target.trimmed();
    // A scheme of two or more letters marks an address; "C:" style prefixes and plain paths do not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(trimmed).hasMatch()) {
        // An address that is not a valid URL even in tolerant mode falls through to being read as
        // a path.
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    // "docs/../a.jpg" is cleaned to "a.jpg" before becoming a file URL.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::fromNativeSeparators(trimmed)));
}

bool subShellOpen(const QString& target) {
    if (target.trimmed().isEmpty())
        return false;
    const QUrl url = fncShellOpenUrl(target);
    return gUrlOpener ? gUrlOpener(url) : QDesktopServices::openUrl(url);
}

void subShellOpenWatched(const QString& target, QObject* context,
                         std::function<void(const QString& why)> failed) {
    if (target.trimmed().isEmpty()) {
        failed(QStringLiteral("There is nothing to open."));
        return;
    }
    const QUrl url = fncShellOpenUrl(target);
    if (gUrlOpener) {
        if (!gUrlOpener(url))
            failed(QStringLiteral("No web browser is set up to show it."));
        return;
    }
    // Without a parent: a browser the opener runs in the foreground must outlive this program,
    // and a QProcess that is destroyed kills what it runs. It deletes itself once the opener ends.
    auto* opener = new QProcess;
    // The QPointer turns null when context is destroyed, so tell then drops the report.
    const QPointer<QObject> asker(context);
    const auto tell = [asker, failed](const QString& why) {
        if (asker)
            failed(why);
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, tell](QProcess::ProcessError error) {
                         // Only a failed start is reported here; a crash or a failing exit arrives
                         // through finished. finished does not follow a failed start, so the
                         // process is deleted here.
                         if (error != QProcess::FailedToStart)
                             return;
                         tell(QStringLiteral("No web browser could be started: the desktop's "
                                             "opener (xdg-open) is not installed."));
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, tell](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             tell(QStringLiteral("No web browser could be started to show it (the "
                                                 "desktop's opener, xdg-open, ended with status "
                                                 "%1).")
                                      .arg(code));
                         opener->deleteLater();
                     });
    // FullyEncoded turns spaces and other unsafe characters into percent escapes, so the address
    // travels as one argument.
    opener->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool fncStartProgram(const QString& program, const QStringList& arguments) {
    if (program.trimmed().isEmpty())
        return false;
    // Without a hook the program starts detached, with no shell involved, and its success is what
    // startDetached reports.
    return gProgramStarter ? gProgramStarter(program, arguments)
                           : QProcess::startDetached(program, arguments);
}

UrlOpener subSetUrlOpener(UrlOpener opener) {
    return std::exchange(gUrlOpener, std::move(opener));
}

ProgramStarter subSetProgramStarter(ProgramStarter starter) {
    return std::exchange(gProgramStarter, std::move(starter));
}

} // namespace shell
