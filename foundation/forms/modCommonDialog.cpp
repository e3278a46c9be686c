/*
 * Wraps the shell's open and save dialogs around the shared cd* variables: request copies them
 * into a request, and takeAnswer copies an accepted answer back.
 */
#include "modCommonDialog.h"

#include "DialogService.h"
#include "FileFilters.h"

#include <QFileInfo>

namespace modCommonDialog {

QString cdDialogTitle;
QString cdFilter;
long cdFilterIndex = 0;
long cdFlags = 0;
QString cdFileName;
QString cdFileTitle;
QString cdInitDir;
QWidget* cdOwner = nullptr;

namespace {

shell::FileRequest request() {
    shell::FileRequest r;
    r.owner = cdOwner;
    r.title = cdDialogTitle;
    r.filters = shell::fncQtFilters(cdFilter);
    r.filterIndex = int(cdFilterIndex);
    r.initialDir = cdInitDir;
    r.fileName = cdFileName;
    return r;
}

void takeAnswer(const shell::FileAnswer& answer) {
    // An answer that was not accepted leaves every cd* variable as it was.
    if (!answer.accepted)
        return;
    // Example: a returned "C:\a.tbf" followed by a zero character and more text gives cdFileName
    // "C:\a.tbf" and cdFileTitle "a.tbf".
    cdFileName = fncStripNull(answer.fileName).trimmed();
    cdFileTitle = QFileInfo(cdFileName).fileName();
    cdFilterIndex = answer.filterIndex;
}

} // namespace

void ShowOpen() {
    takeAnswer(shell::dialogs().openFile(request()));
}

void ShowSave() {
    takeAnswer(shell::dialogs().askSaveFile(request()));
}

QString fncStripNull(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

} // namespace modCommonDialog
