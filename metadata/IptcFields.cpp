/*
 * Maps each IPTC list caption to the way its value is read from and written to an ImageBox, using
 * one static table of 54 rows. fncFieldRows hands out the whole table in order, and fncFindField
 * looks one row up by its caption. The row found then drives fncShownValue, which turns the box
 * member into the list's text, and fncWriteValue, which parses a value and stores it. Dates and
 * times go through the metadatadates helpers, so shown dates and accepted input share one
 * month-first format.
 */
#include "IptcFields.h"

#include "MetadataDates.h"

#include <QStringList>
#include <array>
#include <functional>

namespace iptcfields {

namespace {

using A = Access;

// Row order is list order: 31 named fields, the 20 custom fields, Image Notes, then the two
// unlisted time rows. Custom and time rows give IptcField::Caption only because `field` comes
// before `number` and `listed` in the struct; for custom rows only `number` is read.
constexpr std::array<FieldRow, 54> kRows = {{
    {"Caption", A::Text, IptcField::Caption},
    {"Caption Writer", A::Text, IptcField::CaptionWriter},
    {"Headline", A::Text, IptcField::Headline},
    {"Special Instructions", A::Text, IptcField::SpecialInstructions},
    {"Keywords", A::Keywords},
    {"Category", A::Text, IptcField::Category},
    {"Supplemental Categories", A::SupplementalCategories},
    {"By (Author)", A::Text, IptcField::Byline},
    {"By Title (Author's Position)", A::Text, IptcField::BylineTitle},
    {"Credit", A::Text, IptcField::Credit},
    {"Source", A::Text, IptcField::Source},
    {"Object Name (Title)", A::Text, IptcField::ObjectName},
    {"City", A::Text, IptcField::City},
    {"Province/State", A::Text, IptcField::ProvinceState},
    {"Country Name", A::Text, IptcField::CountryName},
    {"Original Transmission Reference (OTR)", A::Text, IptcField::TransmissionReference},
    {"Copyright Notice", A::Text, IptcField::CopyrightNotice},
    {"Image URL", A::Text, IptcField::ImageUrl},
    {"Date Created", A::DateCreated},
    {"Edit Status", A::Text, IptcField::EditStatus},
    {"Fixture Identifier", A::Text, IptcField::FixtureIdentifier},
    {"Date Released", A::DateReleased},
    {"Reference Service", A::Text, IptcField::ReferenceService},
    {"Reference Date", A::ReferenceDate},
    {"Reference Number", A::Text, IptcField::ReferenceNumber},
    {"Originating Program", A::Text, IptcField::OriginatingProgram},
    {"Program Version", A::Text, IptcField::ProgramVersion},
    {"Object Cycle", A::Text, IptcField::ObjectCycle},
    {"Sublocation", A::Text, IptcField::Sublocation},
    {"Country Code", A::Text, IptcField::CountryCode},
    {"Local Caption", A::Text, IptcField::LocalCaption},
    {"Custom Field 1", A::Custom, IptcField::Caption, 1},
    {"Custom Field 2", A::Custom, IptcField::Caption, 2},
    {"Custom Field 3", A::Custom, IptcField::Caption, 3},
    {"Custom Field 4", A::Custom, IptcField::Caption, 4},
    {"Custom Field 5", A::Custom, IptcField::Caption, 5},
    {"Custom Field 6", A::Custom, IptcField::Caption, 6},
    {"Custom Field 7", A::Custom, IptcField::Caption, 7},
    {"Custom Field 8", A::Custom, IptcField::Caption, 8},
    {"Custom Field 9", A::Custom, IptcField::Caption, 9},
    {"Custom Field 10", A::Custom, IptcField::Caption, 10},
    {"Custom Field 11", A::Custom, IptcField::Caption, 11},
    {"Custom Field 12", A::Custom, IptcField::Caption, 12},
    {"Custom Field 13", A::Custom, IptcField::Caption, 13},
    {"Custom Field 14", A::Custom, IptcField::Caption, 14},
    {"Custom Field 15", A::Custom, IptcField::Caption, 15},
    {"Custom Field 16", A::Custom, IptcField::Caption, 16},
    {"Custom Field 17", A::Custom, IptcField::Caption, 17},
    {"Custom Field 18", A::Custom, IptcField::Caption, 18},
    {"Custom Field 19", A::Custom, IptcField::Caption, 19},
    {"Custom Field 20", A::Custom, IptcField::Caption, 20},
    {"Image Notes", A::Text, IptcField::ImageNotes},
    {"Time Released", A::TimeReleased, IptcField::Caption, 0, false},
    {"Time Created", A::TimeCreated, IptcField::Caption, 0, false},
}};

// Calls item for 0 to count-1 and joins the results with a bare comma and no space: keywords "sea"
// and "sun" give "sea,sun", and a count of zero gives an empty text.
QString joined(int count, const std::function<QString(int)>& item) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(item(i));
    return items.join(QLatin1Char(','));
}

} // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const FieldRow> fncFieldRows() {
    return kRows;
}

