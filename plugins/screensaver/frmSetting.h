#pragma once
// The screensaver's settings dialog, the only window of a "/C" start, shown without being modal:
// edits the twelve stored values of this program file. "Ok" (also Enter) stores them and ends
// the program; "Cancel", Escape or closing the window end it without storing anything. Controls
// carry their names as object names.
#include "PluginSettings.h"

#include <QDialog>
#include <QSettings>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace screensaver {

class frmSetting : public QDialog {
    Q_OBJECT

  public:
    explicit frmSetting(QSettings& store, QWidget* parent = nullptr);

    // The values the controls hold now.
    pluginsettings::PluginSettings fncCurrentSettings() const;

  private:
    struct NumericPair {
        QWidget* control; // the box and the bar, placed as one
        QScrollBar* bar;
        QLineEdit* box;
    };

    void Form_Load();
    void SaveSettings_Click();
    void cmdCancel_Click();
    void cmdbg_Click();
    NumericPair subAddNumericPair(const char* barName, const char* boxName, int maximum,
                                  bool clampWhileTyping);
    void subShowBackColor();

    QSettings& store_;
    NumericPair launchRate_, rocketSpeed_, tailLength_, transition_;
    QPushButton* cmdbg_ = nullptr;
    QCheckBox* chkShape_[5] = {};
    QCheckBox* chkPlayMusic_ = nullptr;
    QCheckBox* chkUseDesktop_ = nullptr;
    std::int32_t backColor_ = pluginsettings::kMenuTextColor;
};

} // namespace screensaver
