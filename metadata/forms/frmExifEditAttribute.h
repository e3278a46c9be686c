#pragma once
// " Edit Attribute": edits the value of the EXIF attribute or IPTC field the metadata panel put
// into the exchange (AttributeExchange.h). Plain values are typed; dates are picked or typed in
// the date-time picker, which changes the day and keeps the old value's time of day. It opens with
// the keyboard in the value (a date all selected, so typing replaces it). OK with a changed value
// sets gAttributeAccepted and gAttributeValue; OK after a typed text that reads as no date keeps
// the dialog open. Cancel and the window frame leave the exchange as it was. The dialog touches
// neither the image nor its file.
#include "MetadataDialogParts.h"

#include <QDialog>
#include <QTime>
#include <cstdint>

class QLabel;
class QLineEdit;

class frmExifEditAttribute : public QDialog, public metadatadialogs::ValueControls {
    Q_OBJECT
  public:
    // Builds the dialog and runs its set-up from the exchange.
    explicit frmExifEditAttribute(QWidget* owner = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();
    // True while a date is picked rather than typed.
    bool fncDateMode() const { return mDateMode; }

    // lblValue, txtValue, ucDateTime, Label1, cmdOK and cmdCancel come with ValueControls.
    QLabel* lblAttribute = nullptr;
    QLineEdit* txtAttribute = nullptr;

  private:
    void subSetupEditAttribute();
    // EXIF or IPTC: the tab the panel edits from.
    static std::uint8_t fncEditedKind();

    bool mDateMode = false;
    // The time of day the day was picked at, for an old value that held no date.
    QTime mTimePart;
};
