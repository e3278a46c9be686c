#include "MetadataDates.h"

#include <QLocale>
#include <array>

namespace metadatadates {

namespace {

// Parsing and formatting in the C locale: fixed "/" and ":" and the AM/PM designators.
const QLocale& cLocale() {
    static const QLocale locale = QLocale::c();
    return locale;
}

constexpr std::array kDateTimeForms = {
    "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP",    "M/d/yyyy H:mm:ss",   "M/d/yyyy H:mm",
    "yyyy:MM:dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"};
constexpr std::array kDateForms = {"M/d/yyyy", "yyyy-MM-dd", "yyyy:MM:dd", "yyyyMMdd"};
constexpr std::array kTimeForms = {"h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm", "HHmmss"};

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
        return value.toDate().isValid() ? std::optional(value.toDate().startOfDay()) : std::nullopt;
    const QString text = value.toString().simplified();
    if (text.isEmpty())
        return std::nullopt;
    for (const char* form : kDateTimeForms) {
        const QDateTime when = cLocale().toDateTime(text, QString::fromLatin1(form));
        if (when.isValid())
            return when;
    }
    for (const char* form : kDateForms) {
        const QDate date = cLocale().toDate(text, QString::fromLatin1(form));
        if (date.isValid())
            return date.startOfDay();
    }
    return std::nullopt;
}

std::optional<QTime> fncTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().isValid() ? std::optional(value.toTime()) : std::nullopt;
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
