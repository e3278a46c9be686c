#pragma once
// The explorer bar's two message routes.
//
// The error box: every message the bar shows to the user goes through the program's dialog
// service (shell::dialogs()), so the program shows a modal box and tests answer it from a script.
//
// The trace: diagnostics for a developer. They show nothing to the user; they go to the logging
// category "quillomar.explorerbar" at debug level.
#include <QString>

namespace explorerbar {

enum class BoxIcon { Critical, Information };

// Shows one box with an OK button.
void subShowMessageBox(BoxIcon icon, const QString& title, const QString& text);

// Writes one diagnostic to the log.
void subTrace(const QString& text);

} // namespace explorerbar
