/*
 * Widget-free date rules for the picker, each a free function with no shared state beyond two
 * function-local compiled regular expressions. Weekday numbering flows from
 * fncReduceFirstDayOfWeek through fncFirstWeekday into fncColumnOf, which fncFillDayGrid uses to
 * place a month's first day; fncDayNames uses the same first weekday for the strip. Formatting
 * walks a pattern in runs of one letter, in either case, and hands each run to formatRun.
 * fncParseTypedDate strips an optional trailing time, then readDate tries the pattern's own
 * format, the locale's formats, a few fixed orders of day, month name and year, ISO and finally
 * bare numbers, taking the first valid date.
 */
#include "PickerDates.h"

#include <QRegularExpression>
#include <QStringList>

namespace PickerDates {

// A null or invalid QDateTime and this value are both "no date" to fncIsZeroDate, so callers
// should test with fncIsZeroDate rather than compare with this value alone.
QDateTime fncZeroDate() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool fncIsZeroDate(const QDateTime& value) {
    return !value.isValid() || value == fncZeroDate();
}

// C++ % keeps the sign of the dividend, so -3 % 7 is -3 and is turned into 0, the locale's first
// day; 15 gives 1.
int fncReduceFirstDayOfWeek(int value) {
    if (value >= 1 && value <= 7)
        return value;
    const int remainder = value % 7;
    return remainder < 0 ? 0 : remainder;
}

// Example: a stored 3 reduces to 3 and becomes Qt day 2, Qt::Tuesday; a stored 7 becomes Qt day 6,
// Qt::Saturday.
Qt::DayOfWeek fncFirstWeekday(int firstDayOfWeek, const QLocale& locale) {
    const int reduced = fncReduceFirstDayOfWeek(firstDayOfWeek);
    if (reduced == 0)
        return locale.firstDayOfWeek();
    // 1 = Sunday .. 7 = Saturday onto Qt's 1 = Monday .. 7 = Sunday.
    return reduced == 1 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(reduced - 1);
}

// Adding 7 before the remainder keeps the result in 0 to 6: a Wednesday (3) in a row starting on
// Sunday (7) gives (3 - 7 + 7) % 7 = 3, the fourth column.
int fncColumnOf(const QDate& date, Qt::DayOfWeek firstWeekday) {
    return (date.dayOfWeek() - static_cast<int>(firstWeekday) + 7) % 7;
}

// fncKeyStep and fncMonthListDates both step through here, so every month step clamps the day the
// same way.
QDate fncAddMonths(const QDate& date, int months) {
    return date.addMonths(months);
}

// Return and keypad Enter both map to KeyEnter; callers compare the result with the CalendarKey
// values, which 0 never equals.
int fncKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_PageUp:
        return KeyPageUp;
    case Qt::Key_PageDown:
        return KeyPageDown;
    case Qt::Key_End:
        return KeyEnd;
    case Qt::Key_Home:
        return KeyHome;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Down:
        return KeyDown;
    default:
        return 0;
    }
}

// Takes codes already mapped by fncKeyCode, not raw Qt keys; Enter, Escape, Space, Home and End
// give nullopt here and are left to the caller. Day and week steps cross month and year boundaries
// freely through QDate::addDays.
std::optional<QDate> fncKeyStep(int key, const QDate& highlighted) {
    switch (key) {
    case KeyPageUp:
        return fncAddMonths(highlighted, -1);
    case KeyPageDown:
        return fncAddMonths(highlighted, 1);
    case KeyLeft:
        return highlighted.addDays(-1);
    case KeyUp:
        return highlighted.addDays(-7);
    case KeyRight:
        return highlighted.addDays(1);
    case KeyDown:
        return highlighted.addDays(7);
    default:
        return std::nullopt;
    }
}

// Names are always fetched in the locale's short form; shortNames then keeps only the first two
// characters. The index wraps Qt's 1 to 7: starting on Sunday (7), i = 1 gives (7 - 1 + 1) % 7 + 1
// = 1, Monday.
std::array<QString, 7> fncDayNames(int firstDayOfWeek, bool shortNames, const QLocale& locale) {
    std::array<QString, 7> names;
    const int first = fncFirstWeekday(firstDayOfWeek, locale);
    for (int i = 0; i < 7; ++i) {
        const int weekday = (first - 1 + i) % 7 + 1;
        const QString name = locale.dayName(weekday, QLocale::ShortFormat);
        names[static_cast<size_t>(i)] = shortNames ? name.left(2) : name;
    }
    return names;
}

