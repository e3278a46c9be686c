#include "frmExifNewAttribute.h"

#include "AttributeExchange.h"
#include "MetadataDialogParts.h"
#include "modMetadata.h"
#include "ucDateTimePicker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

frmExifNewAttribute::frmExifNewAttribute(const MetadataList& exifList, QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("frmExifNewAttribute"));
    setWindowTitle(QStringLiteral("Add New Attribute"));
    lblAttribute = new QLabel(QStringLiteral("Select an Attribute"), this);
    cmbAttribute = new QComboBox(this);
    cmbAttribute->setObjectName(QStringLiteral("cmbAttribute"));
    static_cast<metadatadialogs::ValueControls&>(*this) =
        metadatadialogs::fncBuildAttributeForm(this, lblAttribute, cmbAttribute);
    resize(380, kTextHeight);
    subSetupNewAttribute(exifList);
    connect(cmbAttribute, &QComboBox::currentIndexChanged, this,
            &frmExifNewAttribute::cmbAttribute_Click);
    cmbAttribute->view()->installEventFilter(this);
    connect(cmbAttribute, &QComboBox::activated, this, [this] {
        if (!mChoosingInList)
            return;
        if (mDateMode)
            metadatadialogs::subFocusDate(*this);
        else if (txtValue->isEnabled())
            txtValue->setFocus(Qt::OtherFocusReason);
    });
    connect(txtValue, &QPlainTextEdit::textChanged, this, &frmExifNewAttribute::txtValue_Change);
    connect(ucDateTime, &ucDateTimePicker::DateChanged, this,
            [this] { mTimePart = QTime::currentTime(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmExifNewAttribute::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExifNewAttribute::cmdCancel_Click);
}

bool frmExifNewAttribute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbAttribute->view()) {
        if (event->type() == QEvent::Show)
            mChoosingInList = true;
        // The choice is announced after the list has closed, in the same turn.
        else if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { mChoosingInList = false; });
    }
    return QDialog::eventFilter(watched, event);
}

void frmExifNewAttribute::subSetupNewAttribute(const MetadataList& exifList) {
    const QStringList addable = modMetadata::fncAddableAttributes(exifList);
    if (addable.isEmpty()) {
        cmbAttribute->addItem(QStringLiteral("No editable attribute to add!"));
        cmbAttribute->setCurrentIndex(0);
        cmbAttribute->setEnabled(false);
    } else {
        cmbAttribute->addItems(addable);
        cmbAttribute->setCurrentIndex(-1);
    }
    txtValue->setEnabled(false);
    ucDateTime->setPickerEnabled(false);
    cmdOK->setEnabled(false);
    subShowDateMode(false);
}

void frmExifNewAttribute::subShowDateMode(bool date) {
    mDateMode = date;
    const bool wasDate = ucDateTime->isVisibleTo(this);
    metadatadialogs::subShowValueControl(this, *this, date);
    if (wasDate && !date)
        resize(width(), kTextHeight);
}

void frmExifNewAttribute::cmbAttribute_Click() {
    if (cmbAttribute->currentIndex() < 0 || !cmbAttribute->isEnabled())
        return;
    if (modMetadata::fncIsEXIFDate(cmbAttribute->currentText())) {
        ucDateTime->setDateSelected(QDateTime::currentDateTime());
        ucDateTime->setPickerEnabled(true);
        subShowDateMode(true);
        cmdOK->setEnabled(true);
        return;
    }
    subShowDateMode(false);
    txtValue->setEnabled(true);
    // The text already typed stays; OK waits for it to change.
    cmdOK->setEnabled(false);
}

void frmExifNewAttribute::txtValue_Change() {
    cmdOK->setEnabled(!txtValue->toPlainText().trimmed().isEmpty());
}

void frmExifNewAttribute::cmdOK_Click() {
    using namespace modMetadata;
    if (mDateMode && metadatadialogs::fncOKWaitsForDate(*this))
        return;
    if (mDateMode) {
        if (!mTimePart.isValid())
            mTimePart = QTime::currentTime();
        gAttributeValue = QDateTime(ucDateTime->DateSelected().date(), mTimePart);
    } else {
        gAttributeValue = txtValue->toPlainText().trimmed();
    }
    gAttributeName = cmbAttribute->currentText();
    gAttributeAccepted = true;
    accept();
}

void frmExifNewAttribute::cmdCancel_Click() {
    modMetadata::gAttributeAccepted = false;
    reject();
}
