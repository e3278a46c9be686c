#include "frmGreetingDemo.h"

#include "modINI.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

frmGreetingDemo::frmGreetingDemo(const modScreensaver::PackageJob& job, QWidget* owner)
    : PackageDemoDialog(QStringLiteral("Generate a greeting image"),
                        modINI::gSetup.GreetingSettings, QStringLiteral("greetings/"), job, owner) {
    setObjectName(QStringLiteral("frmGreetingDemo"));
    auto* usage = new QLabel(QStringLiteral("USAGE: When you run a greeting image, you can press "
                                            "'F' to toggle between fullscreen and fixed image "
                                            "size"),
                             this);
    usage->setWordWrap(true);
    extraLines()->addWidget(usage);
}

void frmGreetingDemo::cmdGenerate_Click() {
    saveSetupCommon();
    hide();
    const QString output =
        fncAskOutputFile(QStringLiteral("Save as greeting image"),
                         QStringLiteral("Greeting images (*.exe)|*.exe"), QStringLiteral(".exe"));
    if (!output.isEmpty()) {
        const QString templatePath = fncExtractTemplate(modScreensaver::PluginTemplate::Greeting);
        if (!templatePath.isEmpty()) {
            mOutcome = modScreensaver::subMakeSingleScreensaver(
                fncJob(nullptr), templatePath, output, ImagePath, mSettings.Quality,
                mSettings.ProcessTasks, true, modScreensaver::kGreetingLimit);
            QFile::remove(templatePath);
        }
    }
    accept();
}
