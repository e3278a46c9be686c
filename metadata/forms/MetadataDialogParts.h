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
// Enter in the box presses Add instead of the dialog's default button.
void subAddOnEnter(QLineEdit* box, QPushButton* add);
// Removes the selected item; nothing without a selection.
void subDeleteSelected(QListWidget* list);
// The items in list order.
QStringList fncItems(const QListWidget* list);
// The standard OK and Cancel pair at the right of a row.
void subAddButtonRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);

// The controls below the attribute's row in the edit and add dialogs: the value typed into a
// multi-line box, or picked with the date-time picker beside its hint, then OK and Cancel.
struct ValueControls {
    QLabel* lblValue = nullptr;
    QPlainTextEdit* txtValue = nullptr;
    ucDateTimePicker* ucDateTime = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
// Keeps the box's text within `maxBytes` bytes of UTF-8: what is typed or pasted beyond is cut.
void subLimitBytes(QPlainTextEdit* box, int maxBytes);
// Lays the dialog out: the attribute's label and control on the first row, the value below.
ValueControls fncBuildAttributeForm(QDialog* dialog, QLabel* label, QWidget* attribute);
// Shows the date picker with its hint (the dialog then only as tall as it needs) or the text box.
void subShowValueControl(QDialog* dialog, const ValueControls& c, bool date);

} // namespace metadatadialogs
