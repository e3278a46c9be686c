#pragma once
// The numeric-field helpers and the hand tool on real widgets.
//
// The rules themselves live in modGenericFunctions.h and work on a TextFieldState; these overloads
// copy a QLineEdit (or a combo box's lineEdit()) into that state and back. subMakeNumericField
// wires all four to a box's events at once, as the program's number fields use them.
#include "modGenericFunctions.h"

#include <QString>

class QCursor;
class QLineEdit;
class QScrollBar;
class QWidget;

namespace modGenericFunctions {

TextFieldState fncFieldState(const QLineEdit* box);
void subApplyFieldState(QLineEdit* box, const TextFieldState& field);

void subCaretToEnd(QLineEdit* box);
void subDefaultIfEmpty(QLineEdit* box, const QString& defaultText);
void subClampValue(QLineEdit* box, int minValue, int maxValue);

// Key presses: digits and Backspace only (and '-' when allowMinus); focus in: caret to the end;
// every change: an emptied box shows defaultText, selected; focus out: clamped to min..max.
// Shortcuts with Ctrl (copy, paste) pass; what they bring is clamped when the box is left.
void subMakeNumericField(QLineEdit* box, const QString& defaultText, int minValue, int maxValue,
                         bool allowMinus = false);

// Opens a file, folder or web address with the desktop's default handler.
void subShellOpen(const QString& target);

// The hand tool, from an image's mouse press, move and release, in screen pixels. While a drag is
// on, the program shows cursor; each move sets an enabled scroll bar to its value plus the
// distance from the start point, unless that leaves the bar's range.
void subBeginPan(QWidget* control, const QCursor& cursor, int x, int y);
void subPanMove(QWidget* control, int x, int y, QScrollBar* hScroll, QScrollBar* vScroll);
void subEndPan(QWidget* control);

} // namespace modGenericFunctions
