#pragma once
// Date rules of the date-time picker, free of widgets: weekday numbering from a chosen first day,
// month steps, the 42-cell month grid, the seven rows of the month list, the picker's date
// patterns ("d mmm yyyy") and the reading of typed dates.
//
// A first day of the week is numbered 1 = Sunday to 7 = Saturday, 0 = the locale's own first day.
// Names of months and days come from the locale given (the default locale unless a test says).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace PickerDates {

// The base date; a date-time equal to it at midnight (or a null one) stands for "no date".
QDateTime fncZeroDate();
bool fncIsZeroDate(const QDateTime& value);

// A stored first day of the week: values 1 to 7 stay, others become their remainder by 7 with the
// sign of the value (8 -> 1, 14 -> 0). A negative remainder has no weekday and becomes 0.
int fncReduceFirstDayOfWeek(int value);
// The weekday that opens a calendar row for a first day of the week (0 = the locale's).
Qt::DayOfWeek fncFirstWeekday(int firstDayOfWeek, const QLocale& locale = QLocale());
// The column (0 to 6) of a date in a row that starts on firstWeekday.
int fncColumnOf(const QDate& date, Qt::DayOfWeek firstWeekday);

// One calendar month on from date (negative: back); a day the target month lacks becomes its
// last day, so 31 January + 1 is the last day of February.
QDate fncAddMonths(const QDate& date, int months);

// Key codes of the calendar keys.
enum CalendarKey : int {
    KeyEnter = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
};
// The key code of a Qt key among those above; 0 for any other key.
int fncKeyCode(int qtKey);
// Where a moving key takes the highlighted date: Page Up and Down a month, Left and Right a day,
// Up and Down a week. nullopt for every other key.
std::optional<QDate> fncKeyStep(int key, const QDate& highlighted);

// The seven captions of the day-name strip, from the first day of the week on.
std::array<QString, 7> fncDayNames(int firstDayOfWeek, bool shortNames,
                                   const QLocale& locale = QLocale());

// A day name as far as it fits a cell of `width` pixels with a pixel of room on each side, so
// that neighbouring names never run together: the whole name, else its first two letters, else
// its first. `advance` measures a text in the strip's font.
QString fncFittingDayName(const QString& name, int width,
                          const std::function<int(const QString&)>& advance);

// One cell of the month grid. A blank cell has no caption and a null date.
struct DayCell {
    QString caption;
    QDate date;           // the cell's date (its tag), null when blank
    bool inMonth = false; // black text for the shown month, grey for the neighbours
    bool operator==(const DayCell&) const = default;
};
using DayGrid = std::array<DayCell, 42>;

// The 42 cells for a month: the month from the first row (its first day in the column of its
// weekday), the cells before and after it holding the neighbouring months' days when
// showNonMonthDays, else blank. nullopt when month is not 1 to 12.
std::optional<DayGrid> fncFillDayGrid(int month, int year, int firstDayOfWeek,
                                      bool showNonMonthDays, const QLocale& locale = QLocale());

// Row k + 3 of the month list stands for date moved by k months, k = -3 to 3.
std::array<QDate, 7> fncMonthListDates(const QDate& date);

// Formats with the picker's pattern language: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn,
// s ss; text in double quotes and any other character stand as they are.
QString fncFormatDate(const QDateTime& value, const QString& pattern,
                      const QLocale& locale = QLocale());
QString fncFormatDate(const QDate& value, const QString& pattern,
                      const QLocale& locale = QLocale());
// The month title: full month name and four-digit year.
QString fncMonthTitle(const QDate& month, const QLocale& locale = QLocale());
// The text a cell's tooltip shows: the locale's short date.
QString fncCellText(const QDate& date, const QLocale& locale = QLocale());

// Reads typed text as a date, with a time of day when one was typed. Accepts what the pattern
// writes, the locale's short and long date forms, ISO dates (yyyy-mm-dd) and day, month and year
// as numbers in the locale's order, each optionally followed by hh:mm or hh:mm:ss.
std::optional<QDateTime> fncParseTypedDate(const QString& text, const QString& pattern,
                                           const QLocale& locale = QLocale());

} // namespace PickerDates
