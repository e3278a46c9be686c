/*
 * Builds the print dialog's placement page as a form of check boxes, spin boxes and an orientation
 * combo, filled from a PrintOptions. Toggling Fit or Centre enables and disables the fields those
 * choices override. fncApply writes the fields back into a copy of the options.
 * fncOrientationChanged compares the combo with the orientation it showed when the page was built.
 */
#include "PrintOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>

using namespace printlayout;

namespace {

// The combo's rows in the order of the stored values -1, 0, 1.
constexpr int kFirstOrientation = int(Orientation::AsImage);

// Offsets run from 0 to 100 inches in steps of 0.1, shown to two decimals.
QDoubleSpinBox* inchesBox(double value) {
    auto* box = new QDoubleSpinBox;
    box->setRange(0.0, 100.0);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" in"));
    box->setValue(value);
    return box;
}

} // namespace

PrintOptionsPage::PrintOptionsPage(const PrintOptions& options, QWidget* parent)
    : QWidget(parent), mOrientationShown(options.orientation) {
    setWindowTitle(QStringLiteral("Image"));
    setObjectName(QStringLiteral("PrintOptionsPage"));

    chkFit = new QCheckBox(QStringLiteral("Fit to the page"));
    chkFit->setChecked(options.fit);
    chkCentre = new QCheckBox(QStringLiteral("Centre on the page"));
    chkCentre->setChecked(options.centre);

    txtScale = new QDoubleSpinBox;
    txtScale->setRange(1.0, 1000.0);
    txtScale->setDecimals(1);
    txtScale->setSuffix(QStringLiteral(" %"));
    // A stored scale of 0 or below is shown as 100 %; values beyond 1 to 1000 are clamped by the
    // spin box.
    txtScale->setValue(options.scalePercent > 0 ? options.scalePercent : 100.0);

    txtResolution = new QSpinBox;
    txtResolution->setRange(0, 4800);
    txtResolution->setSuffix(QStringLiteral(" dpi"));
    // At the minimum of 0 the box shows this text, matching dotsPerInch 0, which means the image's
    // own size.
    txtResolution->setSpecialValueText(QStringLiteral("The image's own size"));
    txtResolution->setValue(std::max(0, options.dotsPerInch));

    txtLeft = inchesBox(options.leftInches);
    txtTop = inchesBox(options.topInches);

    cboOrientation = new QComboBox;
    cboOrientation->addItems(
        {QStringLiteral("As the image"), QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Stored -1, 0 and 1 map to rows 0, 1 and 2; a stored 4 gives row 5, which is out of range, so
    // row 0 is shown.
    const int shown = options.orientation - kFirstOrientation;
    cboOrientation->setCurrentIndex(shown >= 0 && shown < cboOrientation->count() ? shown : 0);
    // Taken from the row actually shown, so an out-of-range stored value that was shown as "As the
    // image" does not count as a change the user made.
    mOrientationShown = cboOrientation->currentIndex() + kFirstOrientation;

    auto* form = new QFormLayout(this);
    form->addRow(chkFit);
    form->addRow(QStringLiteral("Scale:"), txtScale);
    form->addRow(QStringLiteral("Resolution:"), txtResolution);
    form->addRow(chkCentre);
    form->addRow(QStringLiteral("Left offset:"), txtLeft);
    form->addRow(QStringLiteral("Top offset:"), txtTop);
    form->addRow(QStringLiteral("Orientation:"), cboOrientation);

    // Fields follow both check boxes from now on; the call below sets their state for the initial
    // values.
    connect(chkFit, &QCheckBox::toggled, this, &PrintOptionsPage::subEnableFields);
    connect(chkCentre, &QCheckBox::toggled, this, &PrintOptionsPage::subEnableFields);
    subEnableFields();
}

void PrintOptionsPage::subEnableFields() {
    // A fitted image takes neither scale nor resolution; a centred one takes no offsets.
    txtScale->setEnabled(!chkFit->isChecked());
    txtResolution->setEnabled(!chkFit->isChecked());
    txtLeft->setEnabled(!chkCentre->isChecked());
    txtTop->setEnabled(!chkCentre->isChecked());
}

// Takes the options by value; copies, colour and page size pass through unchanged.
PrintOptions PrintOptionsPage::fncApply(PrintOptions options) const {
    options.fit = chkFit->isChecked();
    options.centre = chkCentre->isChecked();
    options.scalePercent = txtScale->value();
    options.dotsPerInch = txtResolution->value();
    options.leftInches = txtLeft->value();
    options.topInches = txtTop->value();
    options.orientation = cboOrientation->currentIndex() + kFirstOrientation;
    return options;
}

bool PrintOptionsPage::fncOrientationChanged() const {
    // True only when the current row differs from the one shown at construction; picking the
    // original row again returns false.
    return cboOrientation->currentIndex() + kFirstOrientation != mOrientationShown;
}
