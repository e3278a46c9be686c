// The picker's property rules, stored properties, keys, clicks and typed dates, offscreen.
#include "PickerFixture.h"

#include <QSignalSpy>

namespace {

// Midnight on Sunday 30 January 2005. It is the starting selection for most tests, so each test's
// first setDateSelected call has something to differ from.
const QDateTime kJan30(QDate(2005, 1, 30), QTime(0, 0));

using DateSelectedTest = PickerFixture;

// A test for two rules. DateChanged fires only when the day changes. It also fires before the new
// value is stored, so a handler that reads DateSelected still sees the old date.
TEST_F(DateSelectedTest, EventOnlyForAnotherDayAndBeforeTheValueIsStored) {
    // The baseline is set before the spy exists, so this first assignment is never counted.
    picker->setDateSelected(kJan30);
    QSignalSpy changed(picker, &ucDateTimePicker::DateChanged);
    QDateTime seenInHandler;
    // The lambda records what DateSelected returns while the signal is being emitted. The check at
    // the end compares that value with the old date.
    QObject::connect(picker, &ucDateTimePicker::DateChanged,
                     [&] { seenInHandler = picker->DateSelected(); });

    picker->setDateSelected(kJan30); // same value: nothing
    EXPECT_EQ(changed.count(), 0);

    // Another time of the same day: no event, the stored time stays, the calendar follows.
    picker->setDateSelected(QDateTime(QDate(2005, 1, 30), QTime(15, 45)));
    // 15:45 on the same day is a change of time only. It raises no event and leaves the stored
    // 00:00 in place, but the calendar highlight still moves to that day.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(picker->DateSelected(), kJan30);
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 1, 30));

    const QDateTime feb2(QDate(2005, 2, 2), QTime(8, 0));
    picker->setDateSelected(feb2);
    ASSERT_EQ(changed.count(), 1);
    // The signal's arguments come in order: the old date-time first, then the new one.
    EXPECT_EQ(changed[0][0].toDateTime(), kJan30);
    EXPECT_EQ(changed[0][1].toDateTime(), feb2);
    EXPECT_EQ(seenInHandler, kJan30);
    EXPECT_EQ(picker->DateSelected(), feb2);
    // The text box shows the new date in the default pattern "d mmm yyyy". The 08:00 time is not
    // shown.
    EXPECT_EQ(picker->textBox()->text(), "2 Feb 2005");
    // ViewMonth is a full QDate that carries the selected day, not the first of the month.
    EXPECT_EQ(picker->ViewMonth(), QDate(2005, 2, 2));
}

