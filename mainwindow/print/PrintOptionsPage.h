#pragma once
// The page the print dialog carries beside its printer and paper choices: how the image lands on
// the paper (fit, centre, scale, resolution, offsets) and which way the page is turned.
//
// It shows a set of print options and gives them back with the user's changes; copies, colour and
// paper stay with the dialog's own pages.
#include "PrintLayout.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

class PrintOptionsPage : public QWidget {
    Q_OBJECT
  public:
    explicit PrintOptionsPage(const printlayout::PrintOptions& options, QWidget* parent = nullptr);

    // `options` with the page's fields as the user left them.
    printlayout::PrintOptions fncApply(printlayout::PrintOptions options) const;
    // Whether the user chose another orientation on this page.
    bool fncOrientationChanged() const;

    QCheckBox* chkFit;
    QCheckBox* chkCentre;
    QDoubleSpinBox* txtScale;
    QSpinBox* txtResolution;
    QDoubleSpinBox* txtLeft;
    QDoubleSpinBox* txtTop;
    QComboBox* cboOrientation;

  private:
    void subEnableFields();

    int mOrientationShown;
};
