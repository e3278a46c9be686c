// Date rules of the picker: the month grid, weekday numbering, month steps, keys, patterns and
// typed dates, all without widgets.
#include "PickerDates.h"
#include "PickerGeometry.h"

#include <gtest/gtest.h>

using namespace PickerDates;

namespace {

// A fixed UK English locale keeps names and formatted text independent of the machine's settings.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// One month layout to check. First days run from 1 for Sunday to 7 for Saturday. The two cell
// numbers bound where the month lies among the 42 cells. cell0Date is invalid when cell 0 is
// blank.
struct GridCase {
    const char* name;
    int month, year, firstDayOfWeek;
    bool showNonMonthDays;
    int firstCellOfMonth; // where day 1 lies
    int lastCellOfMonth;
    QString cell0, cell41; // captions of the first and the last cell
    QDate cell0Date;
};

class DayGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(DayGridTest, PlacesTheMonthAndItsNeighbours) {
    const GridCase& c = GetParam();
    const auto grid =
        fncFillDayGrid(c.month, c.year, c.firstDayOfWeek, c.showNonMonthDays, kEnglish);
    // A valid month always gives a grid.
    ASSERT_TRUE(grid.has_value());
    const QDate first(c.year, c.month, 1);
    for (int i = 0; i < 42; ++i) {
        const DayCell& cell = (*grid)[static_cast<size_t>(i)];
        const bool inMonth = i >= c.firstCellOfMonth && i <= c.lastCellOfMonth;
        EXPECT_EQ(cell.inMonth, inMonth) << "cell " << i;
        if (inMonth) {
            // Days of the month fill consecutive cells from firstCellOfMonth onward.
            EXPECT_EQ(cell.date, first.addDays(i - c.firstCellOfMonth)) << "cell " << i;
            EXPECT_EQ(cell.caption, QString::number(cell.date.day())) << "cell " << i;
        } else if (!c.showNonMonthDays) {
            EXPECT_TRUE(cell.caption.isEmpty()) << "cell " << i;
            EXPECT_FALSE(cell.date.isValid()) << "cell " << i;
        }
    }
    EXPECT_EQ((*grid)[0].caption, c.cell0);
    EXPECT_EQ((*grid)[41].caption, c.cell41);
    EXPECT_EQ((*grid)[0].date, c.cell0Date);
}

// A worked case for January 2005 with weeks from Sunday. Saturday is column 6, so day 1 is cell 6
// and day 31 is cell 36. Cell 0 is 26 December, and cells 37 to 41 hold 1 to 5 February. Starting
// weeks on Monday moves everything one cell left. Starting on Saturday puts the 1st in cell 0 and
// ends at 11 February.
INSTANTIATE_TEST_SUITE_P(
    Months, DayGridTest,
    ::testing::Values(
        // 1 January 2005 is a Saturday.
        GridCase{"Jan2005Sunday", 1, 2005, 1, true, 6, 36, "26", "5", QDate(2004, 12, 26)},
        GridCase{"Jan2005Monday", 1, 2005, 2, true, 5, 35, "27", "6", QDate(2004, 12, 27)},
        GridCase{"Jan2005Saturday", 1, 2005, 7, true, 0, 30, "1", "11", QDate(2005, 1, 1)},
        GridCase{"Jan2005Blank", 1, 2005, 1, false, 6, 36, "", "", QDate()},
        // February 2015 begins on a Sunday and has 28 days: rows 0 to 3 exactly.
        GridCase{"Feb2015Sunday", 2, 2015, 1, true, 0, 27, "1", "14", QDate(2015, 2, 1)},
        GridCase{"Feb2015Blank", 2, 2015, 1, false, 0, 27, "1", "", QDate(2015, 2, 1)},
        // A leap February beginning on a Wednesday, weeks from Monday.
        GridCase{"Feb2012Monday", 2, 2012, 2, true, 2, 30, "30", "11", QDate(2012, 1, 30)},
        // The first day of the week numbered past 7 is reduced: 8 is Sunday again.
        GridCase{"Dec2026Eight", 12, 2026, 8, true, 2, 32, "29", "9", QDate(2026, 11, 29)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DayGrid, MonthOutsideOneToTwelveGivesNoGrid) {
    // Months outside 1 to 12 give an empty optional, not a grid.
    for (int month : {0, 13, -1})
        EXPECT_FALSE(fncFillDayGrid(month, 2005, 1, true).has_value()) << month;
}

// First day 0 takes the week start from the locale. In the US the 1st falls on Saturday, cell 6;
// in Germany, where weeks start on Monday, it is cell 5.
TEST(DayGrid, SystemFirstDayFollowsTheLocale) {
    const QLocale us(QLocale::English, QLocale::UnitedStates); // weeks from Sunday
    const QLocale de(QLocale::German, QLocale::Germany);       // weeks from Monday
    EXPECT_EQ(fncFillDayGrid(1, 2005, 0, true, us)->at(6).caption, "1");
    EXPECT_EQ(fncFillDayGrid(1, 2005, 0, true, de)->at(5).caption, "1");
}

// Values from 0 to 7 are kept. Larger ones become their remainder by 7, so 8 and 15 give 1, and 14
// and 21 give 0 rather than 7. Negative values give 0.
TEST(FirstDayOfWeek, ReducesByRemainderAndRefusesNegatives) {
    const std::pair<int, int> cases[] = {{1, 1},  {7, 7},  {8, 1},  {0, 0}, {14, 0},
                                         {21, 0}, {15, 1}, {-1, 0}, {-8, 0}};
    for (const auto& [value, reduced] : cases)
        EXPECT_EQ(fncReduceFirstDayOfWeek(value), reduced) << value;
}

TEST(DayNames, StartOnTheFirstDayAndCutToTwo) {
    // Names rotate so that index 0 is the first day. The short form cuts them to two letters.
    const auto monday = fncDayNames(2, false, kEnglish);
    EXPECT_EQ(monday[0], "Mon");
    EXPECT_EQ(monday[6], "Sun");
    const auto shortNames = fncDayNames(1, true, kEnglish);
    EXPECT_EQ(shortNames[0], "Su");
    EXPECT_EQ(shortNames[6], "Sa");
}

// Neighbouring names never touch: a name that fills its cell is shortened.
TEST(DayNames, ShortenToFitTheirCells) {
    // At 7 pixels a letter, "Wed" is 21 pixels. It stays whole only when the cell is at least 23
    // pixels, which leaves 2 pixels spare. At 22 pixels it becomes "We" (14 pixels, fits down to
    // 16). At 15 it becomes "W", and it never gets shorter than one letter, even at 3 pixels.
    const auto sevenPixelsALetter = [](const QString& text) { return int(text.size()) * 7; };
    const std::pair<int, const char*> cases[] = {{30, "Wed"}, {23, "Wed"}, {22, "We"},
                                                 {16, "We"},  {15, "W"},   {3, "W"}};
    for (const auto& [width, shown] : cases)
        EXPECT_EQ(fncFittingDayName(QStringLiteral("Wed"), width, sevenPixelsALetter),
                  QLatin1String(shown))
            << width;
}

// Page keys move by one month and clamp the day, including 29 February in leap year 2004. Left and
// Right move one day and Up and Down seven, each crossing month and year ends.
TEST(CalendarKeys, MoveTheHighlightedDate) {
    struct Case {
        int key;
        QDate from;
        QDate to;
    };
    const Case cases[] = {
        {KeyPageDown, QDate(2005, 1, 31), QDate(2005, 2, 28)},
        {KeyPageDown, QDate(2004, 1, 31), QDate(2004, 2, 29)},
        {KeyPageUp, QDate(2005, 3, 31), QDate(2005, 2, 28)},
        {KeyPageUp, QDate(2005, 1, 15), QDate(2004, 12, 15)},
        {KeyLeft, QDate(2005, 1, 1), QDate(2004, 12, 31)},
        {KeyRight, QDate(2005, 2, 28), QDate(2005, 3, 1)},
        {KeyUp, QDate(2005, 1, 3), QDate(2004, 12, 27)},
        {KeyDown, QDate(2005, 1, 30), QDate(2005, 2, 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncKeyStep(c.key, c.from), c.to)
            << c.key << " " << c.from.toString().toStdString();
    // End, Home, Enter and unknown keys give no step here. Home is handled by the widget, which
    // jumps to today.
    for (int other : {int(KeyEnd), int(KeyHome), int(KeyEnter), 0})
        EXPECT_FALSE(fncKeyStep(other, QDate(2005, 1, 1)).has_value()) << other;
}

TEST(MonthList, SevenMonthsAroundTheDate) {
    // Seven rows, with the date in row 3 and three months on either side. Each row keeps the day
    // where the month allows: 31 March gives 28 February and 30 June.
    const auto rows = fncMonthListDates(QDate(2005, 3, 31));
    EXPECT_EQ(rows[0], QDate(2004, 12, 31));
    EXPECT_EQ(rows[2], QDate(2005, 2, 28));
    EXPECT_EQ(rows[3], QDate(2005, 3, 31));
    EXPECT_EQ(rows[6], QDate(2005, 6, 30));
}

// d and dd give the day, and ddd and dddd the weekday name. m and mm give the month number, and
// mmm and mmmm its name. yy and yyyy give the year, hh the hour, nn the minutes and ss the
// seconds. Quoted text is copied, and upper-case tokens work too.
TEST(Patterns, FormatTheTokens) {
    const QDateTime when(QDate(2005, 1, 30), QTime(14, 5, 9));
    const std::pair<const char*, const char*> cases[] = {
        {"d mmm yyyy", "30 Jan 2005"},   {"mmmm yyyy", "January 2005"},
        {"dd/mm/yy", "30/01/05"},        {"dddd, d. m.", "Sunday, 30. 1."},
        {"ddd \"the\" d", "Sun the 30"}, {"yyyy-mm-dd hh:nn:ss", "2005-01-30 14:05:09"},
        {"D MMM YYYY", "30 Jan 2005"},
    };
    for (const auto& [pattern, text] : cases)
        EXPECT_EQ(fncFormatDate(when, QString::fromLatin1(pattern), kEnglish), QLatin1String(text))
            << pattern;
}

// Input is trimmed and month names are case-insensitive. ISO dates and day-first forms with
// slashes or dots are read, and two-digit year 05 gives 2005. A time of hours and minutes, with
// optional seconds, may follow.
TEST(TypedDates, ReadTheUsualForms) {
    struct Case {
        const char* text;
        QDateTime expected;
    };
    const QDate day(2005, 1, 30);
    const Case cases[] = {
        {"30 Jan 2005", QDateTime(day, QTime(0, 0))},
        {"  30 january 2005 ", QDateTime(day, QTime(0, 0))},
        {"2005-01-30", QDateTime(day, QTime(0, 0))},
        {"30/01/2005", QDateTime(day, QTime(0, 0))},
        {"30.1.05", QDateTime(day, QTime(0, 0))},
        {"30 Jan 2005 14:30", QDateTime(day, QTime(14, 30))},
        {"30/1/2005 7:05:09", QDateTime(day, QTime(7, 5, 9))},
    };
    for (const Case& c : cases) {
        // The pattern is "d mmm yyyy", yet numeric forms such as 30/01/2005 are still read, day
        // first.
        const auto read = fncParseTypedDate(QString::fromLatin1(c.text), "d mmm yyyy", kEnglish);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(TypedDates, RefuseWhatIsNoDate) {
    // A failed read tests false. This covers blank text, words, impossible dates, out-of-range
    // fields, trailing junk after a time and incomplete dates.
    for (const char* text : {"", "   ", "hello", "31 Feb 2005", "99/99/9999", "30 Jan 2005 25:00x",
                             "2005-13-01", "1/2", "\xff\xfe"})
        EXPECT_FALSE(fncParseTypedDate(QString::fromLatin1(text), "d mmm yyyy", kEnglish)) << text;
}

TEST(TypedDates, ReadBackWhatThePatternWrote) {
    // 29 February 2004 catches any year or day check that would drop a leap day. mm/dd/yyyy shows
    // the pattern's field order is used when reading back.
    const QDate day(2004, 2, 29);
    for (const char* pattern : {"d mmm yyyy", "dddd, d mmmm yyyy", "mm/dd/yyyy", "yyyy.mm.dd"}) {
        const QString text = fncFormatDate(day, QString::fromLatin1(pattern), kEnglish);
        const auto read = fncParseTypedDate(text, QString::fromLatin1(pattern), kEnglish);
        ASSERT_TRUE(read.has_value()) << pattern << " " << text.toStdString();
        EXPECT_EQ(read->date(), day) << pattern;
    }
}

// Columns start at 120 twips and step by 360; rows start at 675 and step by 255. Each cell is 330
// by 225, so the last cell ends at 1950 + 225 = 2175, inside the inner frame.
TEST(Geometry, CalendarLayoutInTwips) {
    const auto& l = PickerGeometry::fncCalendarLayout();
    const int lefts[] = {120, 480, 840, 1200, 1560, 1920, 2280};
    const int tops[] = {675, 930, 1185, 1440, 1695, 1950};
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column) {
            const QRect cell = l.cells[static_cast<size_t>(row * 7 + column)];
            EXPECT_EQ(cell, QRect(lefts[column], tops[row], 330, 225)) << row << "," << column;
        }
    EXPECT_EQ(l.cells[41].bottom() + 1, 2175);
    EXPECT_LT(l.cells[41].bottom(), l.innerFrame.bottom());
    EXPECT_EQ(l.today, QRect(60, 2280, 600, 255));
    EXPECT_EQ(l.ok, QRect(2085, 2280, 600, 255));
    EXPECT_EQ(PickerGeometry::fncCalendarLayoutPixels().panel.size(), QSize(183, 173));
}

TEST(Geometry, DateBoxAndFloatingWindows) {
    // The button sits 2 pixels in from the right edge: 120 - 2 - 16 = 102.
    EXPECT_EQ(PickerGeometry::fncDropButtonRect(120, 20), QRect(102, 2, 16, 16));
    EXPECT_EQ(PickerGeometry::fncTextBoxRect(120, 20, 16), QRect(3, 2, 114, 16));
    // One pixel of overlap with the control's bottom edge; 32-bit coordinates far off the origin.
    EXPECT_EQ(PickerGeometry::fncDropDownOrigin(QRect(100, 200, 120, 20)), QPoint(100, 219));
    EXPECT_EQ(PickerGeometry::fncDropDownOrigin(QRect(70000, 40000, 120, 20)),
              QPoint(70000, 40019));
    // Rows of the month list: the middle of row k gives k, the border gives no row.
    const int rowHeight = PickerGeometry::fncMonthListRowHeight();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(PickerGeometry::fncMonthListRowAt(1000 + 1 + k * rowHeight + rowHeight / 2, 1000),
                  k);
    EXPECT_EQ(PickerGeometry::fncMonthListRowAt(1000 + 7 * rowHeight + 1 + rowHeight / 2, 1000), 7);
}

} // namespace
