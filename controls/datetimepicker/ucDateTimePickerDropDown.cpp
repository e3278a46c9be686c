// The calendar panel under the user's hands: opening below the control, closing, the calendar
// keys, the OK and Today buttons, the day cells, the month header and the month list.
#include "PickerGeometry.h"
#include "PickerParts.h"
#include "PickerTheme.h"
#include "ucDateTimePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void ucDateTimePicker::subOpenDropDown() {
    // Opening always starts on the selected date, whatever was browsed before.
    const QDate selected = m_state.DateSelected().date();
    m_state.setHighlightedDate(selected);
    m_state.setViewMonth(selected);
    subSetupCalendar();
    subRefreshCalendar();
    subShowDropDown();
}

void ucDateTimePicker::subShowDropDown() {
    bDropDownOpen = true;
    subWatchHost(true);
    subPositionDropDown();
    subRefreshCalendar();
    picDrop->setFocus(Qt::OtherFocusReason);
}

void ucDateTimePicker::subPositionDropDown() {
    if (!bDropDownOpen)
        return;
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    picCanvas->move(PickerGeometry::fncDropDownOrigin(onScreen));
    picCanvas->show();
    picCanvas->raise();
}

void ucDateTimePicker::subCloseDropDown() {
    subHideMonthList();
    if (bDropDownOpen)
        subHideDropDown();
}

void ucDateTimePicker::subHideDropDown() {
    picCanvas->hide();
    bDropDownOpen = false;
    subWatchHost(false);
}

void ucDateTimePicker::subWatchHost(bool watch) {
    if (m_host) {
        m_host->removeEventFilter(this);
        m_host = nullptr;
    }
    qApp->removeEventFilter(this);
    if (!watch)
        return;
    m_host = window();
    if (m_host != this)
        m_host->installEventFilter(this);
    else
        m_host = nullptr;
    qApp->installEventFilter(this);
}

bool ucDateTimePicker::fncHasFocus(const QWidget* focus) const {
    if (!focus)
        return false;
    return focus == picToday || focus == btnToday || focus == picOK || focus == btnOK ||
           focus == picDrop || focus == btnDrop || focus == Text1 || focus == picListBox;
}

void ucDateTimePicker::subCheckFocusLost(QWidget* now) {
    if (!fncHasFocus(now))
        subCloseDropDown();
}

void ucDateTimePicker::picDrop_KeyDown(int key) {
    if (!m_state.Enabled())
        return;
    if (!bDropDownOpen) {
        subOpenDropDown();
        return;
    }
    switch (key) {
    case PickerDates::KeyEnter:
    case PickerDates::KeySpace:
        picOK_Click();
        return;
    case PickerDates::KeyEscape:
        subCloseDropDown();
        Text1->setFocus(Qt::OtherFocusReason);
        return;
    case PickerDates::KeyHome:
        m_state.setHighlightedDate(QDate::currentDate());
        picToday_Click();
        return;
    default:
        if (const auto moved = PickerDates::fncKeyStep(key, m_state.HighlightedDate()))
            m_state.setHighlightedDate(*moved);
        return;
    }
}

// Confirming: the highlighted date becomes the selected date and the calendar closes.
void ucDateTimePicker::picOK_Click() {
    m_state.setDateSelected(QDateTime(m_state.HighlightedDate(), QTime(0, 0)));
    subCloseDropDown();
    Text1->setFocus(Qt::OtherFocusReason);
}

void ucDateTimePicker::picToday_Click() {
    m_state.setViewMonth(QDate::currentDate());
}

void ucDateTimePicker::Button_KeyDown(ThemedButton* button, QPushButton* classic, int key,
                                      bool isOk) {
    if (!m_state.Enabled() || !bDropDownOpen || key < PickerDates::KeyEnter ||
        key > PickerDates::KeyDown)
        return;
    QWidget* part = button ? static_cast<QWidget*>(button) : classic;
    switch (key) {
    case PickerDates::KeyEnter:
    case PickerDates::KeySpace:
        if (isOk)
            picOK_Click();
        else
            picToday_Click();
        return;
    case PickerDates::KeyEscape:
        subCloseDropDown();
        return;
    case PickerDates::KeyLeft:
    case PickerDates::KeyUp:
        part->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
        return;
    case PickerDates::KeyRight:
    case PickerDates::KeyDown:
        part->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        return;
    default:
        return;
    }
}