TEST_F(DateSelectedTest, ZeroDateSelectsToday) {
    picker->setDateSelected(kJan30);
    // 30 December 1899 counts as the zero date. Selecting it stores today at midnight instead.
    picker->setDateSelected(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(picker->DateSelected(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

using PropertyRulesTest = PickerFixture;

// A test that PropertyChanged is raised only when a setter changes something. It also checks that
// large first-day values are reduced.
TEST_F(PropertyRulesTest, SettersNotifyOnlyChangesAndReduceTheFirstDay) {
    QSignalSpy notified(picker, &ucDateTimePicker::PropertyChanged);
    // All three values equal those of a new control, so the spy stays empty.
    picker->setFirstDayOfWeek(1); // a new control already starts on Sunday
    picker->setShortDayNames(false);
    picker->setShowNonMonthDays(true);
    EXPECT_EQ(notified.count(), 0);

    // 8 reduces to 1, the value already stored. The keys below show this call is still notified,
    // so the comparison uses the value as passed.
    picker->setFirstDayOfWeek(8);
    EXPECT_EQ(picker->FirstDayOfWeek(), 1);
    // 14 reduces to 0, not 7, so it is notified as a real change.
    picker->setFirstDayOfWeek(14);
    EXPECT_EQ(picker->FirstDayOfWeek(), 0);
    picker->setShortDayNames(true);
    picker->setUseHandCursor(true);
    picker->setDescriptionFormat("dd/mm/yyyy");
    QStringList keys;
    for (const auto& call : notified)
        keys << call[0].toString();
    // The keys arrive in call order, one for each setter that changed a value.
    EXPECT_EQ(keys, QStringList({"FirstDayOfWeek", "FirstDayOfWeek", "ShortDayNames",
                                 "UseHandCursor", "DescriptionFormat"}));

    // An empty pattern falls back to "d mmm yyyy". The next two lines show the text box uses that
    // fallback.
    picker->setDescriptionFormat("");
    EXPECT_EQ(picker->DescriptionFormat(), "d mmm yyyy");
    picker->setDateSelected(kJan30);
    EXPECT_EQ(picker->textBox()->text(), "30 Jan 2005");
}

TEST_F(PropertyRulesTest, HeightStaysTwentyPixels) {
    // The control keeps a fixed height of 20 pixels, whatever height it is given. The width is
    // kept as given.
    picker->resize(200, 45);
    EXPECT_EQ(picker->height(), 20);
    EXPECT_EQ(picker->width(), 200);
}

// A test that disabling the picker closes an open calendar and greys the text frame. It also
// checks that the drop part ignores input until the picker is enabled again.
TEST_F(PropertyRulesTest, DisablingClosesTheCalendarAndGreysTheFrame) {
    showHost();
    picker->setDateSelected(kJan30);
    QTest::mouseClick(picker->dropPart(), Qt::LeftButton);
    ASSERT_TRUE(picker->isDropDownOpen());
    picker->setPickerEnabled(false);
    EXPECT_FALSE(picker->isDropDownOpen());
    // While disabled, the frame uses the button-face colour. Re-enabling it, at the end of the
    // test, brings back the theme colour.
    EXPECT_EQ(picker->textFrameColour(), PickerTheme::fncButtonFaceColour());
    EXPECT_FALSE(picker->textBox()->isEnabled());
    EXPECT_EQ(picker->dropState(), PickerTheme::Disabled);
    // The drop button and its keys do nothing now.
    QTest::mouseClick(picker->dropPart(), Qt::LeftButton);
    QTest::keyClick(picker->dropPart(), Qt::Key_Down);
    EXPECT_FALSE(picker->isDropDownOpen());
    picker->setPickerEnabled(true);
    EXPECT_EQ(picker->textFrameColour(), picker->themeColour());
}

// A test that WriteProperties stores only values that differ from its writing defaults. A control
// loaded from those values must read them back.
TEST_F(PropertyRulesTest, StoredPropertiesLeaveOutDefaultsAndReadBack) {
    PropertyBag bag;
    picker->WriteProperties(bag);
    QStringList keys;
    for (const auto& entry : bag.Entries())
        keys << entry.first;
    // A new control: Sunday first, the format, no hand cursor and neighbouring days differ from
    // the writing defaults; today, enabled and the container's font do not.
    EXPECT_EQ(keys, QStringList({"FirstDayOfWeek", "DescriptionFormat", "UseHandCursor",
                                 "ShowNonMonthDays"}));

    // A non-midnight time checks that the whole date-time survives the round trip, not only the
    // day.
    picker->setDateSelected(QDateTime(QDate(2005, 1, 30), QTime(9, 15)));
    picker->setFirstDayOfWeek(2);
    // Being disabled and having a larger font both differ from the writing defaults, so they are
    // forced into the bag.
    picker->setPickerEnabled(false);
    QFont font = picker->font();
    font.setPointSize(font.pointSize() + 3);
    picker->setFont(font);
    // The bag is cleared so that no entry from the first write is left over when the bag is read.
    bag.Clear();
    picker->WriteProperties(bag);

    // The new control sits on the same host, so it starts from the same container font as the
    // original.
    ucDateTimePicker loaded(host.get());
    QSignalSpy notified(&loaded, &ucDateTimePicker::PropertyChanged);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.DateSelected(), QDateTime(QDate(2005, 1, 30), QTime(9, 15)));
    EXPECT_EQ(loaded.FirstDayOfWeek(), 2);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(loaded.UseHandCursor());
    EXPECT_TRUE(loaded.ShowNonMonthDays());
    EXPECT_EQ(loaded.Font().pointSize(), font.pointSize());
    // Reading raises PropertyChanged at least once. The test does not pin down the exact number.
    EXPECT_GT(notified.count(), 0);
}

// Reading defaults differ from a new control's values. A missing key gives first day 0 (not 1), a
// hand cursor (not none) and hidden neighbouring days (not shown). This is why the writer stores
// those values even on a new control.
TEST_F(PropertyRulesTest, AbsentKeysTakeTheReadingDefaults) {
    ucDateTimePicker loaded(host.get());
    PropertyBag bag;
    bag.WriteProperty("DescriptionFormat", "d mmm yyyy", QString());
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.FirstDayOfWeek(), 0);
    EXPECT_TRUE(loaded.UseHandCursor());
    EXPECT_FALSE(loaded.ShowNonMonthDays());
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_EQ(loaded.DateSelected(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

using ThemeTest = PickerFixture;

// A test that the scheme set on the shared ExplorerBarStyles singleton decides the theme number,
// the colour and whether the control is themed. The picker follows each scheme change without any
// other call.
TEST_F(ThemeTest, SchemeDecidesColoursAndButtons) {
    struct Case {
        const char* scheme;
        int theme;
        QColor colour;
        bool themed;
    };
    const Case cases[] = {
        {"Blue", 1, QColor(158, 190, 245), true},
        {"HomeStead", 2, QColor(217, 217, 167), true},
        {"Metallic", 3, QColor(215, 215, 229), true},
        {"Royale", 0, PickerTheme::fncButtonFaceColour(), false}, // no such style drawn here
        {"", 0, PickerTheme::fncButtonFaceColour(), false},
    };
    for (const Case& c : cases) {
        // The scheme is global state, so each case changes what the picker reports right away.
        explorerbar::ExplorerBarStyles::instance().setCurrentScheme(c.scheme);
        EXPECT_EQ(picker->CurrentTheme(), c.theme) << c.scheme;
        EXPECT_EQ(picker->themeColour(), c.colour) << c.scheme;
        EXPECT_EQ(picker->isThemed(), c.themed) << c.scheme;
        // The OK button is visible in every case, themed or not.
        EXPECT_EQ(picker->okButton()->isVisibleTo(picker->dropDownPanel()), true) << c.scheme;
    }
    // A disabled control's grey text frame takes the theme colour again on a scheme change.
    picker->setPickerEnabled(false);
    explorerbar::ExplorerBarStyles::instance().setCurrentScheme("Blue");
    EXPECT_EQ(picker->textFrameColour(), QColor(158, 190, 245));
}

// A fixture that selects 31 January 2005 and opens the calendar from the keyboard. The 31st makes
// month steps run into February's shorter length.
class CalendarTest : public PickerFixture {
  protected:
    void SetUp() override {
        PickerFixture::SetUp();
        showHost();
        picker->setDateSelected(QDateTime(QDate(2005, 1, 31), QTime(0, 0)));
        picker->dropPart()->setFocus();
        // The key needs the focus on the drop part, which is why setFocus comes first.
        QTest::keyClick(picker->dropPart(), Qt::Key_Space); // any key opens it
        ASSERT_TRUE(picker->isDropDownOpen());
    }
};

// PageDown from 31 January clamps to 28 February. PageUp then gives 28 January, because the step
// starts from the clamped day. Right moves to the 29th and Down adds seven days, giving 5
// February.
TEST_F(CalendarTest, KeysMoveTheHighlightAndTheMonth) {
    QWidget* drop = picker->dropPart();
    QTest::keyClick(drop, Qt::Key_PageDown);
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 2, 28));
    EXPECT_EQ(picker->ViewMonth().month(), 2);
    QTest::keyClick(drop, Qt::Key_PageUp);
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 1, 28));
    QTest::keyClick(drop, Qt::Key_Right);
    QTest::keyClick(drop, Qt::Key_Down);
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 2, 5));
    QTest::keyClick(drop, Qt::Key_End); // does nothing
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 2, 5));
    QTest::keyClick(drop, Qt::Key_Home);
    // Home moves both the highlight and the shown month to today.
    EXPECT_EQ(picker->HighlightedDate(), QDate::currentDate());
    EXPECT_EQ(picker->ViewMonth(), QDate::currentDate());
    // Browsing only moves the highlight. The selection stays until it is confirmed.
    EXPECT_EQ(picker->DateSelected().date(), QDate(2005, 1, 31)); // nothing confirmed yet
}

