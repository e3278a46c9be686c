/*
 * Implements the numeric text field helpers on a TextFieldState copy: the key filter, moving the
 * caret to the end, refilling an emptied field with its default selected, and clamping on focus
 * out.
 */
#include "modGenericFunctions.h"

#include "modConvert.h"

namespace modGenericFunctions {

void subNumericKeyPress(int& keyAscii, int restoreCode) {
    const int original = keyAscii;
    if (!((keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackspace))
        keyAscii = 0;
    // Checked after the filter, so a restoreCode of 45 lets the minus sign back in; with -1
    // nothing matches.
    if (keyAscii == restoreCode)
        keyAscii = original;
}

void subCaretToEnd(TextFieldState& field) {
    field.selStart = int(field.text.size());
    field.selLength = 0;
}

void subDefaultIfEmpty(TextFieldState& field, const QString& defaultText) {
    if (!field.text.isEmpty())
        return;
    field.text = defaultText;
    field.selStart = 0;
    field.selLength = int(defaultText.size());
}

void subClampValue(TextFieldState& field, int minValue, int maxValue) {
    std::optional<std::int16_t> value;
    if (const std::optional<double> number = modConvert::fncParseNumber(field.text))
        value = modConvert::fncRoundToInt16(*number);
    // Example for 1..100: "250" becomes "100" and "0" becomes "1", while an in-range "050" is left
    // exactly as typed.
    if (!value || *value > maxValue)
        field.text = QString::number(maxValue);
    else if (*value < minValue)
        field.text = QString::number(minValue);
}

} // namespace modGenericFunctions
