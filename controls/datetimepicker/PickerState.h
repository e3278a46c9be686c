#pragma once
// The values and property rules of the date-time picker, apart from its widgets.
//
// Holds the selected date, the highlighted date and shown month the user browses, and the stored
// properties with their setters' rules: a setter that changes a stored property says so through
// PropertyChanged with the property's key (the window holding the control is then unsaved), and
// asks the widgets to redraw through the signals below. DateChanged is raised before the new date
// is stored, so a handler that reads DateSelected still sees the old one.
#include "PropertyBag.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class PickerState : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kDefaultFormat = "d mmm yyyy";

    explicit PickerState(QObject* parent = nullptr);

    // The selected date, with the time of day it was stored with. Setting it to the same value
    // changes nothing; the zero date selects today; another time of the same day keeps the stored
    // time and raises no event, yet resets the highlighted date and shown month to the new value.
    QDateTime DateSelected() const { return m_selected; }
    void setDateSelected(const QDateTime& value);

    // 1 = Sunday .. 7 = Saturday, 0 = the locale's first day; other values are reduced by 7.
    int FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void setFirstDayOfWeek(int value);
    bool ShortDayNames() const { return m_shortDayNames; }
    void setShortDayNames(bool value);
    // Never empty: an empty format reads back as "d mmm yyyy".
    QString DescriptionFormat() const;
    void setDescriptionFormat(const QString& value);
    bool UseHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool value);
    bool ShowNonMonthDays() const { return m_showNonMonthDays; }
    void setShowNonMonthDays(bool value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);

    // The marked day; setting another one also turns the calendar to its month.
    QDate HighlightedDate() const { return m_highlighted; }
    void setHighlightedDate(const QDate& value);
    // Any date of the shown month; today until one is set.
    QDate ViewMonth() const;
    void setViewMonth(const QDate& value);

    // The selected date in the description format.
    QString fncFormatSelectedDate() const;
    QString fncFormatHighlightedDate() const;

    // A newly placed control: format "d mmm yyyy" and neighbouring days shown, set directly;
    // then the first day Sunday, today selected and enabled, through their properties.
    void InitProperties();
    // The stored properties in their order, without the font (the widget adds it last).
    void WriteProperties(PropertyBag& bag) const;
    void ReadProperties(const PropertyBag& bag);

  Q_SIGNALS:
    void DateChanged(const QDateTime& OldDate, const QDateTime& NewDate);
    void PropertyChanged(const QString& key);
    // The grid, title, description or marks show something else now.
    void CalendarChanged();
    // The first day of the week moved: the calendar is set up again.
    void CalendarSetupNeeded();
    // The date box must show the formatted selected date again.
    void TextNeedsUpdate();
    void EnabledChanged(bool enabled);

  private:
    QDateTime m_selected;
    mutable QDate m_viewMonth;
    QDate m_highlighted;
    int m_firstDayOfWeek = 0;
    bool m_shortDayNames = false;
    mutable QString m_format;
    bool m_useHandCursor = false;
    bool m_showNonMonthDays = false;
    bool m_enabled = false;
};
