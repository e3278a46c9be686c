#pragma once
// What the greeting and the screensaver dialogs share: the template list with its one entry, the
// task choice, the quality trio (slider, box, spin) over a settings record, the link to the
// samples page, and the steps of their Generate (the save question, the template extraction).
//
// The derived dialog names its record and its Generate; Exit stores nothing.
#include "SetupRecord.h"
#include "modScreensaver.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSlider;
class QVBoxLayout;

class PackageDemoDialog : public QDialog {
    Q_OBJECT
  public:
    // Loads the settings into the controls.
    void subSetupCommon();
    // Stores the controls into the settings.
    void saveSetupCommon();
    void cmdCancel_Click();
    virtual void cmdGenerate_Click() = 0;

    // The outcome of the last build Generate ran (NotWritten when none ran).
    const modScreensaver::BuildOutcome& fncOutcome() const { return mOutcome; }

    QListWidget* lstTemplate = nullptr;
    QGroupBox* fMultipages = nullptr;
    QCheckBox* chkProcessTaskBasket = nullptr;
    QSlider* sldQuality = nullptr;
    QLineEdit* tTransition = nullptr;
    QScrollBar* tTransitionD = nullptr;
    QLabel* lblKessrel = nullptr;
    QPushButton* cmdGenerate = nullptr;
    QPushButton* cmdCancel = nullptr;

  protected:
    // samplesPage: the page below the program's web address that the link opens.
    PackageDemoDialog(const QString& title, setup::PackageBuildSettings& settings,
                      const QString& samplesPage, const modScreensaver::PackageJob& job,
                      QWidget* owner);
    // Where a derived dialog adds its own lines, above the buttons.
    QVBoxLayout* extraLines() const { return mExtraLines; }

    // The save question; the path with the extension, or empty when the user cancelled.
    QString fncAskOutputFile(const QString& title, const QString& filter, const QString& extension);
    // The template written out; empty after the message that it failed.
    QString fncExtractTemplate(modScreensaver::PluginTemplate which);
    // The job with the status window (null for a one-image build) and this dialog's owner.
    modScreensaver::PackageJob fncJob(PackageObserver* observer) const;

    setup::PackageBuildSettings& mSettings;
    modScreensaver::BuildOutcome mOutcome;

  private:
    void subBuildLayout(const QString& samplesPage);

    modScreensaver::PackageJob mJob;
    QVBoxLayout* mExtraLines = nullptr;
};
