#pragma once
// The screensaver's numeric text boxes: only digits and Backspace may be typed, the caret goes to
// the end on entry, an emptied box shows a default selected, and a value is clamped to a range.
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

namespace modDeclare {

// Lets only the digits 0 to 9 and Backspace be typed into the box.
void subNumericKeyPress(QLineEdit* box);
void subCaretToEnd(QLineEdit* box);
// Puts the caret at the end whenever the box gains the focus, and calls lostFocus when it loses it.
void subOnFocusChange(QLineEdit* box, std::function<void()> lostFocus);
void subDefaultIfEmpty(QLineEdit* box, const QString& defaultText);
// The box's text read as a 16-bit whole number, clamped to the range; a text that is not such a
// number becomes the maximum.
void subClampValue(QLineEdit* box, int minimum, int maximum);

} // namespace modDeclare
