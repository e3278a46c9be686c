/*
 * Starts the slideshow. Main takes the single-instance lock, ending at once with 0 when another
 * copy holds it, then acts on the start switch. subReadPackage reads the program's own file as a
 * package along with its options, shows picture 0 and runs the event loop until the window closes.
 */
#include "modGeneral.h"

#include "DialogService.h"
#include "PackageReader.h"
#include "PluginStartup.h"
#include "SingleInstance.h"
#include "frmMain.h"
#include "modGlobalErrorHandling.h"

#include <QApplication>

namespace slideshow::modGeneral {

namespace {

int subReadPackage(const QString& ownFile) {
    package::PackageReader reader;
    // A file without a package ends quietly with 0; a damaged one is reported and ends with 1.
    switch (reader.open(ownFile, true)) {
    case package::PackageReader::Status::NotAPackage:
        return 0;
    case package::PackageReader::Status::Damaged:
        shell::fncMsgBox(reader.errorString());
        return 1;
    case package::PackageReader::Status::Ok:
        break;
    }
    const std::optional<package::SlideShowOptions> options = reader.readOptions();
    if (!options) {
        shell::fncMsgBox(reader.errorString());
        return 1;
    }
    // The reader is declared before the window, which holds a reference to it, so it is destroyed
    // after the window.
    frmMain window(reader);
    window.subApplyOptions(*options);
    // On failure subShowImage has already told the user, so the window is never shown.
    if (!window.subShowImage(0))
        return 1;
    window.show();
    return QApplication::exec();
}

} // namespace

int Main(const QStringList& arguments) {
    modGlobalErrorHandling::gAppName = QString::fromLatin1(kTitle);
    const QString ownFile = pluginstartup::fncOwnFilePath();
    shell::SingleInstance instance(pluginstartup::fncInstanceName(ownFile));
    if (!instance.fncAcquire())
        return 0;

    switch (pluginstartup::fncStartSwitch(pluginstartup::fncCommandLine(arguments))) {
    case pluginstartup::StartSwitch::Show:
        return subReadPackage(ownFile);
    case pluginstartup::StartSwitch::Configure:
        shell::fncMsgBox(QStringLiteral("No Configurations Can Be Made."), shell::MsgButtons::OK,
                         shell::MsgIcon::Exclamation, QStringLiteral("Config"));
        return 0;
    case pluginstartup::StartSwitch::Preview:
    case pluginstartup::StartSwitch::Other:
        break;
    }
    return 0;
}

} // namespace slideshow::modGeneral
