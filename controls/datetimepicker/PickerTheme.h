#pragma once
// The look of the date-time picker under a visual style.
//
// There is no system visual style here. PickerStyles stands in for it: it holds the theme file
// and colour scheme the picker would read from the system (both empty while no visual style is
// active) and tells the pickers when they change, as the host window would on a theme or colour
// change. The push buttons and the drop button of a style are drawn here, in the colours of the
// chosen scheme, so every look can be chosen, drawn and tested on any machine.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QPainter;

namespace PickerTheme {

// State of a themed part.
enum ButtonState : int { Normal = 1, Hot = 2, Pressed = 3, Disabled = 4 };

// The theme file of the schemes drawn here.
inline constexpr const char* kStyleFile = "luna.msstyles";

// 0 none or another theme file, 1 blue ("normalcolor"), 2 olive ("homestead"), 3 silver
// ("metallic"), tested in that order with a later match winning; both names in any letter case.
int fncCurrentTheme(const QString& themeFile, const QString& colorScheme);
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

class PickerStyles : public QObject {
    Q_OBJECT
  public:
    static PickerStyles& instance();

    QString themeFile() const { return m_file; }
    QString colorScheme() const { return m_scheme; }
    // A visual style is active when a theme file is set (the "BUTTON" class opens).
    bool available() const { return !m_file.isEmpty(); }
    // Switches the style; an empty file switches visual styles off.
    void setTheme(const QString& themeFile, const QString& colorScheme);

  Q_SIGNALS:
    void themeChanged();

  private:
    PickerStyles() = default;
    QString m_file;
    QString m_scheme;
};

// A push button of the current style over rect, with its caption centred on one line and a
// focus rectangle 3 pixels inside when focused. False (nothing drawn) while no style is active.
bool fncDrawPushButton(QPainter& painter, const QRect& rect, int state, const QString& caption,
                       const QFont& font, bool focused);
// The drop-down button of a combo box in the current style over rect; false while no style.
bool fncDrawDropButton(QPainter& painter, const QRect& rect, int state);
// The classic drop button's down arrow, for the push button shown without a style.
void fncDrawDownArrow(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace PickerTheme
