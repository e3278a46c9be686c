#include "ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <utility>

namespace shell {
namespace {

UrlOpener gUrlOpener;
ProgramStarter gProgramStarter;

} // namespace

QUrl fncShellOpenUrl(const QString& target) {
    const QString trimmed = target.trimmed();
    // A scheme of two or more letters marks an address; "C:" style prefixes and plain paths do not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(trimmed).hasMatch()) {
        const QUrl url(trimmed, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::fromNativeSeparators(trimmed)));
}

bool subShellOpen(const QString& target) {
    if (target.trimmed().isEmpty())
        return false;
    const QUrl url = fncShellOpenUrl(target);
    return gUrlOpener ? gUrlOpener(url) : QDesktopServices::openUrl(url);
}

bool fncStartProgram(const QString& program, const QStringList& arguments) {
    if (program.trimmed().isEmpty())
        return false;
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
