#pragma once
// Parts the metadata dialogs share: the form of the attribute edit and add dialogs, the keyword
// and category dialogs' list editing (a text box whose text is appended to a list box, Delete of
// the selected item) and the OK and Cancel row.
#include <QDialog>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QPushButton;
class ucDateTimePicker;

namespace metadatadialogs {

// Appends the box's text unchanged (blanks included, duplicates allowed) and empties the box;
// an empty box adds nothing.
void subAddFromBox(QLineEdit* box, QListWidget* list);
// Enter in the box presses Add while it holds a word; in an empty box Enter is the dialog's.
void subAddOnEnter(QLineEdit* box, QPushButton* add);
// Removes the selected item; nothing without a selection.
void subDeleteSelected(QListWidget* list);
// The items in list order.
QStringList fncItems(const QListWidget* list);
// The standard OK and Cancel pair at the right of a row.
void subAddButtonRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);

// Remembers that the text typed last into a date picker read as no date: the picker put the
// selected date back and said so at its box. The dialog's OK asks it first, so a date the user
// typed is never passed over as if the old one had been meant; typing again or picking a date
// forgets it.
class TypedDateRefusal : public QObject {
  public:
    explicit TypedDateRefusal(ucDateTimePicker* picker);
    // True once after a refusal.
    bool fncTakeRefusal();

  private:
    bool mRefused = false;
};

// The controls below the attribute's row in the edit and add dialogs: the value typed into a
// multi-line box, or picked with the date-time picker beside its hint, then OK and Cancel.
struct ValueControls {
    QLabel* lblValue = nullptr;
    QPlainTextEdit* txtValue = nullptr;
    ucDateTimePicker* ucDateTime = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    TypedDateRefusal* typedDate = nullptr;
};
// Keeps the box's text within `maxBytes` bytes of UTF-8: what is typed or pasted beyond is cut.
void subLimitBytes(QPlainTextEdit* box, int maxBytes);
// Lays the dialog out: the attribute's label and control on the first row, the value below.
ValueControls fncBuildAttributeForm(QDialog* dialog, QLabel* label, QWidget* attribute);
// Shows the date picker with its hint (the dialog then only as tall as it needs) or the text box.
void subShowValueControl(QDialog* dialog, const ValueControls& c, bool date);
// Gives the keyboard to the picker's date, all of it selected, so typing replaces it.
void subFocusDate(const ValueControls& c);
// True when OK must wait because the date typed last read as no date; the keyboard is then back
// in the date.
bool fncOKWaitsForDate(const ValueControls& c);

} // namespace metadatadialogs
