#pragma once
// The status window of a package build: shown without blocking, owned by the main window, from
// the builder's first report until the build ends; its Cancel asks the builder to stop after the
// row it is on.
#include "PackageObserver.h"

#include <memory>

class QWidget;
class frmStatus;

class PackageStatusWindow : public PackageObserver {
  public:
    explicit PackageStatusWindow(QWidget* owner);
    ~PackageStatusWindow() override;

    void setStatus(const QString& text) override;
    void setMessage(const QString& text) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setProgressBarVisible(bool visible) override;

    frmStatus* window() const { return mWindow.get(); }

  private:
    std::unique_ptr<frmStatus> mWindow;
};