// A test that Escape closes the calendar without an event and gives the focus back to the text
// box. Enter confirms the highlighted day, raises one DateChanged and updates the text.
TEST_F(CalendarTest, EnterConfirmsEscapeDoesNot) {
    QSignalSpy changed(picker, &ucDateTimePicker::DateChanged);
    QTest::keyClick(picker->dropPart(), Qt::Key_Left);
    QTest::keyClick(picker->dropPart(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isDropDownOpen());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(picker->textBox()->hasFocus());

    // Opening starts on the selected date again.
    QTest::keyClick(picker->textBox(), Qt::Key_Down);
    ASSERT_TRUE(picker->isDropDownOpen());
    // Reopening starts on the selected 31st, not on the 30th browsed before Escape. The focus
    // moves to the drop part.
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 1, 31));
    EXPECT_TRUE(picker->dropPart()->hasFocus());
    QTest::keyClick(picker->dropPart(), Qt::Key_Left);
    QTest::keyClick(picker->dropPart(), Qt::Key_Return);
    EXPECT_FALSE(picker->isDropDownOpen());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->DateSelected().date(), QDate(2005, 1, 30));
    EXPECT_EQ(picker->textBox()->text(), "30 Jan 2005");
}

// A test of mouse actions on the panel. It clicks a day, the arrows, the title, the Today button
// and the description area, then confirms a day with a double-click.
TEST_F(CalendarTest, ClicksOnDaysArrowsTitleAndButtons) {
    QWidget* panel = picker->dropDownPanel();
    // January 2005 from Sunday: cell 37 is 1 February, a neighbouring month's day.
    QTest::mouseClick(panel, Qt::LeftButton, {}, cellCentre(37));
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 2, 1));
    EXPECT_EQ(picker->ViewMonth().month(), 2);
    EXPECT_TRUE(picker->isDropDownOpen());
    EXPECT_TRUE(picker->dropPart()->hasFocus()); // clicks on the panel keep the focus

    const auto& l = PickerGeometry::fncCalendarLayoutPixels();
    // The arrow rectangle is given relative to the month header, so it is shifted into panel
    // coordinates.
    QTest::mouseClick(panel, Qt::LeftButton, {},
                      l.leftArrow.translated(l.monthHeader.topLeft()).center());
    EXPECT_EQ(picker->ViewMonth().month(), 1);
    // A click 5 pixels right of the title, inside the header row, moves the view forward one
    // month.
    QTest::mouseClick(panel, Qt::LeftButton, {},
                      l.monthHeader.topLeft() + QPoint(l.title.right() + 5, 8));
    EXPECT_EQ(picker->ViewMonth().month(), 2);
    // Today changes only the shown month. The highlight stays on 1 February.
    QTest::mouseClick(picker->todayButton(), Qt::LeftButton);
    EXPECT_EQ(picker->ViewMonth(), QDate::currentDate());
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 2, 1));
    // Clicking the description area brings the view back to the highlighted date.
    QTest::mouseClick(panel, Qt::LeftButton, {}, l.description.center());
    EXPECT_EQ(picker->ViewMonth(), QDate(2005, 2, 1));

    // A double-click confirms the day: February 2005 begins on a Tuesday, so cell 10 is the 9th.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, cellCentre(10));
    EXPECT_FALSE(picker->isDropDownOpen());
    EXPECT_EQ(picker->DateSelected().date(), QDate(2005, 2, 9));
}