// A name of three or more characters goes straight to two, then to one; shortening stops at one
// character even if that still overflows, so the loop always ends.
QString fncFittingDayName(const QString& name, int width,
                          const std::function<int(const QString&)>& advance) {
    QString shown = name;
    while (shown.size() > 1 && advance(shown) > width - 2)
        shown = shown.left(shown.size() > 2 ? 2 : 1);
    return shown;
}

// Six weeks always suffice, even for a 31-day month whose first day falls in the last column.
// Example: a month starting on Wednesday with Sunday first gives lead 3, so cells 0 to 2 hold the
// previous month's last three days and day 1 sits in cell 3.
std::optional<DayGrid> fncFillDayGrid(int month, int year, int firstDayOfWeek,
                                      bool showNonMonthDays, const QLocale& locale) {
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate first(year, month, 1);
    // Rejects a year QDate cannot hold, such as 0, so the grid is never built from a null first
    // day.
    if (!first.isValid())
        return std::nullopt;
    const int lead = fncColumnOf(first, fncFirstWeekday(firstDayOfWeek, locale));
    DayGrid grid;
    for (int i = 0; i < 42; ++i) {
        const QDate date = first.addDays(i - lead);
        const bool inMonth = date.month() == month && date.year() == year;
        DayCell& cell = grid[static_cast<size_t>(i)];
        cell.inMonth = inMonth;
        // A blank neighbour cell keeps an empty caption and a null date, which the canvas reads as
        // "no day here", while inMonth still records false.
        if (inMonth || showNonMonthDays) {
            cell.date = date;
            cell.caption = QString::number(date.day());
        }
    }
    return grid;
}

// Row 3 is the date itself; every other row is stepped from the original date, not from its
// neighbour, so each clamps on its own: 31 March gives 30 April for row 4 and 31 May for row 5.
std::array<QDate, 7> fncMonthListDates(const QDate& date) {
    std::array<QDate, 7> rows;
    for (int k = -3; k <= 3; ++k)
        rows[static_cast<size_t>(k + 3)] = fncAddMonths(date, k);
    return rows;
}

namespace {

// Pads to at least two digits with zeros; a wider number is not cut.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Runs are case-insensitive, so MM and mm both give the month, and n is the minute. For day 5, d
// gives 5, dd gives 05, ddd and dddd the weekday names, five or more d the locale's whole short
// date. A run of one or two y gives the year's last two digits, longer runs the full year. Any
// other letter comes back repeated length times.
QString formatRun(QChar letter, qsizetype length, const QDateTime& value, const QLocale& locale) {
    const QDate date = value.date();
    const QTime time = value.time();
    switch (letter.toLower().unicode()) {
    case 'd':
        if (length == 1)
            return QString::number(date.day());
        if (length == 2)
            return twoDigits(date.day());
        if (length == 3)
            return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        if (length == 4)
            return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        return locale.toString(date, QLocale::ShortFormat);
    case 'm':
        if (length == 1)
            return QString::number(date.month());
        if (length == 2)
            return twoDigits(date.month());
        if (length == 3)
            return locale.monthName(date.month(), QLocale::ShortFormat);
        return locale.monthName(date.month(), QLocale::LongFormat);
    case 'y':
        if (length <= 2)
            return twoDigits(date.year() % 100);
        return QString::number(date.year());
    case 'h':
        return length == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
    case 'n':
        return length == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
    case 's':
        return length == 1 ? QString::number(time.second()) : twoDigits(time.second());
    default:
        return QString(length, letter);
    }
}

// These six letters, in either case, start runs in fncFormatDate and toReadablePattern; every
// other character is copied.
bool isPatternLetter(QChar c) {
    const char16_t lower = c.toLower().unicode();
    return lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 'n' ||
           lower == 's';
}

// The date part of a picker pattern in the locale's own parsing language, for reading back
// what the pattern wrote. Empty when the pattern has tokens that cannot be read back.
QString toReadablePattern(const QString& pattern) {
    // Translates into QLocale::toDate's format: picker m becomes Qt's M, year runs become yy or
    // yyyy, and other letters are wrapped in single quotes so Qt reads them as literal text.
    // Example: d mmm yyyy becomes d MMM yyyy. A double-quoted literal becomes single-quoted; an
    // unclosed quote takes the rest of the pattern.
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const QString literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + literal + QLatin1Char('\'');
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower())
            ++run;
        const char16_t lower = c.toLower().unicode();
        if (lower == 'd')
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('d'));
        else if (lower == 'm')
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
        else if (lower == 'y')
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (isPatternLetter(c))
            return {}; // a time token: the time is read separately
        else if (c.isLetter())
            out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        else
            out += QString(run, c);
        i += run;
    }
    return out;
}

