#include "frmScreensaverDemo.h"

#include "PackageStatusWindow.h"
#include "modINI.h"

#include <QFile>

frmScreensaverDemo::frmScreensaverDemo(const modScreensaver::PackageJob& job, QWidget* owner)
    : PackageDemoDialog(QStringLiteral("Generate a screensaver"),
                        modINI::gSetup.ScreensaverSettings, QStringLiteral("screensavers/"), job,
                        owner) {
    setObjectName(QStringLiteral("frmScreensaverDemo"));
}

void frmScreensaverDemo::cmdGenerate_Click() {
    hide();
    saveSetupCommon();
    if (BasketMode == 0 || BasketMode == 1) {
        const QString output = fncAskOutputFile(
            BasketMode == 0 ? QStringLiteral("Save as single-image screensaver")
                            : QStringLiteral("Save as screensaver"),
            QStringLiteral("Screensaver file (*.scr)|*.scr"), QStringLiteral(".scr"));
        const QString templatePath =
            output.isEmpty() ? QString()
                             : fncExtractTemplate(modScreensaver::PluginTemplate::Screensaver);
        if (!templatePath.isEmpty()) {
            if (BasketMode == 0) {
                mOutcome = modScreensaver::subMakeSingleScreensaver(
                    fncJob(nullptr), templatePath, output, ImagePath, mSettings.Quality,
                    mSettings.ProcessTasks, true);
            } else {
                PackageStatusWindow status(parentWidget());
                mOutcome = modScreensaver::subGenerateScreenSaver(fncJob(&status), templatePath,
                                                                  output, true);
            }
            QFile::remove(templatePath);
        }
    }
    accept();
}
