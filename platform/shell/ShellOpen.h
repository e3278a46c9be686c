#pragma once
// Opening files, folders and web addresses with the user's default handler, and starting a program
// the user configured. Both go through replaceable hooks so that tests record what would have been
// opened instead of starting a browser.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;

namespace shell {

// A web address ("https://...", "mailto:...") is opened as it stands; anything else is taken as a
// local path. Returns whether the handler accepted it.
bool subShellOpen(const QString& target);
// The address subShellOpen hands over for a target (a file URL for a path).
QUrl fncShellOpenUrl(const QString& target);

// Opens a local file or a web address (as subShellOpen reads it) with the desktop's opener
// (xdg-open) and watches it: when no program could be started for it, `failed` is called later, on
// this thread, with the reason, unless `context` is gone by then. The window does not wait. A URL
// opener hook, when installed, decides at once instead.
void subShellOpenWatched(const QString& target, QObject* context,
                         std::function<void(const QString& why)> failed);

// Starts program with the arguments, detached and visible; no shell reads the command line.
bool fncStartProgram(const QString& program, const QStringList& arguments);

using UrlOpener = std::function<bool(const QUrl&)>;
using ProgramStarter = std::function<bool(const QString&, const QStringList&)>;
// Install a hook (an empty one restores QDesktopServices / QProcess); returns the previous hook.
UrlOpener subSetUrlOpener(UrlOpener opener);
ProgramStarter subSetProgramStarter(ProgramStarter starter);

} // namespace shell
