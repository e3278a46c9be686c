#pragma once
// The explorer bar's two message routes.
//
// The error box: every message the bar shows to the user goes through one replaceable function,
// so that the program shows a modal box and tests record the text instead of blocking on it. The
// control library installs the modal box as the fallback when the first bar is created; a caller
// that installs its own function (a test, the program's dialog service) takes precedence.
//
// The trace: diagnostics for a developer. They show nothing to the user; they go to the logging
// category "quillomar.explorerbar" at debug level.
#include <QString>
#include <functional>

namespace explorerbar {

enum class BoxIcon { Critical, Information };

using MessageBoxFn = std::function<void(BoxIcon icon, const QString& title, const QString& text)>;

// Installs the function that shows the bar's boxes; returns the previous one (empty when none).
MessageBoxFn subSetMessageBox(MessageBoxFn fn);
// The function used while none is installed with subSetMessageBox.
void subSetFallbackMessageBox(MessageBoxFn fn);
// Shows one box through the installed function, else the fallback, else the log.
void subShowMessageBox(BoxIcon icon, const QString& title, const QString& text);

// Writes one diagnostic to the log.
void subTrace(const QString& text);

} // namespace explorerbar
