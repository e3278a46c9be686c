/*
 * Builds the box-and-bar pair from a NumberSpinRule and wires the two together. The order of the
 * connections matters, because Qt calls a signal's slots in the order they were connected. The
 * empty-text slot and the clamp slot run first, then the sync from box to bar, and whatever
 * subMakeNumericField attaches comes last.
 */
#include "NumberSpinBox.h"

#include "modTextBoxWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>

NumberSpinBox::NumberSpinBox(const NumberSpinRule& rule, QWidget* parent)
    : QWidget(parent), mBox(new QLineEdit(this)), mSpin(new QScrollBar(Qt::Vertical, this)) {
    mBox->setObjectName(QString::fromLatin1(rule.boxName));
    mSpin->setObjectName(QString::fromLatin1(rule.spinName));
    if (rule.maxLength > 0)
        mBox->setMaxLength(rule.maxLength);
    mBox->setFixedWidth(rule.boxWidth);
    mSpin->setRange(rule.minimum, rule.maximum);
    mSpin->setSingleStep(1);
    mSpin->setPageStep(rule.pageStep);
    mSpin->setFixedHeight(mBox->sizeHint().height());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mBox);
    row->addWidget(mSpin);

    connect(mSpin, &QScrollBar::valueChanged, mBox, [this](int value) {
        // The box already saying the value (as "07" may) is left as typed.
        bool ok = false;
        // Example: the box holds "07" and the bar moves to 7. toInt gives 7, so the text stays as
        // typed. Text that does not parse is replaced.
        if (mBox->text().toInt(&ok) != value || !ok)
            mBox->setText(QString::number(value));
    });
    // Connected before the numeric-field rules: a text asked for at the moment wins over the
    // fixed one, which then finds the box filled.
    std::function<QString()> emptyNow = rule.emptyTextNow;
    if (rule.emptyShowsSpinValue)
        emptyNow = [this] { return QString::number(mSpin->value()); };
    if (emptyNow) {
        connect(mBox, &QLineEdit::textChanged, this,
                [this, emptyNow] { modGenericFunctions::subDefaultIfEmpty(mBox, emptyNow()); });
    }
    if (rule.clampWhileTyping) {
        connect(mBox, &QLineEdit::textChanged, this, [this] {
            modGenericFunctions::subClampValue(mBox, mSpin->minimum(), mSpin->maximum());
        });
    }
    // Only a number inside the bar's range moves the bar. With a range of 0..100, "150" or an
    // empty box leaves the bar where it was.
    connect(mBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value >= mSpin->minimum() && value <= mSpin->maximum())
            mSpin->setValue(value);
    });
    modGenericFunctions::subMakeNumericField(mBox, rule.emptyText, rule.minimum, rule.maximum);
}
