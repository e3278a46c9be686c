#pragma once
// "Add New Attribute": the user picks an editable EXIF attribute that the shown image does not
// carry yet and types its value, or picks it with the date-time picker for a date. OK sets
// gAttributeName, gAttributeValue and gAttributeAccepted; it is enabled only once an attribute
// is chosen and, for a typed value, something other than blanks was typed. The dialog touches
// neither the image nor its file.
#include "MetadataDialogParts.h"

#include <QDialog>
#include <QTime>

class MetadataList;
class QComboBox;
class QLabel;

class frmExifNewAttribute : public QDialog, public metadatadialogs::ValueControls {
    Q_OBJECT
  public:
    // Builds the dialog and offers the editable attributes the EXIF list lacks.
    explicit frmExifNewAttribute(const MetadataList& exifList, QWidget* owner = nullptr);

    void cmbAttribute_Click();
    void txtValue_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool fncDateMode() const { return mDateMode; }

    // lblValue, txtValue, ucDateTime, Label1, cmdOK and cmdCancel come with ValueControls.
    QLabel* lblAttribute = nullptr;
    QComboBox* cmbAttribute = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void subSetupNewAttribute(const MetadataList& exifList);
    void subShowDateMode(bool date);

    // The height with the text box shown.
    static constexpr int kTextHeight = 190;
    bool mDateMode = false;
    // The time of day at which the day was last picked.
    QTime mTimePart;
    // The attribute list's drop-down is open, or closed this turn of the event loop: a choice made
    // in it hands the keyboard to the value, so the words typed next land there rather than
    // searching the list; arrows on the closed list keep the keyboard where it is.
    bool mChoosingInList = false;
};
