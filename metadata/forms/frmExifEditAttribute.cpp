#include "frmExifEditAttribute.h"

#include "AttributeExchange.h"
#include "MetadataDialogParts.h"
#include "modMetadata.h"
#include "ucDateTimePicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmExifEditAttribute::frmExifEditAttribute(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmExifEditAttribute"));
    setWindowTitle(QStringLiteral(" Edit Attribute"));
    lblAttribute = new QLabel(QStringLiteral("Attribute"), this);
    txtAttribute = new QLineEdit(this);
    txtAttribute->setObjectName(QStringLiteral("txtAttribute"));
    txtAttribute->setReadOnly(true);
    QPalette face = txtAttribute->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtAttribute->setPalette(face);
    static_cast<metadatadialogs::ValueControls&>(*this) =
        metadatadialogs::fncBuildAttributeForm(this, lblAttribute, txtAttribute);
    connect(cmdOK, &QPushButton::clicked, this, &frmExifEditAttribute::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExifEditAttribute::cmdCancel_Click);
    connect(ucDateTime, &ucDateTimePicker::DateChanged, this,
            [this] { mTimePart = QTime::currentTime(); });
    resize(380, 170);
    subSetupEditAttribute();
}

std::uint8_t frmExifEditAttribute::fncEditedKind() {
    return modMetadata::gMetadataTab == 0 ? std::uint8_t(modMetadata::MetadataKind::Exif)
                                          : std::uint8_t(modMetadata::MetadataKind::Iptc);
}

void frmExifEditAttribute::subSetupEditAttribute() {
    using namespace modMetadata;
    txtAttribute->setText(gAttributeName);
    mDateMode = fncIsDateAttribute(gAttributeName);
    if (!mDateMode) {
        if (const auto limit = fncValueByteLimit(fncEditedKind(), gAttributeName))
            metadatadialogs::subLimitBytes(txtValue, *limit);
        txtValue->setPlainText(gAttributeValue.toString());
        txtValue->moveCursor(QTextCursor::End);
        metadatadialogs::subShowValueControl(this, *this, false);
        // The attribute's name cannot be changed here: typing goes into its value.
        txtValue->setFocus();
        return;
    }
    const QDateTime old = gAttributeValue.toDateTime();
    ucDateTime->setDateSelected(old.isValid() ? old.date().startOfDay()
                                              : QDateTime::currentDateTime());
    metadatadialogs::subShowValueControl(this, *this, true);
    metadatadialogs::subFocusDate(*this);
}

void frmExifEditAttribute::cmdOK_Click() {
    using namespace modMetadata;
    if (mDateMode && metadatadialogs::fncOKWaitsForDate(*this))
        return;
    const AttributeOutcome outcome =
        mDateMode ? fncEditedDate(gAttributeValue, ucDateTime->DateSelected().date(),
                                  mTimePart.isValid() ? mTimePart : QTime::currentTime())
                  : fncEditedText(gAttributeValue.toString(), txtValue->toPlainText());
    // A value the field cannot take is told here, and the dialog stays with what was typed.
    if (outcome.accepted && fncTellIfRefused(fncEditedKind(), gAttributeName, outcome.value))
        return;
    gAttributeAccepted = outcome.accepted;
    if (outcome.accepted)
        gAttributeValue = outcome.value;
    accept();
}

void frmExifEditAttribute::cmdCancel_Click() {
    modMetadata::gAttributeAccepted = false;
    reject();
}
