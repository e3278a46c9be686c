/*
 * Opens the shell's folder chooser for the program's windows. fncBrowseForFolder parks the start
 * folder in a file-level variable, calls Folder_Browse with a fixed title, then clears the
 * variable and turns an answer of only spaces into an empty text.
 */
#include "modBrowseForFolder.h"

#include "DialogService.h"
#include "modGlobalErrorHandling.h"

#include <QDir>
#include <exception>

namespace modBrowseForFolder {
namespace {

// The start folder of the call in progress.
QString gStartFolder;

} // namespace

QString fncBrowseForFolder(QWidget* ownerForm, const QString& startFolder) {
    // Folder_Browse has no start-folder argument, so the start reaches it through gStartFolder;
    // clearing it afterwards lets a direct Folder_Browse call start at the browser's default.
    gStartFolder = startFolder;
    QString result = Folder_Browse(
        ownerForm, QStringLiteral("Please select a destination folder to save all the files!"), 68);
    gStartFolder.clear();
    if (result.trimmed().isEmpty())
        return {};
    return result;
}

QString Folder_Browse(QWidget* ownerWindow, const QString& title, long /*flags*/) {
    try {
        modGlobalErrorHandling::gCurrentActivity =
            QStringLiteral("Calling the Folder for Browse dialog");
        const QString start = gStartFolder.trimmed();
        // The start is passed with forward slashes; a chosen path is cleaned and returned with the
        // platform's separators.
        const QString chosen = shell::dialogs().chooseFolder(
            ownerWindow, title, start.isEmpty() ? QString() : QDir::fromNativeSeparators(start));
        modGlobalErrorHandling::gCurrentActivity =
            QStringLiteral("Returning selected folder from the Browse dialog");
        return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(chosen));
    } catch (const std::exception& error) {
        modGlobalErrorHandling::subReportError(QString::fromLocal8Bit(error.what()), 0, 0,
                                               QStringLiteral("modBrowseForFolder.Folder_Browse"));
        return {};
    }
}

} // namespace modBrowseForFolder
