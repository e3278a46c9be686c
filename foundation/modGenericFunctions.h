#pragma once
// The behaviour of a numeric text field, on the field's text and selection, so that every form
// wires its boxes to the same rules:
//   key press   subNumericKeyPress  only digits and Backspace reach the field
//   focus in    subCaretToEnd       the caret goes behind the last character
//   text change subDefaultIfEmpty   an emptied field at once shows its default, selected
//   focus out   subClampValue       the value is forced into the field's range
// The form copies its box into a TextFieldState, calls the helper and copies the state back.
#include <QString>

namespace modGenericFunctions {

struct TextFieldState {
    QString text;
    int selStart = 0;  // caret position
    int selLength = 0; // characters selected from selStart
};

constexpr int kBackspace = 8;
constexpr int kMinusSign = 45;

// Cancels (sets to 0) any key but a digit or Backspace; a key equal to restoreCode after the
// filter gets its original code back (callers pass -1, or the minus sign they let through).
void subNumericKeyPress(int& keyAscii, int restoreCode = -1);
void subCaretToEnd(TextFieldState& field);
void subDefaultIfEmpty(TextFieldState& field, const QString& defaultText);
// Reads the text as a 16-bit whole number (halves to even) and forces it into minValue..maxValue;
// a text that is no such number becomes maxValue.
void subClampValue(TextFieldState& field, int minValue, int maxValue);

} // namespace modGenericFunctions