void ucDateTimePicker::lblDay_Click(int index) {
    const PickerDates::DayCell cell = fncCurrentGrid()[static_cast<size_t>(index)];
    if (cell.date.isValid())
        m_state.setHighlightedDate(cell.date);
    subRefreshCalendar();
}

void ucDateTimePicker::lblDay_DblClick(int) {
    picOK_Click();
}

void ucDateTimePicker::imgLeft_MouseDown() {
    m_state.setViewMonth(PickerDates::fncAddMonths(m_state.ViewMonth(), -1));
}

void ucDateTimePicker::imgRight_MouseDown() {
    m_state.setViewMonth(PickerDates::fncAddMonths(m_state.ViewMonth(), 1));
}

void ucDateTimePicker::picMonthHeaderBackground_MouseDown(int x) {
    const QRect& title = PickerGeometry::fncCalendarLayoutPixels().title;
    if (x < title.left())
        imgLeft_MouseDown();
    else if (x > title.left() + title.width())
        imgRight_MouseDown();
}

void ucDateTimePicker::lblDateDescription_Click() {
    m_state.setViewMonth(m_state.HighlightedDate());
}

// Month list.

void ucDateTimePicker::subPrepareMonthList() {
    picListBox->setFixedSize(PickerGeometry::fncMonthListSize());
    picListBox->hide();
    subFillMonthList(m_state.ViewMonth());
}

void ucDateTimePicker::subFillMonthList(const QDate& date) {
    m_monthRows = PickerDates::fncMonthListDates(date);
    picListBox->update();
}

void ucDateTimePicker::subPositionMonthList() {
    const QRect& header = PickerGeometry::fncCalendarLayoutPixels().monthHeader;
    const QRect headerOnScreen(picCanvas->mapToGlobal(header.topLeft()), header.size());
    picListBox->move(PickerGeometry::fncMonthListOrigin(headerOnScreen));
    picListBox->show();
    picListBox->raise();
    bMonthListOpen = true;
}

void ucDateTimePicker::subHideMonthList() {
    if (!bMonthListOpen)
        return;
    TimerMonthTicker->stop();
    picListBox->hide();
    bMonthListOpen = false;
    if (bDropDownOpen)
        picDrop->setFocus(Qt::OtherFocusReason);
}

void ucDateTimePicker::subScrollMonthList() {
    subFillMonthList(m_monthRows[m_tickerEarlier ? 2 : 4]);
}

// Each drop of the list starts without a hot row, so pressing and releasing on the title without
// pointing at a month leaves the shown month as it is.
void ucDateTimePicker::lblDateTitle_MouseDown() {
    m_monthListHotRow = -1;
    subFillMonthList(m_state.ViewMonth());
    subPositionMonthList();
}

void ucDateTimePicker::lblDateTitle_MouseMove(const QPoint& p) {
    if (!bMonthListOpen)
        return;
    const QRect r = picListBox->frameGeometry();
    if (r.contains(p)) {
        TimerMonthTicker->stop();
        const int row = PickerGeometry::fncMonthListRowAt(p.y(), r.top());
        if (row >= 0 && row < PickerGeometry::kMonthListRows && row != m_monthListHotRow) {
            m_monthListHotRow = row;
            picListBox->update();
        }
    } else if (p.x() < r.left() || p.x() > r.right()) {
        TimerMonthTicker->stop();
    } else {
        m_tickerEarlier = p.y() < r.top();
        if (!TimerMonthTicker->isActive())
            TimerMonthTicker->start();
    }
}

void ucDateTimePicker::lblDateTitle_MouseUp() {
    if (m_monthListHotRow >= 0)
        m_state.setViewMonth(m_monthRows[static_cast<size_t>(m_monthListHotRow)]);
    subHideMonthList();
}
