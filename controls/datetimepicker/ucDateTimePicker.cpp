// The date box: construction, properties, style, the text box and the drop part.
#include "ucDateTimePicker.h"

#include "ExplorerBarTheme.h"
#include "PickerGeometry.h"
#include "PickerParts.h"
#include "PickerTheme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {

QIcon downArrowIcon() {
    QPixmap pixmap(9, 6);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PickerTheme::fncDrawDownArrow(painter, pixmap.rect(), QColor(0, 0, 0));
    return QIcon(pixmap);
}

QFont containerFont(const QWidget* control) {
    return control->parentWidget() ? control->parentWidget()->font() : QApplication::font();
}

} // namespace

ucDateTimePicker::ucDateTimePicker(QWidget* parent) : QWidget(parent) {
    setFixedHeight(PickerGeometry::kControlHeightPixels);
    resize(120, PickerGeometry::kControlHeightPixels);

    Text1 = new QLineEdit(this);
    Text1->setFrame(false);
    Text1->installEventFilter(this);
    // A host that gives the control the keyboard puts it in the date box, where a date is typed.
    setFocusProxy(Text1);

    picDrop = new DropPart(this, this);
    btnDrop = new QPushButton(picDrop);
    btnDrop->setIcon(downArrowIcon());
    btnDrop->setFocusPolicy(Qt::NoFocus);
    connect(btnDrop, &QPushButton::clicked, this, [this] { picDrop_Click(); });

    picCanvas = new CalendarCanvas(this);
    picOK = new ThemedButton(QStringLiteral("OK"), this, picCanvas);
    picToday = new ThemedButton(QStringLiteral("Today"), this, picCanvas);
    btnOK = new QPushButton(QStringLiteral("OK"), picCanvas);
    btnToday = new QPushButton(QStringLiteral("Today"), picCanvas);
    for (QPushButton* button : {btnOK, btnToday}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
    }
    const QString confirmTip = tr("Confirm your selection");
    const QString todayTip = tr("Show today");
    picOK->setToolTip(confirmTip);
    btnOK->setToolTip(confirmTip);
    picToday->setToolTip(todayTip);
    btnToday->setToolTip(todayTip);
    connect(picOK, &ThemedButton::clicked, this, [this] { picOK_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { picOK_Click(); });
    connect(picToday, &ThemedButton::clicked, this, [this] { picToday_Click(); });
    connect(btnToday, &QPushButton::clicked, this, [this] { picToday_Click(); });

    picListBox = new MonthListWindow(this);
    TimerMonthTicker = new QTimer(this);
    TimerMonthTicker->setInterval(400);
    connect(TimerMonthTicker, &QTimer::timeout, this, [this] { subScrollMonthList(); });

    connect(&m_state, &PickerState::DateChanged, this, &ucDateTimePicker::DateChanged);
    connect(&m_state, &PickerState::PropertyChanged, this, &ucDateTimePicker::PropertyChanged);
    connect(&m_state, &PickerState::CalendarChanged, this, [this] { subRefreshCalendar(); });
    connect(&m_state, &PickerState::CalendarSetupNeeded, this, [this] { subSetupCalendar(); });
    connect(&m_state, &PickerState::TextNeedsUpdate, this, [this] { subUpdateText(); });
    connect(&m_state, &PickerState::EnabledChanged, this,
            [this](bool enabled) { subEnabledChanged(enabled); });
    connect(&explorerbar::ExplorerBarStyles::instance(),
            &explorerbar::ExplorerBarStyles::schemeChanged, this, [this] { subThemeChanged(); });
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (bDropDownOpen && fncHasFocus(old))
                subCheckFocusLost(now);
        });

    // A newly placed control.
    Text1->setText(objectName());
    subUpdateButtonStyle();
    subApplyThemeColors();
    m_state.InitProperties();
    subSetupCalendar();
    subPrepareMonthList();
    subArrangeControls();
}

ucDateTimePicker::~ucDateTimePicker() {
    // Its own text box gives the focus up while it is taken down, when it is a picker no more.
    disconnect(m_focusWatch);
    subCloseDropDown();
    subWatchHost(false);
}

int ucDateTimePicker::CurrentTheme() const {
    if (!PickerTheme::fncStyleAvailable())
        return 0;
    return PickerTheme::fncCurrentTheme(PickerTheme::fncCurrentScheme());
}

