/*
 * Turns dates and times into the month-first texts the lists show and reads them back from
 * QVariants, trying a fixed sequence of text forms under the C locale. fncDateTimeOf first tries
 * the date-and-time forms, splitting the text at one separator, and then dates alone, read as
 * midnight. fncTimeOf builds on it and falls back to times alone. Everything parsed from text or
 * from a QDate becomes a UTC QDateTime through plain.
 */
#include "MetadataDates.h"

#include <QLocale>
#include <array>

namespace metadatadates {

namespace {

// Parsing and formatting in the C locale: fixed "/" and ":" and the AM/PM designators.
const QLocale& cLocale() {
    // Built once on first use and shared by every parse and format.
    static const QLocale locale = QLocale::c();
    return locale;
}

// A date and a time, parted by one character.
struct DateTimeForm {
    const char* date;
    char between;
    const char* time;
};
// Tried in this order, and the first form that gives a valid date and time wins. The AM/PM forms
// come before the 24-hour ones. ISO text such as "2026-12-14T15:05:09" has no space, so the
// earlier forms return nullopt and the 'T' form reads it.
constexpr std::array<DateTimeForm, 7> kDateTimeForms{{{"M/d/yyyy", ' ', "h:mm:ss AP"},
                                                      {"M/d/yyyy", ' ', "h:mm AP"},
                                                      {"M/d/yyyy", ' ', "H:mm:ss"},
                                                      {"M/d/yyyy", ' ', "H:mm"},
                                                      {"yyyy:MM:dd", ' ', "HH:mm:ss"},
                                                      {"yyyy-MM-dd", 'T', "HH:mm:ss"},
                                                      {"yyyy-MM-dd", ' ', "HH:mm:ss"}}};
// Tried on the whole text only after every date-and-time form failed; "20261214" matches the last
// one.
constexpr std::array kDateForms = {"M/d/yyyy", "yyyy-MM-dd", "yyyy:MM:dd", "yyyyMMdd"};
constexpr std::array kTimeForms = {"h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm", "HHmmss"};

// Metadata dates name no zone: they are plain dates and times, held as UTC, which has no
// daylight-saving gaps for a time to fall into.
QDateTime plain(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> parsed(const QString& text, const DateTimeForm& form) {
    // Splits at the first separator: "12/14/2026 3:05 PM" becomes "12/14/2026" and "3:05 PM".
    const qsizetype at = text.indexOf(QLatin1Char(form.between));
    if (at < 0)
        return std::nullopt;
    const QDate date = cLocale().toDate(text.left(at), QString::fromLatin1(form.date));
    const QTime time = cLocale().toTime(text.mid(at + 1), QString::fromLatin1(form.time));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return plain(date, time);
}

} // namespace

QString fncShownDateTime(const QDateTime& when) {
    return cLocale().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString fncShownDate(const QDate& date) {
    return date.isValid() ? cLocale().toString(date, QStringLiteral("M/d/yyyy")) : QString();
}

std::optional<QDateTime> fncDateTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional(value.toDateTime()) : std::nullopt;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional(plain(value.toDate(), QTime(0, 0)))
                                        : std::nullopt;
    // simplified() trims the text and collapses inner whitespace runs to one space, so a double
    // space still splits cleanly into a date and a time.
    const QString text = value.toString().simplified();
    if (text.isEmpty())
        return std::nullopt;
    for (const DateTimeForm& form : kDateTimeForms)
        if (const auto when = parsed(text, form))
            return when;
    for (const char* form : kDateForms) {
        const QDate date = cLocale().toDate(text, QString::fromLatin1(form));
        if (date.isValid())
            return plain(date, QTime(0, 0));
    }
    return std::nullopt;
}

std::optional<QTime> fncTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().isValid() ? std::optional(value.toTime()) : std::nullopt;
    // A date alone reads as midnight here, so "12/14/2026" yields 00:00:00 before the time-only
    // forms are reached.
    if (const auto when = fncDateTimeOf(value))
        return when->time();
    const QString text = value.toString().simplified();
    for (const char* form : kTimeForms) {
        const QTime time = cLocale().toTime(text, QString::fromLatin1(form));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace metadatadates
