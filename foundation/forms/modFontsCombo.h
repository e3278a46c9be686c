#pragma once
// Fills a combo box with the names of the installed fonts.
class QComboBox;

namespace modFontsCombo {

// Empties the combo and lists the font names for the screen (font families when useFamilies is
// true, as the text task needs; the same names otherwise), shows the first and returns true. With
// no screen to ask, shows "Failed to get font info" and returns false.
bool fncFillFontsCombo(QComboBox* combo, bool useFamilies);

} // namespace modFontsCombo