// Linear, case-sensitive search whose pointer points into the static table; "city" does not find
// "City", and a caption with a trailing space finds nothing.
const FieldRow* fncFindField(const QString& caption) {
    for (const FieldRow& row : kRows)
        if (caption == QLatin1String(row.caption))
            return &row;
    return nullptr;
}

// Each Access picks one box getter. Custom rows read by number, the date rows go through
// fncShownDate (empty for an absent date), and the time rows use a fixed 24-hour "HH:mm:ss", e.g.
// 15:05:09.
QString fncShownValue(const ImageBox& box, const FieldRow& row) {
    switch (row.access) {
    case Access::Text:
        return box.IptcText(row.field);
    case Access::Custom:
        return box.IptcCustomField(row.number);
    case Access::Keywords:
        return joined(box.IptcKeywordCount(), [&](int i) { return box.IptcKeyword(i); });
    case Access::SupplementalCategories:
        return joined(box.IptcSupplementalCategoryCount(),
                      [&](int i) { return box.IptcSupplementalCategory(i); });
    case Access::DateCreated:
        return metadatadates::fncShownDate(box.IptcDateCreated());
    case Access::DateReleased:
        return metadatadates::fncShownDate(box.IptcDateReleased());
    case Access::ReferenceDate:
        return metadatadates::fncShownDate(box.IptcReferenceDate());
    case Access::TimeCreated:
        return box.IptcTimeCreated().toString(QStringLiteral("HH:mm:ss"));
    case Access::TimeReleased:
        return box.IptcTimeReleased().toString(QStringLiteral("HH:mm:ss"));
    }
    // Reached only for a value outside the enumerators, since the switch names each one.
    return {};
}

// Works in two passes: the first only parses and the second only stores. A value that fails to
// parse therefore returns false before any setter runs, and the box stays as it was.
bool fncWriteValue(ImageBox& box, const FieldRow& row, const QVariant& value) {
    // A null variant or whitespace-only text means clear: the date or time below then stays null,
    // and the setter receives that null value.
    const bool clears = value.isNull() || value.toString().trimmed().isEmpty();
    QDate date;
    QTime time;
    switch (row.access) {
    case Access::DateCreated:
    case Access::DateReleased:
    case Access::ReferenceDate:
        if (!clears) {
            // Only the calendar day is kept: "12/14/2026 3:05:09 PM" stores 12/14/2026.
            const auto when = metadatadates::fncDateTimeOf(value);
            if (!when)
                return false;
            date = when->date();
        }
        break;
    case Access::TimeCreated:
    case Access::TimeReleased:
        if (!clears) {
            // A full date-time is accepted too, and only its time part is used.
            const auto of = metadatadates::fncTimeOf(value);
            if (!of)
                return false;
            time = *of;
        }
        break;
    default:
        break;
    }

    switch (row.access) {
    case Access::Text:
        // Text is stored as given, without trimming, so an empty text is written as empty.
        box.setIptcText(row.field, value.toString());
        break;
    case Access::Custom:
        box.setIptcCustomField(row.number, value.toString());
        break;
    // The lists are neither changed nor refused: the call returns true with the box untouched.
    case Access::Keywords:
    case Access::SupplementalCategories:
        break;
    case Access::DateCreated:
        box.setIptcDateCreated(date);
        break;
    case Access::DateReleased:
        box.setIptcDateReleased(date);
        break;
    case Access::ReferenceDate:
        box.setIptcReferenceDate(date);
        break;
    case Access::TimeCreated:
        box.setIptcTimeCreated(time);
        break;
    case Access::TimeReleased:
        box.setIptcTimeReleased(time);
        break;
    }
    return true;
}

} // namespace iptcfields
