#pragma once
// The look of the date-time picker under a visual style.
//
// There is no system visual style here. The picker follows the program's one style provider, the
// one the explorer bar draws with: while it names no scheme there is no visual style (classic
// push buttons, frames in the button-face colour); its schemes "Blue", "HomeStead" and "Metallic"
// are the blue, olive and silver colour schemes. The push buttons and the drop button of a style
// are drawn here, in the colours of the scheme, so every look can be chosen, drawn and tested on
// any machine. A change of scheme reaches the pickers through the provider's schemeChanged.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace PickerTheme {

// State of a themed part.
enum ButtonState : int { Normal = 1, Hot = 2, Pressed = 3, Disabled = 4 };

// The provider's current scheme, and whether a visual style is active (the scheme is one the
// provider draws).
QString fncCurrentScheme();
bool fncStyleAvailable();
// 0 no or another scheme, 1 blue ("Blue"), 2 olive ("HomeStead"), 3 silver ("Metallic"); the
// names in any letter case.
int fncCurrentTheme(const QString& scheme);
// The colour of the frames, the day-name strip and today's cell for a scheme number; the
// system button-face colour for 0.
QColor fncThemeColour(int currentTheme);
// System colours the picker paints with, resolved through the application palette.
QColor fncWindowColour();
QColor fncButtonFaceColour();
QColor fncButtonTextColour();
QColor fncGreyTextColour();
// The day names are white on a style's colour; on the plain button face, which is light here,
// they take the button-text colour so they stay readable.
QColor fncDayNameTextColour(int currentTheme);
inline QColor fncSelectionColour() {
    return {251, 230, 148};
}
inline QColor fncSelectionBorderColour() {
    return {187, 85, 3};
}

// A push button of the current style over rect, with its caption centred on one line and a
// focus rectangle 3 pixels inside when focused. False (nothing drawn) while no style is active.
bool fncDrawPushButton(QPainter& painter, const QRect& rect, int state, const QString& caption,
                       const QFont& font, bool focused);
// The drop-down button of a combo box in the current style over rect; false while no style.
bool fncDrawDropButton(QPainter& painter, const QRect& rect, int state);
// The classic drop button's down arrow, for the push button shown without a style.
void fncDrawDownArrow(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace PickerTheme
