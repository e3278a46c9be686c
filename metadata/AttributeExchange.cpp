/*
 * Holds the attribute being exchanged in three shared globals and provides the helpers an
 * attribute edit needs. Those helpers turn a list's text into an editable value, decide whether an
 * edit changed anything, offer the EXIF attributes that can still be added, and build the urgency
 * choices.
 */
#include "AttributeExchange.h"

#include "MetadataDates.h"
#include "MetadataList.h"
#include "modMetadata.h"

namespace modMetadata {

QString gAttributeName;
QVariant gAttributeValue;
bool gAttributeAccepted = false;

bool fncIsDateAttribute(const QString& name) {
    return fncIsEXIFDate(name) || fncIsIPTCDate(name);
}

// A date attribute's text becomes a date-time, and text that cannot be read as a date gives an
// invalid QVariant, not the text itself.
QVariant fncExchangeValue(const QString& name, const QString& listText) {
    if (!fncIsDateAttribute(name))
        return listText;
    const auto when = metadatadates::fncDateTimeOf(listText);
    return when ? QVariant(*when) : QVariant();
}

AttributeOutcome fncEditedText(const QString& oldValue, const QString& typed) {
    // Surrounding spaces are dropped before comparing: old "abc" and typed " abc " give {false,
    // oldValue}.
    const QString value = typed.trimmed();
    if (value == oldValue)
        return {false, oldValue};
    return {true, value};
}

AttributeOutcome fncEditedDate(const QVariant& oldValue, const QDate& picked,
                               const QTime& pickedTime) {
    // With no readable old date the picked date and time are taken whole; otherwise only the day
    // changes and the old time of day is kept, e.g. old 10:30 on one day and another day picked
    // gives that day at 10:30.
    const auto old = metadatadates::fncDateTimeOf(oldValue);
    if (!old)
        return {true, QDateTime(picked, pickedTime)};
    if (old->date() == picked)
        return {false, oldValue};
    return {true, QDateTime(picked, old->time())};
}

QStringList fncAddableAttributes(const MetadataList& exifList) {
    QStringList addable;
    // Empty entries and attributes the list already holds are left out.
    for (const QString& entry : gEditableExifAttributes)
        if (!entry.isEmpty() && fncKeyNotInList(exifList, entry))
            addable.append(entry);
    return addable;
}

QStringList fncUrgencyChoices() {
    QStringList choices;
    // Choices run "1" to "8", with "None" last.
    for (int urgency = 1; urgency <= 8; ++urgency)
        choices.append(QString::number(urgency));
    choices.append(QStringLiteral("None"));
    return choices;
}

QString fncUrgencyText(int urgency) {
    // Zero shows as "None", matching the last of fncUrgencyChoices.
    return urgency == 0 ? QStringLiteral("None") : QString::number(urgency);
}

} // namespace modMetadata
