#include "BoxEventFilters.h"

#include "modGenericFunctions.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

KeyCodeFilter::KeyCodeFilter(QWidget* box, std::function<void(int&)> filter)
    : QObject(box), mFilter(std::move(filter)) {
    box->installEventFilter(this);
}

bool KeyCodeFilter::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    int code = key->key() == Qt::Key_Backspace ? modGenericFunctions::kBackspace : -1;
    if (code < 0 && !key->text().isEmpty())
        code = key->text().at(0).unicode();
    if (code < 32 && code != modGenericFunctions::kBackspace)
        return false;
    mFilter(code);
    return code == 0;
}

FocusOutHook::FocusOutHook(QWidget* box, std::function<void()> hook)
    : QObject(box), mHook(std::move(hook)) {
    box->installEventFilter(this);
}

bool FocusOutHook::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        mHook();
    return false;
}

void filterKeys(QWidget* box, const std::function<void(int&)>& filter) {
    new KeyCodeFilter(box, filter);
    // Keys reach an editable combo box or, sent to it directly, its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        new KeyCodeFilter(combo->lineEdit(), filter);
}