QWidget* ucDateTimePicker::dropDownPanel() const {
    return picCanvas;
}
QWidget* ucDateTimePicker::monthListWindow() const {
    return picListBox;
}
QWidget* ucDateTimePicker::dropPart() const {
    return picDrop;
}
QWidget* ucDateTimePicker::okButton() const {
    return bThemed ? static_cast<QWidget*>(picOK) : btnOK;
}
QWidget* ucDateTimePicker::todayButton() const {
    return bThemed ? static_cast<QWidget*>(picToday) : btnToday;
}
bool ucDateTimePicker::isMonthTickerRunning() const {
    return TimerMonthTicker->isActive();
}

PickerDates::DayGrid ucDateTimePicker::fncCurrentGrid() const {
    const QDate month = m_state.ViewMonth();
    return PickerDates::fncFillDayGrid(month.month(), month.year(), m_state.FirstDayOfWeek(),
                                       m_state.ShowNonMonthDays())
        .value_or(PickerDates::DayGrid{});
}

void ucDateTimePicker::WriteProperties(PropertyBag& bag) const {
    m_state.WriteProperties(bag);
    bag.WriteProperty(QStringLiteral("Font"), font(), containerFont(this));
}

void ucDateTimePicker::ReadProperties(const PropertyBag& bag) {
    subUpdateButtonStyle();
    subApplyThemeColors();
    m_state.ReadProperties(bag);
    setFont(bag.ReadProperty(QStringLiteral("Font"), containerFont(this)).value<QFont>());
    subSetupCalendar();
    subPrepareMonthList();
    subArrangeControls();
}

// The drop part is a square of the frame's height less 4 pixels at the right end; the classic
// push button fills it when no visual style is active.
void ucDateTimePicker::subArrangeControls() {
    const QRect drop = PickerGeometry::fncDropButtonRect(width(), height());
    if (picDrop->geometry() != drop)
        picDrop->setGeometry(drop);
    const int textHeight = std::min(Text1->fontMetrics().height() + 2, height() - 2);
    Text1->setGeometry(PickerGeometry::fncTextBoxRect(width(), height(), textHeight));
    picDrop->raise();
    if (bThemed) {
        btnDrop->hide();
        picDrop->update();
    } else {
        btnDrop->setGeometry(0, 0, drop.width(), drop.height());
        btnDrop->show();
    }
}

void ucDateTimePicker::subUpdateButtonStyle() {
    bThemed = PickerTheme::fncStyleAvailable();
    btnOK->setVisible(!bThemed);
    btnToday->setVisible(!bThemed);
    picOK->setVisible(bThemed);
    picToday->setVisible(bThemed);
    if (bThemed) {
        picOK->setState(PickerTheme::Normal);
        picToday->setState(PickerTheme::Normal);
    }
}

void ucDateTimePicker::subApplyThemeColors() {
    m_themeColour = PickerTheme::fncThemeColour(CurrentTheme());
    m_textFrameColour = m_themeColour;
    update();
    picCanvas->update();
}

void ucDateTimePicker::subThemeChanged() {
    subApplyThemeColors();
    subUpdateButtonStyle();
    subArrangeControls();
    subRefreshCalendar();
}

void ucDateTimePicker::subSetupCalendar() {
    const PickerGeometry::CalendarLayout& layout = PickerGeometry::fncCalendarLayoutPixels();
    picCanvas->setFixedSize(layout.panel.size());
    picToday->setGeometry(layout.today);
    btnToday->setGeometry(layout.today);
    picOK->setGeometry(layout.ok);
    btnOK->setGeometry(layout.ok);
    subRefreshCalendar();
}

void ucDateTimePicker::subRefreshCalendar() {
    picCanvas->update();
    picOK->update();
    picToday->update();
}

void ucDateTimePicker::subUpdateText() {
    Text1->setText(m_state.fncFormatSelectedDate());
}

void ucDateTimePicker::subEnabledChanged(bool enabled) {
    lStateDrop = enabled ? PickerTheme::Normal : PickerTheme::Disabled;
    if (enabled) {
        m_textFrameColour = m_themeColour;
    } else {
        subCloseDropDown();
        m_textFrameColour = PickerTheme::fncButtonFaceColour();
    }
    Text1->setEnabled(enabled);
    update();
    picDrop->update();
}