// A test that the cell backgrounds mark today with the theme colour and the highlighted day with
// the selection colour. When both are the same day, the selection colour wins.
TEST_F(CalendarTest, MarksTodayAndTheHighlightedDay) {
    explorerbar::ExplorerBarStyles::instance().setCurrentScheme("Blue");
    const QDate today = QDate::currentDate();
    // Seven days forward from the first half of the month, or back from the second half, stays in
    // the same month. This keeps both dates in one grid: for example, the 20th pairs with the
    // 13th.
    const QDate other = today.day() < 15 ? today.addDays(7) : today.addDays(-7);
    // The calendar is closed before the selection changes, because reopening starts on the
    // selected date.
    QTest::keyClick(picker->dropPart(), Qt::Key_Escape);
    picker->setDateSelected(QDateTime(other, QTime(0, 0)));
    QTest::keyClick(picker->dropPart(), Qt::Key_Space);
    ASSERT_TRUE(picker->isDropDownOpen());
    const auto cellOf = [](const QDate& date) {
        // First day 1 (Sunday) matches the new control's setting, so the indices match the panel's
        // cells.
        const auto grid = PickerDates::fncFillDayGrid(date.month(), date.year(), 1, true);
        for (int i = 0; i < 42; ++i)
            if ((*grid)[static_cast<size_t>(i)].date == date)
                return i;
        return -1;
    };
    const auto background = [&](const QDate& date) {
        const QImage image = picker->dropDownPanel()->grab().toImage();
        const QRect cell =
            PickerGeometry::fncCalendarLayoutPixels().cells[static_cast<size_t>(cellOf(date))];
        // The pixel sampled 2 pixels inside the cell's corner shows the background rather than the
        // caption.
        return image.pixelColor(cell.topLeft() + QPoint(2, 2));
    };
    EXPECT_EQ(background(today), QColor(158, 190, 245));
    EXPECT_EQ(background(other), PickerTheme::fncSelectionColour());
    QTest::keyClick(picker->dropPart(), Qt::Key_Home); // today highlighted: the selection wins
    EXPECT_EQ(background(today), PickerTheme::fncSelectionColour());
    EXPECT_EQ(background(other), PickerTheme::fncWindowColour());
}

