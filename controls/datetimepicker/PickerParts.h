#pragma once
// The drawn parts of the date-time picker: the drop part of the date box, the themed OK and
// Today buttons, the calendar panel's canvas and the month list. They paint what the picker
// holds and hand their input back to it; the rules live in ucDateTimePicker.
#include <QPushButton>
#include <QString>
#include <QWidget>

class ucDateTimePicker;

// picDrop: the drop button drawn in the current style (or hosting the classic push button).
class DropPart : public QWidget {
    Q_OBJECT
  public:
    explicit DropPart(ucDateTimePicker* picker, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    ucDateTimePicker* m_picker;
};

// picOK and picToday: push buttons drawn in the current style.
class ThemedButton : public QWidget {
    Q_OBJECT
  public:
    ThemedButton(const QString& caption, ucDateTimePicker* picker, QWidget* parent);
    QString caption() const { return m_caption; }
    int state() const { return m_state; }
    void setState(int state);

  Q_SIGNALS:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void trackButtons(Qt::MouseButtons buttons);

    QString m_caption;
    ucDateTimePicker* m_picker;
    int m_state = 1;
};

// picCanvas: the calendar panel. Everything but the OK and Today buttons is drawn here, and the
// clicks on its labels never take the keyboard focus.
class CalendarCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit CalendarCanvas(ucDateTimePicker* picker);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    ucDateTimePicker* m_picker;
    bool m_titlePressed = false;
    int m_pressedCell = -1;
    bool m_pressedDescription = false;
};

// picListBox: seven months around a date, one of them hot.
class MonthListWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MonthListWindow(ucDateTimePicker* picker);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ucDateTimePicker* m_picker;
};
