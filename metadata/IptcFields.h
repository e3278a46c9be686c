#pragma once
// The IPTC fields as the metadata lists and the writer address them: by caption, in list order,
// each with the image box member that holds it. One table serves the reader and the writer.
#include "ImageBox.h"

#include <QVariant>
#include <span>

namespace iptcfields {

enum class Access {
    Text,                   // a text field of the box (IptcField)
    Custom,                 // custom field `number`
    Keywords,               // the keyword list
    SupplementalCategories, // the supplemental-category list
    DateCreated,
    DateReleased,
    ReferenceDate,
    TimeCreated,
    TimeReleased,
};

struct FieldRow {
    const char* caption;
    Access access;
    IptcField field = IptcField::Caption; // for Access::Text
    int number = 0;                       // for Access::Custom
    bool listed = true;                   // shown in the IPTC list (the time fields are not)
};

// The 52 listed rows in list order, then the two time fields.
std::span<const FieldRow> fncFieldRows();
// The row of a caption (exact comparison), or nullptr.
const FieldRow* fncFindField(const QString& caption);
// The field's value as the IPTC list shows it: lists joined by ",", dates as "M/d/yyyy".
QString fncShownValue(const ImageBox& box, const FieldRow& row);
// Writes a value into the box: text as text, dates and times converted (an empty value clears
// the field). False, with the box unchanged, when the value is no date or time; the lists are
// left alone (they have their own operations).
bool fncWriteValue(ImageBox& box, const FieldRow& row, const QVariant& value);

} // namespace iptcfields