// Two-digit years as the user means them: 00-29 this century's first third, 30-99 the 1900s.
int fullYear(int year, qsizetype digits) {
    // Example: a typed 29 gives 2029 and 30 gives 1930; a three- or four-digit year, even 099, is
    // taken as it stands.
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// Day, month and year as numbers in the order the locale writes its short date.
std::optional<QDate> readNumericDate(const QString& text, const QLocale& locale) {
    // Three groups of digits separated by a dot, slash, hyphen or spaces; static, so the
    // expression compiles once.
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})\\s*[./\\-\\s]\\s*(\\d{1,2})\\s*[./\\-\\s]\\s*(\\d{1,4})$"));
    const QRegularExpressionMatch match = numeric.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    // Each field's place is the number of the other two letters that come before it in the
    // locale's short format. Example: M/d/yy puts M at 0, d at 2 and y at 4, giving monthField 0,
    // dayField 1 and yearField 2. Without all three letters the order stays day, month, year.
    int dayField = 0, monthField = 1, yearField = 2;
    if (match.captured(1).size() > 2) { // a leading four-digit year: ISO order
        yearField = 0, monthField = 1, dayField = 2;
    } else if (d >= 0 && m >= 0 && y >= 0) {
        dayField = (d > m) + (d > y);
        monthField = (m > d) + (m > y);
        yearField = (y > d) + (y > m);
    }
    const QString yearText = match.captured(yearField + 1);
    const QDate date(fullYear(yearText.toInt(), yearText.size()),
                     match.captured(monthField + 1).toInt(), match.captured(dayField + 1).toInt());
    // An impossible day or month, such as 31/02, gives nullopt rather than a rolled-over date.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> readDate(const QString& text, const QString& pattern, const QLocale& locale) {
    // Order matters: the first format that yields a valid date wins, so text the picker's own
    // pattern wrote is read back with that pattern before any locale form is tried.
    QStringList formats;
    const QString own = toReadablePattern(pattern);
    if (!own.isEmpty())
        formats << own;
    formats << locale.dateFormat(QLocale::ShortFormat) << locale.dateFormat(QLocale::LongFormat)
            << QStringLiteral("d MMM yyyy") << QStringLiteral("d MMMM yyyy")
            << QStringLiteral("MMMM d, yyyy") << QStringLiteral("MMM d, yyyy");
    for (const QString& format : formats) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return readNumericDate(text, locale);
}

} // namespace

// Quoted text is copied without its quotes, and mixed case such as dD counts as one run of two.
// Example: d mmm yyyy on day 5 of a month gives 5, a space, the short month name, a space and the
// four-digit year.
QString fncFormatDate(const QDateTime& value, const QString& pattern, const QLocale& locale) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (!isPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower())
            ++run;
        out += formatRun(c, run, value, locale);
        i += run;
    }
    return out;
}

QString fncFormatDate(const QDate& value, const QString& pattern, const QLocale& locale) {
    // The date is taken at midnight, so h, n and s runs print 0 or 00.
    return fncFormatDate(QDateTime(value, QTime(0, 0)), pattern, locale);
}

QString fncMonthTitle(const QDate& month, const QLocale& locale) {
    return fncFormatDate(month, QStringLiteral("mmmm yyyy"), locale);
}

QString fncCellText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

std::optional<QDateTime> fncParseTypedDate(const QString& text, const QString& pattern,
                                           const QLocale& locale) {
    // Captures a trailing time after whitespace: one or two hour digits, two minute digits and
    // optional seconds.
    static const QRegularExpression withTime(
        QStringLiteral("^(.*\\S)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    // simplified trims the ends and collapses inner whitespace to single spaces, so several spaces
    // before the time still match.
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString datePart = trimmed;
    QTime time(0, 0);
    const QRegularExpressionMatch match = withTime.match(trimmed);
    if (match.hasMatch()) {
        const QTime typed(match.captured(2).toInt(), match.captured(3).toInt(),
                          match.captured(4).isEmpty() ? 0 : match.captured(4).toInt());
        // An impossible time such as 25:00 is ignored: datePart keeps the whole text and the time
        // stays midnight.
        if (typed.isValid()) {
            datePart = match.captured(1);
            time = typed;
        }
    }
    const std::optional<QDate> date = readDate(datePart, pattern, locale);
    if (!date)
        return std::nullopt;
    // Example: 1/2/30 9:15 reads the date from 1/2/30 and the time as 09:15:00.
    return QDateTime(*date, time);
}

} // namespace PickerDates
