#pragma once
// What the metadata panel and its attribute dialogs hand each other, and the rules of those
// dialogs that need no widget.
//
// The panel puts the attribute's name and current value into the exchange before it opens a
// dialog and reads the accepted value afterwards. A date travels as a QDateTime (or nothing when
// the field holds no readable date), never as text in some regional form, so the day the user
// picked is the day that reaches the file whatever the locale.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class MetadataList;

namespace modMetadata {

// The EXIF attribute name or IPTC caption being edited; the add dialog sets the chosen name.
extern QString gAttributeName;
// Text for plain attributes; a QDateTime for dates (null when the field holds none).
extern QVariant gAttributeValue;
// True only after OK with a new value; the panel resets it after every use.
extern bool gAttributeAccepted;

// True for the EXIF date attributes and the IPTC date fields, which are picked, not typed.
bool fncIsDateAttribute(const QString& name);
// The value the edit dialog starts from: for a date attribute the list's text read as a date
// (a null QVariant when it reads as none), otherwise the text itself.
QVariant fncExchangeValue(const QString& name, const QString& listText);

// The outcome of OK in the edit or add dialog.
struct AttributeOutcome {
    bool accepted = false;
    QVariant value;
};
// Edit dialog, text: the typed text without outer blanks, accepted when it differs from the old.
AttributeOutcome fncEditedText(const QString& oldValue, const QString& typed);
// Edit dialog, date: the picked day with the old value's time of day, accepted when the day
// changed. An old value without a date takes the picked day at pickedTime.
AttributeOutcome fncEditedDate(const QVariant& oldValue, const QDate& picked,
                               const QTime& pickedTime);

// The editable EXIF attributes the list does not carry yet, in table order: what may be added.
QStringList fncAddableAttributes(const MetadataList& exifList);

// The urgency choices of the category dialog and the text that shows an urgency.
QStringList fncUrgencyChoices();
QString fncUrgencyText(int urgency);

} // namespace modMetadata
