#include "PickerState.h"

#include "PickerDates.h"

namespace {
QDateTime todayAtMidnight() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
} // namespace

PickerState::PickerState(QObject* parent) : QObject(parent) {}

void PickerState::setDateSelected(const QDateTime& value) {
    if (value == m_selected && value.isValid() == m_selected.isValid())
        return;
    const QDateTime v = PickerDates::fncIsZeroDate(value) ? todayAtMidnight() : value;
    if (v.date() != m_selected.date()) {
        Q_EMIT DateChanged(m_selected, v);
        m_selected = v;
    }
    setHighlightedDate(v.date());
    setViewMonth(v.date());
    Q_EMIT CalendarChanged();
    Q_EMIT TextNeedsUpdate();
    Q_EMIT PropertyChanged(QStringLiteral("DateSelected"));
}

void PickerState::setFirstDayOfWeek(int value) {
    if (value == m_firstDayOfWeek)
        return;
    m_firstDayOfWeek = PickerDates::fncReduceFirstDayOfWeek(value);
    Q_EMIT PropertyChanged(QStringLiteral("FirstDayOfWeek"));
    Q_EMIT CalendarSetupNeeded();
    Q_EMIT CalendarChanged();
}

void PickerState::setShortDayNames(bool value) {
    if (value == m_shortDayNames)
        return;
    m_shortDayNames = value;
    Q_EMIT PropertyChanged(QStringLiteral("ShortDayNames"));
    Q_EMIT CalendarChanged();
}

QString PickerState::DescriptionFormat() const {
    if (m_format.isEmpty())
        m_format = QString::fromLatin1(kDefaultFormat);
    return m_format;
}

void PickerState::setDescriptionFormat(const QString& value) {
    if (value == m_format)
        return;
    m_format = value;
    Q_EMIT PropertyChanged(QStringLiteral("DescriptionFormat"));
    Q_EMIT CalendarChanged();
    Q_EMIT TextNeedsUpdate();
}

void PickerState::setUseHandCursor(bool value) {
    if (value == m_useHandCursor)
        return;
    m_useHandCursor = value;
    Q_EMIT PropertyChanged(QStringLiteral("UseHandCursor"));
}

void PickerState::setShowNonMonthDays(bool value) {
    if (value == m_showNonMonthDays)
        return;
    m_showNonMonthDays = value;
    Q_EMIT PropertyChanged(QStringLiteral("ShowNonMonthDays"));
    Q_EMIT CalendarChanged();
}

void PickerState::setEnabled(bool value) {
    if (value != m_enabled) {
        m_enabled = value;
        Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
    }
    Q_EMIT EnabledChanged(m_enabled);
}

void PickerState::setHighlightedDate(const QDate& value) {
    if (value == m_highlighted)
        return;
    m_highlighted = value;
    setViewMonth(value);
    Q_EMIT CalendarChanged();
}

QDate PickerState::ViewMonth() const {
    if (!m_viewMonth.isValid())
        m_viewMonth = QDate::currentDate();
    return m_viewMonth;
}

void PickerState::setViewMonth(const QDate& value) {
    if (value == m_viewMonth)
        return;
    m_viewMonth = value;
    Q_EMIT CalendarChanged();
}

QString PickerState::fncFormatSelectedDate() const {
    return PickerDates::fncFormatDate(m_selected, DescriptionFormat());
}

QString PickerState::fncFormatHighlightedDate() const {
    return PickerDates::fncFormatDate(m_highlighted, DescriptionFormat());
}

void PickerState::InitProperties() {
    m_format = QString::fromLatin1(kDefaultFormat);
    m_showNonMonthDays = true;
    setFirstDayOfWeek(1);
    setDateSelected(todayAtMidnight());
    setEnabled(true);
}

void PickerState::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("FirstDayOfWeek"), FirstDayOfWeek(), 0);
    bag.WriteProperty(QStringLiteral("ShortDayNames"), ShortDayNames(), false);
    bag.WriteProperty(QStringLiteral("DescriptionFormat"), DescriptionFormat(), QString());
    bag.WriteProperty(QStringLiteral("UseHandCursor"), UseHandCursor(), true);
    bag.WriteProperty(QStringLiteral("DateSelected"), DateSelected(), todayAtMidnight());
    bag.WriteProperty(QStringLiteral("ShowNonMonthDays"), ShowNonMonthDays(), false);
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
}

void PickerState::ReadProperties(const PropertyBag& bag) {
    setFirstDayOfWeek(bag.ReadProperty(QStringLiteral("FirstDayOfWeek"), 0).toInt());
    setShortDayNames(bag.ReadProperty(QStringLiteral("ShortDayNames"), false).toBool());
    setDescriptionFormat(
        bag.ReadProperty(QStringLiteral("DescriptionFormat"), QString()).toString());
    setUseHandCursor(bag.ReadProperty(QStringLiteral("UseHandCursor"), true).toBool());
    setDateSelected(
        bag.ReadProperty(QStringLiteral("DateSelected"), todayAtMidnight()).toDateTime());
    setShowNonMonthDays(bag.ReadProperty(QStringLiteral("ShowNonMonthDays"), false).toBool());
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
}
