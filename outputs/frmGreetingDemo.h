#pragma once
// The greeting dialog: a greeting program of one image (the preview's file) from the greeting
// template, with the quality and task choice of GreetingSettings.
#include "PackageDemoDialog.h"

class frmGreetingDemo : public PackageDemoDialog {
    Q_OBJECT
  public:
    explicit frmGreetingDemo(const modScreensaver::PackageJob& job, QWidget* owner = nullptr);

    // The image the greeting is made of: the file shown in the preview. Set before showing.
    QString ImagePath;

    void cmdGenerate_Click() override;
};
