#include "MetadataDialogParts.h"

#include "ucDateTimePicker.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace metadatadialogs {

namespace {

// Takes Enter in a box holding a word as the Add button: the dialog would otherwise see the key,
// press its default button and close with the word still in the box. Enter in an empty box is
// the dialog's, so the list is confirmed from the keyboard once every word is in.
class EnterAdds : public QObject {
  public:
    EnterAdds(QLineEdit* box, QPushButton* add) : QObject(box), mBox(box), mAdd(add) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !mBox->text().isEmpty()) {
                mAdd->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QLineEdit* mBox;
    QPushButton* mAdd;
};

} // namespace

TypedDateRefusal::TypedDateRefusal(ucDateTimePicker* picker) : QObject(picker) {
    connect(picker, &ucDateTimePicker::TypedDateRejected, this, [this] { mRefused = true; });
    connect(picker, &ucDateTimePicker::DateChanged, this, [this] { mRefused = false; });
    connect(picker->textBox(), &QLineEdit::textEdited, this, [this] { mRefused = false; });
}

bool TypedDateRefusal::fncTakeRefusal() {
    if (!mRefused)
        return false;
    mRefused = false;
    return true;
}

void subAddFromBox(QLineEdit* box, QListWidget* list) {
    if (box->text().isEmpty())
        return;
    list->addItem(box->text());
    box->clear();
}

void subDeleteSelected(QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    delete list->takeItem(list->row(selected.first()));
}

void subAddOnEnter(QLineEdit* box, QPushButton* add) {
    new EnterAdds(box, add);
}

QStringList fncItems(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

void subAddButtonRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void subLimitBytes(QPlainTextEdit* box, int maxBytes) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxBytes] {
        QString text = box->toPlainText();
        if (text.toUtf8().size() <= maxBytes)
            return;
        while (text.toUtf8().size() > maxBytes)
            text.chop(1);
        box->setPlainText(text);
        box->moveCursor(QTextCursor::End);
    });
}

ValueControls fncBuildAttributeForm(QDialog* dialog, QLabel* label, QWidget* attribute) {
    ValueControls c;
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    c.lblValue = new QLabel(QStringLiteral("Value"), dialog);
    c.txtValue = new QPlainTextEdit(dialog);
    c.txtValue->setObjectName(QStringLiteral("txtValue"));
    c.txtValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.txtValue->setTabChangesFocus(true);
    c.ucDateTime = new ucDateTimePicker(dialog);
    c.ucDateTime->setObjectName(QStringLiteral("ucDateTime"));
    c.ucDateTime->setDescriptionFormat(QStringLiteral("d mmm yyyy"));
    c.ucDateTime->setFont(QFont(QStringLiteral("Tahoma")));
    c.ucDateTime->setFixedHeight(22);
    // The hint spells the form the picker shows its date in.
    c.Label1 = new QLabel(c.ucDateTime->DescriptionFormat(), dialog);
    grid->addWidget(label, 0, 0);
    grid->addWidget(attribute, 0, 1, 1, 2);
    grid->addWidget(c.lblValue, 1, 0, Qt::AlignTop);
    grid->addWidget(c.txtValue, 1, 1, 1, 2);
    // The picker takes the place of the text box: only one of them is shown.
    grid->addWidget(c.ucDateTime, 1, 1, Qt::AlignTop);
    grid->addWidget(c.Label1, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);
    subAddButtonRow(dialog, layout, c.cmdOK, c.cmdCancel);
    c.typedDate = new TypedDateRefusal(c.ucDateTime);
    return c;
}

void subShowValueControl(QDialog* dialog, const ValueControls& c, bool date) {
    c.txtValue->setVisible(!date);
    c.ucDateTime->setVisible(date);
    c.Label1->setVisible(date);
    if (date) {
        // Without the text box the dialog shrinks to the picker's row, leaving no empty area.
        dialog->setFixedHeight(dialog->sizeHint().height());
    } else {
        dialog->setMinimumHeight(0);
        dialog->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void subFocusDate(const ValueControls& c) {
    c.ucDateTime->setFocus(Qt::OtherFocusReason);
    c.ucDateTime->textBox()->selectAll();
}

bool fncOKWaitsForDate(const ValueControls& c) {
    if (!c.typedDate->fncTakeRefusal())
        return false;
    subFocusDate(c);
    return true;
}

} // namespace metadatadialogs