void ucDateTimePicker::subSetHandCursor(QWidget* part, bool hand) {
    if (hand && m_state.UseHandCursor())
        part->setCursor(Qt::PointingHandCursor);
    else
        part->unsetCursor();
}

void ucDateTimePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
    painter.setPen(m_textFrameColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ucDateTimePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    subArrangeControls();
}

void ucDateTimePicker::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    subCloseDropDown();
}

void ucDateTimePicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Q_EMIT PropertyChanged(QStringLiteral("Font"));
        subArrangeControls();
        subRefreshCalendar();
    }
}

void ucDateTimePicker::picDrop_Click() {
    if (!m_state.Enabled())
        return;
    if (bDropDownOpen) {
        subCloseDropDown();
        Text1->setFocus(Qt::OtherFocusReason);
    } else {
        subOpenDropDown();
    }
}

void ucDateTimePicker::picDrop_MouseMove(Qt::MouseButtons buttons) {
    if (!m_state.Enabled())
        return;
    const int state = buttons == Qt::LeftButton ? PickerTheme::Pressed : PickerTheme::Hot;
    if (state != lStateDrop) {
        lStateDrop = state;
        picDrop->update();
    }
}

void ucDateTimePicker::picDrop_MouseLeave() {
    if (!m_state.Enabled() || !bThemed)
        return;
    lStateDrop = PickerTheme::Normal;
    picDrop->update();
}

// Enter, Up and Down of the text box. True when the key is consumed.
bool ucDateTimePicker::Text1_KeyDown(int key) {
    if (!m_state.Enabled())
        return false;
    switch (key) {
    case PickerDates::KeyEnter: {
        const auto typed =
            PickerDates::fncParseTypedDate(Text1->text(), m_state.DescriptionFormat());
        if (typed && bDropDownOpen) {
            if (typed->date() == m_state.HighlightedDate())
                picOK_Click();
            else
                m_state.setHighlightedDate(typed->date());
            return true;
        }
        subApplyTypedDate();
        return bDropDownOpen;
    }
    case PickerDates::KeyUp:
        if (bDropDownOpen)
            subCloseDropDown();
        return true;
    case PickerDates::KeyDown:
        if (bDropDownOpen)
            picDrop->setFocus(Qt::OtherFocusReason);
        else
            subOpenDropDown();
        return true;
    default:
        return false;
    }
}

// Takes what the user typed as the selected date. Text the user did not touch is left alone, and
// text that does not read as a date keeps the selected date and says so.
void ucDateTimePicker::subApplyTypedDate() {
    const QString text = Text1->text();
    if (Text1->isModified() && text != m_state.fncFormatSelectedDate()) {
        const auto typed = PickerDates::fncParseTypedDate(text, m_state.DescriptionFormat());
        if (typed) {
            m_state.setDateSelected(*typed);
        } else {
            Q_EMIT TypedDateRejected(text);
            QToolTip::showText(Text1->mapToGlobal(QPoint(0, Text1->height())),
                               tr("\"%1\" is not a date; the date stays %2.")
                                   .arg(text, m_state.fncFormatSelectedDate()),
                               Text1);
        }
    }
    subUpdateText();
}

bool ucDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Text1) {
        if (type == QEvent::KeyPress) {
            const int key = PickerDates::fncKeyCode(static_cast<QKeyEvent*>(event)->key());
            if (key != 0 && Text1_KeyDown(key))
                return true;
        } else if (type == QEvent::FocusOut) {
            subApplyTypedDate();
        }
        return false;
    }
    if ((watched == btnOK || watched == btnToday) && type == QEvent::KeyPress) {
        const int key = PickerDates::fncKeyCode(static_cast<QKeyEvent*>(event)->key());
        Button_KeyDown(nullptr, static_cast<QPushButton*>(watched), key, watched == btnOK);
        return false;
    }
    if (watched == m_host) {
        switch (type) {
        case QEvent::Move:
            subHideMonthList();
            subPositionDropDown();
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Hide:
            subCloseDropDown();
            break;
        default:
            break;
        }
    }
    // While open: a press anywhere outside the panel, the month list and this control closes.
    if (bDropDownOpen &&
        (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)) {
        const QWidget* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() != picCanvas && target->window() != picListBox &&
            target != this && !isAncestorOf(target))
            subCloseDropDown();
    }
    return false;
}
