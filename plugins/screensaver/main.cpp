// The screensaver program: "/S" shows the package full screen, "/P <window>" shows it inside the
// host's preview window, "/C" opens the settings; anything else ends at once. Started on its own,
// without a package behind it, it ends quietly.
#include "DialogService.h"
#include "FileSizeSignal.h"
#include "PackageReader.h"
#include "PluginSettings.h"
#include "PluginStartup.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "frmMain.h"
#include "frmSetting.h"
#include "modGlobalErrorHandling.h"
#include "modPreviewHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <optional>

using namespace pluginstartup;

namespace {

const QString kTitle = QStringLiteral("Tarnwick Lumiquay - Fireworks");

// Reads the package behind the program; nullopt when there is none (quiet end) or it is damaged
// (after telling the user).
std::optional<int> subReadPackage(package::PackageReader& reader) {
    switch (reader.open(fncOwnFilePath())) {
    case package::PackageReader::Status::Ok:
        return std::nullopt;
    case package::PackageReader::Status::NotAPackage:
        return 0;
    case package::PackageReader::Status::Damaged:
        break;
    }
    shell::fncMsgBox(reader.errorString(), shell::MsgButtons::OK, shell::MsgIcon::Critical);
    return 1;
}

int subRunShow(bool preview, qint64 previewWindow) {
    package::PackageReader reader;
    if (const std::optional<int> end = subReadPackage(reader))
        return *end;
    std::unique_ptr<QSettings> store = shell::fncOpenSettingsStore(fncProgramName());
    const pluginsettings::PluginSettings settings =
        pluginsettings::fncLoad(*store, pluginsettings::Reader::Screensaver);

    // The host's stand-in outlives the preview's window: deleting it first would delete the
    // preview's window under the form, which is its child.
    std::unique_ptr<QWindow> host;
    screensaver::frmMain window(reader, settings, preview, fireworks::fncClockSeededRandom());
    QString error;
    if (!window.Form_Load(&error)) {
        shell::fncMsgBox(error, shell::MsgButtons::OK, shell::MsgIcon::Critical);
        return 1;
    }
    if (preview) {
        const QSize size = modPreviewHost::fncClientSize(previewWindow);
        if (size.isEmpty())
            return 0;
        host.reset(QWindow::fromWinId(WId(previewWindow)));
        if (!host)
            return 0;
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.winId();
        window.windowHandle()->setParent(host.get());
        window.setGeometry(0, 0, size.width(), size.height());
        window.show();
        window.subPaintPreview(size);
        // The preview lives as long as the host's window.
        auto* watch = new QTimer(&window);
        QObject::connect(watch, &QTimer::timeout, [previewWindow] {
            if (!modPreviewHost::fncWindowExists(previewWindow))
                QCoreApplication::exit(0);
        });
        watch->start(500);
    } else {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window.setGeometry(screen->geometry());
        window.setWindowState(Qt::WindowMaximized);
        window.show();
        window.activateWindow();
        window.setFocus();
    }
    return QApplication::exec();
}

int subRunSettings() {
    std::unique_ptr<QSettings> store = shell::fncOpenSettingsStore(fncProgramName());
    screensaver::frmSetting dialog(*store);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    QObject::connect(&dialog, &QDialog::finished, [] { QCoreApplication::exit(0); });
    dialog.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    // A preview is shown only inside an X server's window; without an X server there is nothing
    // to show it in, which is no error.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (fncStartSwitch(fncCommandLine(arguments)) == StartSwitch::Preview &&
        !modPreviewHost::fncHasXServer())
        return 0;
    QApplication app(argc, argv);
    subLeaveCarriedLibrariesToThisProgram();
    modGlobalErrorHandling::gAppName = kTitle;

    const QString ownFile = fncOwnFilePath();
    shell::SingleInstance instance(fncInstanceName(ownFile));
    PreviewMarker marker(QFileInfo(instance.lockPath()).path() + QLatin1Char('/') +
                         fncInstanceName(ownFile) + QStringLiteral(".preview"));
    if (!instance.fncAcquire() && !marker.isSet())
        return 0;

    const QString commandLine = fncCommandLine(QCoreApplication::arguments());
    marker.clear();
    switch (fncStartSwitch(commandLine)) {
    case StartSwitch::Preview: {
        marker.set();
        const qint64 previewWindow = fncPreviewHwnd(commandLine.trimmed().toLower());
        if (previewWindow <= 0)
            return 0;
        return subRunShow(true, previewWindow);
    }
    case StartSwitch::Show:
        return subRunShow(false, 0);
    case StartSwitch::Configure:
        return subRunSettings();
    case StartSwitch::Other:
        break;
    }
    return 0;
}
