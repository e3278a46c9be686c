#pragma once
// The screensaver dialog: a screensaver of the preview's file (BasketMode 0) or of the whole basket
// (BasketMode 1) from the screensaver template, with the quality and task choice of
// ScreensaverSettings. A basket build shows its progress in a status window.
#include "PackageDemoDialog.h"

class frmScreensaverDemo : public PackageDemoDialog {
    Q_OBJECT
  public:
    explicit frmScreensaverDemo(const modScreensaver::PackageJob& job, QWidget* owner = nullptr);

    // 0: the preview's file alone; 1: every basket row. Set before showing; any other value
    // builds nothing.
    qint16 BasketMode = 0;
    // The preview's file, for BasketMode 0.
    QString ImagePath;

    void cmdGenerate_Click() override;
};
