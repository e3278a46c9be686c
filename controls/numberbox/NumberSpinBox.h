#pragma once
// A number box with its spin bar: a text box that takes digits only and a vertical bar beside it,
// as tall as the box, whose upper arrow lowers the value (a vertical bar runs from its minimum at
// the top). The box follows the numeric-field rules of modTextBoxWidgets.h: caret to the end on
// entering, an emptied box shows its empty text selected, the value clamped to the range when
// the box is left.
//
// One rule keeps the two in step: the bar follows every value of its range that the box holds,
// what is typed as much as what leaving the box clamps to, so that a command started from the
// keyboard never reads a stale bar; moving the bar writes its value into the box. Whoever reads
// the value reads the bar (or hooks onto its valueChanged).
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QScrollBar;

struct NumberSpinRule {
    const char* boxName = "";
    const char* spinName = "";
    int minimum = 0;
    int maximum = 100;
    // The text an emptied box shows; `emptyTextNow`, when set, is asked instead at that moment.
    QString emptyText;
    std::function<QString()> emptyTextNow = {};
    int maxLength = 0; // characters the box takes; 0: no limit
    int boxWidth = 40;
    int pageStep = 1; // what a click on the bar's track moves
    // An emptied box shows the bar's value instead of emptyText.
    bool emptyShowsSpinValue = false;
    // What is typed is clamped to the range at once, not only when the box is left.
    bool clampWhileTyping = false;
};

class NumberSpinBox : public QWidget {
    Q_OBJECT

  public:
    NumberSpinBox(const NumberSpinRule& rule, QWidget* parent);

    QLineEdit* box() const { return mBox; }
    QScrollBar* spin() const { return mSpin; }

  private:
    QLineEdit* mBox;
    QScrollBar* mSpin;
};
