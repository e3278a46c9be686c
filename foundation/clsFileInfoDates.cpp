// Picking the date or the time out of a long English date text
// ("Monday, January 05, 2004 10:23:45 PM").
#include "clsFileInfo.h"

#include <array>

namespace {

// The names are kept in mixed case for fncMonthToNumber's asName result; matching upper-cases both
// sides, and index plus one is the month number.
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Upper case because isAccepted searches text that is already upper-cased.
constexpr std::array<const char*, 7> kDays = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                              "FRIDAY", "SATURDAY", "SUNDAY"};

bool isDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Two digits at the start of `text`, or one digit made two with a leading "0"; else empty.
QString twoDigitsAtStart(const QString& text) {
    // The size check matters: left(2) of the one-character text "5" is "5", which passes isDigits,
    // so it goes to the next branch and becomes "05"; "7:" becomes "07".
    if (isDigits(text.left(2)) && text.size() >= 2)
        return text.left(2);
    if (isDigits(text.left(1)))
        return QStringLiteral("0") + text.left(1);
    return QString();
}

// Each part may appear anywhere in the text; all three must be present.
bool isAccepted(const QString& upper) {
    bool hasDay = false;
    for (const char* day : kDays)
        hasDay = hasDay || upper.contains(QLatin1String(day));
    return hasDay && (upper.contains(QLatin1String("AM")) || upper.contains(QLatin1String("PM"))) &&
           upper.contains(QLatin1Char(','));
}

QString stripDate(const QString& text, bool fourDigitYear) {
    QString month, day;
    bool monthFound = false, dayFound = false;
    // The prefix grows one character at a time. For "Monday, January 05, 2004 10:23:45 PM",
    // "…January" sets month "01", "…05," sets day "05", and "…2004 " returns "01/05/2004".
    for (qsizetype length = 0; length <= text.size(); ++length) {
        const QString prefix = text.left(length);
        const QString monthNumber = clsFileInfo::fncMonthToNumber(prefix, false);
        if (!monthNumber.isEmpty()) {
            month = monthNumber;
            monthFound = true;
        } else if (monthFound && !dayFound) {
            if (prefix.endsWith(QLatin1Char(',')) && length >= 3) {
                // The two characters before the comma are taken, so "5," gives day "5", which is
                // not padded.
                const QString beforeComma = prefix.mid(length - 3, 2).trimmed();
                if (isDigits(beforeComma)) {
                    day = beforeComma;
                    dayFound = true;
                }
            }
        } else if (dayFound && prefix.endsWith(QLatin1Char(' ')) &&
                   !prefix.endsWith(QLatin1String(", "))) {
            const QString longYear = prefix.right(5).trimmed();
            if (isDigits(longYear))
                return month + QLatin1Char('/') + day + QLatin1Char('/') + longYear;
            // For "…05, 04 ", right(5) is ", 04", which is not all digits, so right(3) gives "04".
            // With FourDigitYear, a year of 50 or less becomes 20xx and a larger one becomes 19xx,
            // so "04" turns into "2004".
            QString year = prefix.right(3).trimmed();
            if (isDigits(year)) {
                if (fourDigitYear)
                    year =
                        (year.toInt() <= 50 ? QStringLiteral("20") : QStringLiteral("19")) + year;
                return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
            }
        }
    }
    return QString();
}

QString stripTime(const QString& text) {
    const QString upper = text.toUpper();
    QString marker, hours, minutes, seconds;
    int colons = 0, spaces = 0;
    // The suffix grows from the end: "PM" sets the marker, ":45 PM" the seconds and ":23:45 PM"
    // the minutes. The second space, at " 10:23:45 PM", gives the hours, and the result is
    // "10:23:45 PM".
    for (qsizetype length = 0; length <= text.size(); ++length) {
        const QString suffix = text.right(length);
        const QString upperSuffix = upper.right(length);
        if (upperSuffix.startsWith(QLatin1String("AM"))) {
            marker = QStringLiteral("AM");
        } else if (upperSuffix.startsWith(QLatin1String("PM"))) {
            marker = QStringLiteral("PM");
        } else if (suffix.startsWith(QLatin1Char(':'))) {
            const QString value = twoDigitsAtStart(suffix.mid(1));
            if (colons == 0)
                seconds = value;
            else if (colons == 1)
                minutes = value;
            ++colons;
        } else if (suffix.startsWith(QLatin1Char(' ')) && ++spaces == 2) {
            hours = twoDigitsAtStart(suffix.mid(1));
            // A time without seconds: its one colon separates hours and minutes.
            if (colons == 1) {
                // "10:23 PM" first stores "23" as seconds; this moves it to minutes, giving
                // "10:23:00 PM".
                minutes = seconds;
                seconds = QStringLiteral("00");
            }
            return hours + QLatin1Char(':') + minutes + QLatin1Char(':') + seconds +
                   QLatin1Char(' ') + marker;
        }
    }
    return QString();
}

} // namespace

QString clsFileInfo::fncMonthToNumber(const QString& text, bool asName) {
    const QString upper = text.toUpper();
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        // The match is on the end of the text, in any case, so "Monday, january" gives "01"; arg
        // pads month 3 to "03".
        if (upper.endsWith(QString::fromLatin1(kMonths[i]).toUpper()))
            return asName ? QString::fromLatin1(kMonths[i])
                          : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    return QString();
}

QString clsFileInfo::Strip_DateTime(const QString& FullDateTime, bool StripOutTime,
                                    bool StripOutDate, bool FourDigitYear) const {
    if ((!StripOutDate && !StripOutTime) || FullDateTime.isEmpty() ||
        !isAccepted(FullDateTime.toUpper()))
        return QString();
    // When both flags are set, the date wins.
    return StripOutDate ? stripDate(FullDateTime, FourDigitYear) : stripTime(FullDateTime);
}
