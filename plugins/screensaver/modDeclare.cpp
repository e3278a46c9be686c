/*
 * Event filters and helpers that turn a QLineEdit into a numeric box. Each filter gets the box as
 * its QObject parent, so it is deleted together with the box.
 */
#include "modDeclare.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cstdint>
#include <limits>

namespace modDeclare {

namespace {

class DigitsOnly : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning true swallows the key press. Only a single ASCII digit gets through, so letters,
    // signs and other scripts' digits are refused.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Backspace)
            return false; // moving the caret and deleting stay possible
        return !(text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128);
    }
};

class FocusWatch : public QObject {
  public:
    FocusWatch(QLineEdit* box, std::function<void()> lostFocus)
        : QObject(box), box_(box), lostFocus_(std::move(lostFocus)) {}

  protected:
    // Returns false for every event, so the box still handles its own focus changes after the
    // caret is moved or lostFocus runs.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            subCaretToEnd(box_);
        else if (event->type() == QEvent::FocusOut)
            lostFocus_();
        return false;
    }

  private:
    QLineEdit* box_;
    std::function<void()> lostFocus_;
};

} // namespace

void subOnFocusChange(QLineEdit* box, std::function<void()> lostFocus) {
    box->installEventFilter(new FocusWatch(box, std::move(lostFocus)));
}

void subNumericKeyPress(QLineEdit* box) {
    box->installEventFilter(new DigitsOnly(box));
}

void subCaretToEnd(QLineEdit* box) {
    box->setCursorPosition(int(box->text().size()));
}

void subDefaultIfEmpty(QLineEdit* box, const QString& defaultText) {
    if (!box->text().isEmpty())
        return;
    box->setText(defaultText);
    // Selecting the default lets the next keystroke replace it.
    box->selectAll();
}

void subClampValue(QLineEdit* box, int minimum, int maximum) {
    bool ok = false;
    const int value = box->text().toInt(&ok);
    // Starts at the maximum, which is kept when toInt fails or the value lies outside
    // -32768..32767. For example, "40000" with range 1..100 gives 100, and "250" also gives 100.
    int clamped = maximum;
    if (ok && value >= std::numeric_limits<std::int16_t>::min() &&
        value <= std::numeric_limits<std::int16_t>::max())
        clamped = value > maximum ? maximum : (value < minimum ? minimum : value);
    // The text is rewritten only when it differs; for example, "007" reads as 7 and becomes "7".
    if (box->text() != QString::number(clamped))
        box->setText(QString::number(clamped));
}

} // namespace modDeclare
