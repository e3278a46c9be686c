// The greeting program: shows the picture of its package with fireworks on each click. It reads
// no command line; started on its own, without a package behind it, it ends quietly.
#include "DialogService.h"
#include "FileSizeSignal.h"
#include "PackageReader.h"
#include "PluginStartup.h"
#include "SingleInstance.h"
#include "frmMain.h"
#include "modGlobalErrorHandling.h"

#include <QApplication>

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QApplication app(argc, argv);
    pluginstartup::subLeaveCarriedLibrariesToThisProgram();
    modGlobalErrorHandling::gAppName = QStringLiteral("Tarnwick Lumiquay - Fireworks");

    const QString ownFile = pluginstartup::fncOwnFilePath();
    shell::SingleInstance instance(pluginstartup::fncInstanceName(ownFile));
    if (!instance.fncAcquire())
        return 0;

    package::PackageReader reader;
    switch (reader.open(ownFile)) {
    case package::PackageReader::Status::NotAPackage:
        return 0;
    case package::PackageReader::Status::Damaged:
        shell::fncMsgBox(reader.errorString(), shell::MsgButtons::OK, shell::MsgIcon::Critical);
        return 1;
    case package::PackageReader::Status::Ok:
        break;
    }
    // The greeting never seeds its generator: every run draws the same fireworks.
    greeting::frmMain window(reader, fireworks::fncFixedRandom());
    QString error;
    if (!window.Form_Load(&error)) {
        shell::fncMsgBox(error, shell::MsgButtons::OK, shell::MsgIcon::Critical);
        return 1;
    }
    window.show();
    return QApplication::exec();
}
