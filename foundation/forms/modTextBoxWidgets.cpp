/*
 * Binds the widget-free numeric-field rules to QLineEdit boxes and keeps the hand tool's drag
 * state. Each QLineEdit overload copies the box into a TextFieldState, lets the shared rule change
 * it and writes back only what differs. NumericFieldFilter, parented to its box so it is deleted
 * with it, routes key presses, focus changes and text edits to those overloads. The pan functions
 * share one module-wide PanState, so only one drag can be on at a time, and subPanMove does
 * nothing until subBeginPan has started one.
 */
#include "modTextBoxWidgets.h"

#include "ShellOpen.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace modGenericFunctions {
namespace {

// Runs the helpers on one box's events; owned by the box.
class NumericFieldFilter : public QObject {
  public:
    // The box is the filter's QObject parent, so the filter is deleted with the box; the
    // textChanged connection uses the filter as its context and ends with it.
    NumericFieldFilter(QLineEdit* box, QString defaultText, int minValue, int maxValue,
                       bool allowMinus)
        : QObject(box), mBox(box), mDefault(std::move(defaultText)), mMin(minValue), mMax(maxValue),
          mAllowMinus(allowMinus) {
        box->installEventFilter(this);
        // Every edit, whether typed or set by code, reruns the default rule; that rule returns at
        // once unless the box is empty.
        connect(box, &QLineEdit::textChanged, this, [this] { subDefaultIfEmpty(mBox, mDefault); });
    }

  protected:
    // Only the watched box's events are handled, and only key presses can be swallowed; focus
    // events always go on to the box after their side effect.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != mBox)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return dropKey(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            // After Qt has placed the caret for the click or the Tab.
            QMetaObject::invokeMethod(
                this, [this] { subCaretToEnd(mBox); }, Qt::QueuedConnection);
            return false;
        case QEvent::FocusOut:
            subClampValue(mBox, mMin, mMax);
            return false;
        default:
            return false;
        }
    }

  private:
    // Returns true when the key is to be dropped. The shared key rule gets the character code,
    // with the minus code offered only when allowMinus is set, and it may set the code to 0; a
    // zero means the box never sees the key.
    bool dropKey(const QKeyEvent* key) const {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        int code = -1;
        if (key->key() == Qt::Key_Backspace)
            code = kBackspace;
        else if (!key->text().isEmpty())
            code = key->text().at(0).unicode();
        // Caret keys, Delete and function keys bring no character; Return, Escape and Tab belong
        // to the dialog's default and cancel buttons and the focus chain before the box.
        if (code < 0 || (code < 32 && code != kBackspace))
            return false;
        // With allowMinus set, the minus key goes straight to the box and the shared rule is not
        // asked about it.
        if (mAllowMinus && code == kMinusSign)
            return false;
        subNumericKeyPress(code, mAllowMinus ? kMinusSign : -1);
        return code == 0;
    }

    QLineEdit* mBox;
    QString mDefault;
    int mMin;
    int mMax;
    bool mAllowMinus;
};

// The one drag of the hand tool: whether it is on, whether this module pushed an override cursor
// (so that exactly one restore balances it), and the screen point where the drag started.
struct PanState {
    bool panning = false;
    bool cursorSet = false;
    int startX = 0;
    int startY = 0;
};
PanState gPan;

// A move that would leave the range is dropped whole rather than stopped at the limit. Example:
// value 90, maximum 100 and delta 20 give 110, so the bar stays at 90.
void moveBar(QScrollBar* bar, int delta) {
    if (!bar || !bar->isEnabled())
        return;
    const int value = bar->value() + delta;
    if (value >= bar->minimum() && value <= bar->maximum())
        bar->setValue(value);
}

} // namespace

// With a selection, its start and length are read; without one, only the caret position is read
// and selLength keeps its default.
TextFieldState fncFieldState(const QLineEdit* box) {
    TextFieldState field;
    field.text = box->text();
    if (box->hasSelectedText()) {
        field.selStart = box->selectionStart();
        field.selLength = int(box->selectedText().size());
    } else {
        field.selStart = box->cursorPosition();
    }
    return field;
}

// Text is set only when it differs, because setting it emits textChanged, which would run the
// numeric filter's default rule again. A negative length selects backwards: selStart 0 with
// selLength 3 selects from 3 back to 0, leaving the caret at 0.
void subApplyFieldState(QLineEdit* box, const TextFieldState& field) {
    if (box->text() != field.text)
        box->setText(field.text);
    if (field.selLength > 0)
        // Selected from the start with the caret left there, so the next key replaces it all.
        box->setSelection(field.selStart + field.selLength, -field.selLength);
    else
        box->setCursorPosition(field.selStart);
}

void subCaretToEnd(QLineEdit* box) {
    TextFieldState field = fncFieldState(box);
    subCaretToEnd(field);
    subApplyFieldState(box, field);
}

void subDefaultIfEmpty(QLineEdit* box, const QString& defaultText) {
    if (!box->text().isEmpty())
        return;
    TextFieldState field = fncFieldState(box);
    subDefaultIfEmpty(field, defaultText);
    subApplyFieldState(box, field);
}

// Only the text is written back, and only when clamping changed it; the caret and the selection
// stay as the box has them.
void subClampValue(QLineEdit* box, int minValue, int maxValue) {
    TextFieldState field = fncFieldState(box);
    subClampValue(field, minValue, maxValue);
    if (field.text != box->text())
        box->setText(field.text);
}

// A null box is ignored. The filter is not kept anywhere here, because the box owns it.
void subMakeNumericField(QLineEdit* box, const QString& defaultText, int minValue, int maxValue,
                         bool allowMinus) {
    if (box)
        new NumericFieldFilter(box, defaultText, minValue, maxValue, allowMinus);
}

void subShellOpen(const QString& target) {
    shell::subShellOpen(target);
}

// The override cursor is pushed only once however often this is called, so the single restore in
// subEndPan matches it; a repeated call only moves the start point.
void subBeginPan(QWidget* /*control*/, const QCursor& cursor, int x, int y) {
    if (!gPan.cursorSet) {
        QGuiApplication::setOverrideCursor(cursor);
        gPan.cursorSet = true;
    }
    gPan.panning = true;
    gPan.startX = x;
    gPan.startY = y;
}

// Each distance is the start minus the current point. Example: dragging 30 pixels to the right
// gives -30, so the horizontal bar goes 30 lower and the content follows the hand.
void subPanMove(QWidget* /*control*/, int x, int y, QScrollBar* hScroll, QScrollBar* vScroll) {
    if (!gPan.panning)
        return;
    moveBar(hScroll, gPan.startX - x);
    moveBar(vScroll, gPan.startY - y);
}

// Restores the cursor only if this module pushed one, then clears all drag state, so later moves
// do nothing until the next subBeginPan.
void subEndPan(QWidget* /*control*/) {
    if (gPan.cursorSet)
        QGuiApplication::restoreOverrideCursor();
    gPan = PanState();
}

} // namespace modGenericFunctions
