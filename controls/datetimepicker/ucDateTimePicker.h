#pragma once
// ucDateTimePicker: the program's own date entry control.
//
// One line: a borderless text box holding the selected date inside a thin frame, with a square
// drop button at its right end. The drop button (or Down in the text box, or any key on the drop
// button) opens the calendar panel as a floating tool window just below the control: a month
// header with arrows and title, day names, a grid of 42 days, the highlighted date's description
// and the Today and OK buttons. Pressing on the title drops a list of seven months that scrolls
// while the pointer is dragged above or below it. The panel closes on confirming, Esc, the drop
// button, Up in the text box, the keyboard focus leaving the control's parts, a click anywhere
// outside the panel, resizing or hiding the host, and disabling the control.
//
// The keyboard focus given to the control goes to its text box. The panel never takes it: the drop
// part keeps it while the panel is open and receives the calendar keys. A typed text that does not
// read as a date leaves the selected date as it was; the control says so (TypedDateRejected and a
// tooltip at the text box).
#include "PickerDates.h"
#include "PickerState.h"
#include "PropertyBag.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;
class QTimer;
class DropPart;
class ThemedButton;
class CalendarCanvas;
class MonthListWindow;

class ucDateTimePicker : public QWidget {
    Q_OBJECT
  public:
    explicit ucDateTimePicker(QWidget* parent = nullptr);
    ~ucDateTimePicker() override;

    // Public properties (see PickerState for their rules).
    QDateTime DateSelected() const { return m_state.DateSelected(); }
    void setDateSelected(const QDateTime& value) { m_state.setDateSelected(value); }
    int FirstDayOfWeek() const { return m_state.FirstDayOfWeek(); }
    void setFirstDayOfWeek(int value) { m_state.setFirstDayOfWeek(value); }
    bool ShortDayNames() const { return m_state.ShortDayNames(); }
    void setShortDayNames(bool value) { m_state.setShortDayNames(value); }
    QString DescriptionFormat() const { return m_state.DescriptionFormat(); }
    void setDescriptionFormat(const QString& value) { m_state.setDescriptionFormat(value); }
    bool UseHandCursor() const { return m_state.UseHandCursor(); }
    void setUseHandCursor(bool value) { m_state.setUseHandCursor(value); }
    bool ShowNonMonthDays() const { return m_state.ShowNonMonthDays(); }
    void setShowNonMonthDays(bool value) { m_state.setShowNonMonthDays(value); }
    // The control's own enabled state; QWidget's stays on so the frame keeps drawing.
    bool Enabled() const { return m_state.Enabled(); }
    void setPickerEnabled(bool value) { m_state.setEnabled(value); }
    // The font of every text part (QWidget::setFont; a change is notified as "Font").
    QFont Font() const { return font(); }
    // 0 no or another visual style, 1 blue, 2 olive, 3 silver.
    int CurrentTheme() const;

    // The stored properties in their order, the font last.
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

    // What is open and what the user browses, for the host and the tests.
    bool isDropDownOpen() const { return bDropDownOpen; }
    bool isMonthListOpen() const { return bMonthListOpen; }
    QDate HighlightedDate() const { return m_state.HighlightedDate(); }
    QDate ViewMonth() const { return m_state.ViewMonth(); }
    bool isThemed() const { return bThemed; }
    QColor themeColour() const { return m_themeColour; }
    QColor textFrameColour() const { return m_textFrameColour; }
    int dropState() const { return lStateDrop; }
    QWidget* dropDownPanel() const;
    QWidget* monthListWindow() const;
    QLineEdit* textBox() const { return Text1; }
    QWidget* dropPart() const;
    QWidget* okButton() const; // the one shown: themed or classic
    QWidget* todayButton() const;
    // The month list's rows and its hot row (-1 before any).
    QDate monthListDate(int row) const { return m_monthRows[static_cast<size_t>(row)]; }
    int monthListHotRow() const { return m_monthListHotRow; }
    bool isMonthTickerRunning() const;

  Q_SIGNALS:
    void DateChanged(const QDateTime& OldDate, const QDateTime& NewDate);
    void PropertyChanged(const QString& key);
    // A typed text did not read as a date; the selected date stayed.
    void TypedDateRejected(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class DropPart;
    friend class ThemedButton;
    friend class CalendarCanvas;
    friend class MonthListWindow;

    // Date box and style.
    void subArrangeControls();
    void subUpdateButtonStyle();
    void subApplyThemeColors();
    void subThemeChanged();
    void subSetupCalendar();
    void subRefreshCalendar();
    void subUpdateText();
    void subEnabledChanged(bool enabled);
    void subSetHandCursor(QWidget* part, bool hand);

    // Opening and closing.
    void subOpenDropDown();
    void subShowDropDown();
    void subPositionDropDown();
    void subCloseDropDown();
    void subHideDropDown();
    bool fncHasFocus(const QWidget* focus) const;
    void subCheckFocusLost(QWidget* now);
    void subWatchHost(bool watch);

    // Handlers of the parts.
    void picDrop_Click();
    void picDrop_KeyDown(int key);
    void picDrop_MouseMove(Qt::MouseButtons buttons);
    void picDrop_MouseLeave();
    void picOK_Click();
    void picToday_Click();
    void Button_KeyDown(ThemedButton* button, QPushButton* classic, int key, bool isOk);
    void lblDay_Click(int index);
    void lblDay_DblClick(int index);
    void imgLeft_MouseDown();
    void imgRight_MouseDown();
    void picMonthHeaderBackground_MouseDown(int x);
    void lblDateDescription_Click();
    bool Text1_KeyDown(int key);
    void subApplyTypedDate();

    // Month list.
    void subPrepareMonthList();
    void subFillMonthList(const QDate& date);
    void subPositionMonthList();
    void subHideMonthList();
    void subScrollMonthList();
    void lblDateTitle_MouseDown();
    void lblDateTitle_MouseMove(const QPoint& globalPos);
    void lblDateTitle_MouseUp();

    PickerDates::DayGrid fncCurrentGrid() const;

    PickerState m_state;
    QLineEdit* Text1 = nullptr;
    DropPart* picDrop = nullptr;
    QPushButton* btnDrop = nullptr;
    CalendarCanvas* picCanvas = nullptr;
    ThemedButton* picOK = nullptr;
    ThemedButton* picToday = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnToday = nullptr;
    MonthListWindow* picListBox = nullptr;
    QTimer* TimerMonthTicker = nullptr;
    QPointer<QWidget> m_host;

    bool bDropDownOpen = false;
    bool bMonthListOpen = false;
    bool bThemed = false;
    int lStateDrop = 1;
    QColor m_themeColour;
    QColor m_textFrameColour;
    std::array<QDate, 7> m_monthRows;
    int m_monthListHotRow = -1;
    bool m_tickerEarlier = false;
    bool m_closing = false;
    QMetaObject::Connection m_focusWatch; // the application's focus changes
};