// A test that, with neighbouring days hidden, a blank cell does not react to a click. Cells 0 to 5
// are blank in January 2005 with weeks from Sunday. OK then confirms the highlight that did not
// move, and closes.
TEST_F(CalendarTest, BlankCellsAreNotClickable) {
    picker->setShowNonMonthDays(false);
    QTest::mouseClick(picker->dropDownPanel(), Qt::LeftButton, {}, cellCentre(0));
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 1, 31));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    EXPECT_EQ(picker->DateSelected().date(), QDate(2005, 1, 31));
    EXPECT_FALSE(picker->isDropDownOpen());
}

// A fixture that selects 30 January 2005 and puts the focus in the text box.
class TypedDateTest : public PickerFixture {
  protected:
    void SetUp() override {
        PickerFixture::SetUp();
        showHost();
        picker->setDateSelected(kJan30);
        picker->textBox()->setFocus();
    }
    void type(const QString& text) {
        // Selecting all first means the typed keys replace the text instead of being added to it.
        picker->textBox()->selectAll();
        QTest::keyClicks(picker->textBox(), text);
    }
};

// A test that typed text, including its time, is stored on Return. The box then redisplays the
// date in the pattern, without the time.
TEST_F(TypedDateTest, ValidTextSelectsItsDate) {
    QSignalSpy changed(picker, &ucDateTimePicker::DateChanged);
    type("14/02/2005 10:30");
    QTest::keyClick(picker->textBox(), Qt::Key_Return);
    EXPECT_EQ(picker->DateSelected(), QDateTime(QDate(2005, 2, 14), QTime(10, 30)));
    EXPECT_EQ(picker->textBox()->text(), "14 Feb 2005");
    EXPECT_EQ(changed.count(), 1);
}

