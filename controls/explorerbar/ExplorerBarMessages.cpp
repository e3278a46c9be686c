/*
 * Sends the bar's user-facing boxes to the shell dialog service and writes its diagnostics to a
 * debug-level logging category.
 */
#include "ExplorerBarMessages.h"

#include "DialogService.h"

#include <QLoggingCategory>

namespace explorerbar {
namespace {

// With an info threshold, debug output stays off unless logging rules enable this category.
Q_LOGGING_CATEGORY(lcExplorerBar, "quillomar.explorerbar", QtInfoMsg)

} // namespace

void subShowMessageBox(BoxIcon icon, const QString& title, const QString& text) {
    shell::fncMsgBox(
        text, shell::MsgButtons::OK,
        icon == BoxIcon::Critical ? shell::MsgIcon::Critical : shell::MsgIcon::Information, title);
}

void subTrace(const QString& text) {
    qCDebug(lcExplorerBar).noquote() << text;
}

} // namespace explorerbar
