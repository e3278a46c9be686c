#include "ExplorerBarMessages.h"

#include <QLoggingCategory>

namespace explorerbar {
namespace {

Q_LOGGING_CATEGORY(lcExplorerBar, "quillomar.explorerbar", QtInfoMsg)

MessageBoxFn& installedBox() {
    static MessageBoxFn fn;
    return fn;
}

MessageBoxFn& fallbackBox() {
    static MessageBoxFn fn;
    return fn;
}

} // namespace

MessageBoxFn subSetMessageBox(MessageBoxFn fn) {
    MessageBoxFn previous = std::move(installedBox());
    installedBox() = std::move(fn);
    return previous;
}

void subSetFallbackMessageBox(MessageBoxFn fn) {
    fallbackBox() = std::move(fn);
}

void subShowMessageBox(BoxIcon icon, const QString& title, const QString& text) {
    if (installedBox())
        installedBox()(icon, title, text);
    else if (fallbackBox())
        fallbackBox()(icon, title, text);
    else
        qCWarning(lcExplorerBar).noquote() << title << text;
}

void subTrace(const QString& text) {
    qCDebug(lcExplorerBar).noquote() << text;
}

} // namespace explorerbar
