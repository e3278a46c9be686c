#pragma once
// Date texts handed between the metadata lists, the attribute editor, templates and the writer.
//
// Shown dates always put the month first ("12/14/2026 3:05:09 PM", "12/14/2026"), whatever the
// regional date order, and are read back in that same order, so a date that travels from a list
// to a template or back into a file keeps its calendar day. The readers also take EXIF date text
// ("2026:12:14 15:05:09") and ISO text ("2026-12-14T15:05:09").
#include <QDateTime>
#include <QVariant>
#include <optional>

namespace metadatadates {

// "M/d/yyyy h:mm:ss AM/PM".
QString fncShownDateTime(const QDateTime& when);
// "M/d/yyyy"; an empty text for a null date (an absent field).
QString fncShownDate(const QDate& date);
// A date and time from a value: a QDateTime as it is, a QDate, or text in one of the forms above
// (a date alone is midnight). Dates read from a QDate or a text are plain dates and times, held
// as UTC: they name no zone, and none falls into a daylight-saving gap. nullopt when it is none
// of them (an empty text included).
std::optional<QDateTime> fncDateTimeOf(const QVariant& value);
// A time of day from a value: the time part of any date-time fncDateTimeOf reads, a QTime, or a
// time alone ("15:05:09", "3:05 PM").
std::optional<QTime> fncTimeOf(const QVariant& value);

} // namespace metadatadates