// A test that a bad entry is refused with TypedDateRejected. The stored date stays and the text is
// put back. The three entries are: 31 February, which does not exist; words; and empty text.
TEST_F(TypedDateTest, InvalidTextKeepsTheDateAndSaysSo) {
    QSignalSpy rejected(picker, &ucDateTimePicker::TypedDateRejected);
    QSignalSpy changed(picker, &ucDateTimePicker::DateChanged);
    // Browse elsewhere first: the browsed date must not slip in for the bad text.
    QTest::keyClick(picker->textBox(), Qt::Key_Down);
    QTest::keyClick(picker->dropPart(), Qt::Key_PageDown);
    QTest::keyClick(picker->dropPart(), Qt::Key_Escape);
    for (const QString& bad : {QString("31 Feb 2005"), QString("next tuesday"), QString("")}) {
        type(bad);
        // Typing an empty string sends no keys. So the box is cleared and flagged as edited, which
        // gives Return an empty entry to check.
        if (bad.isEmpty())
            picker->textBox()->clear(), picker->textBox()->setModified(true);
        QTest::keyClick(picker->textBox(), Qt::Key_Return);
        EXPECT_EQ(picker->DateSelected(), kJan30) << bad.toStdString();
        EXPECT_EQ(picker->textBox()->text(), "30 Jan 2005") << bad.toStdString();
    }
    // There is one rejection per bad entry and no DateChanged at all.
    EXPECT_EQ(rejected.count(), 3);
    EXPECT_EQ(changed.count(), 0);

    // Leaving the text box validates the same way.
    type("garbage");
    // Moving the focus to another widget checks the text the same way as Return, giving the fourth
    // rejection.
    other->setFocus();
    EXPECT_EQ(rejected.count(), 4);
    EXPECT_EQ(picker->textBox()->text(), "30 Jan 2005");
}

// A test that, with the calendar open, the first Return only highlights the typed day and shows
// its month. The second Return confirms it and closes the calendar.
TEST_F(TypedDateTest, EnterWithTheCalendarOpenHighlightsThenConfirms) {
    QTest::keyClick(picker->textBox(), Qt::Key_Down);
    ASSERT_TRUE(picker->isDropDownOpen());
    // Down moved the focus to the drop part, so it is put back in the text box before typing.
    picker->textBox()->setFocus();
    type("3 Mar 2005");
    QTest::keyClick(picker->textBox(), Qt::Key_Return);
    EXPECT_TRUE(picker->isDropDownOpen());
    EXPECT_EQ(picker->HighlightedDate(), QDate(2005, 3, 3));
    EXPECT_EQ(picker->ViewMonth().month(), 3);
    EXPECT_EQ(picker->DateSelected(), kJan30);
    QTest::keyClick(picker->textBox(), Qt::Key_Return);
    EXPECT_FALSE(picker->isDropDownOpen());
    EXPECT_EQ(picker->DateSelected().date(), QDate(2005, 3, 3));
}

TEST_F(TypedDateTest, UntouchedTextIsNotReadBack) {
    // A format that cannot be read back to the day: leaving the box must not move the date.
    picker->setDescriptionFormat("mmmm yyyy");
    EXPECT_EQ(picker->textBox()->text(), "January 2005");
    other->setFocus();
    EXPECT_EQ(picker->DateSelected(), kJan30);
}

TEST_F(TypedDateTest, TabbingPassesTheClosedDropPartBy) {
    // Tab skips the drop part while the calendar is closed, so the focus goes straight to the
    // other widget. Backtab comes straight back to the text box.
    QTest::keyClick(picker->textBox(), Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(picker->isDropDownOpen());
    QTest::keyClick(other, Qt::Key_Backtab);
    EXPECT_TRUE(picker->textBox()->hasFocus());
}

TEST_F(TypedDateTest, UpClosesTheCalendar) {
    QTest::keyClick(picker->textBox(), Qt::Key_Down);
    picker->textBox()->setFocus();
    ASSERT_TRUE(picker->isDropDownOpen());
    // Up in the text box closes an open calendar.
    QTest::keyClick(picker->textBox(), Qt::Key_Up);
    EXPECT_FALSE(picker->isDropDownOpen());
}

} // namespace
