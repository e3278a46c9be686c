#include "MainWindowPackages.h"

#include "DialogService.h"
#include "frmGreetingDemo.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmScreensaverDemo.h"
#include "frmSlideShow.h"

namespace {

// What the package builders read of the window.
modScreensaver::PackageJob packageJob(frmMain& window) {
    return {&window.lvPagesModel, &window.lvEditBatch, &window.ibTemp, nullptr, &window};
}

// Runs a package dialog modally as a long job, so the basket and the task list stay as they are
// while it builds.
void runPackageDialog(frmMain& window, QDialog& dialog) {
    window.subBeginLongJob();
    dialog.exec();
    window.subEndLongJob();
}

void showScreensaverDialog(frmMain& window, qint16 basketMode) {
    frmScreensaverDemo dialog(packageJob(window), &window);
    dialog.BasketMode = basketMode;
    dialog.ImagePath = window.ibMainBox.Tag;
    runPackageDialog(window, dialog);
}

} // namespace

void subPlugPackageCommands(frmMain& window) {
    window.Commands.slideShow = [&window] {
        frmSlideShow dialog(packageJob(window), &window);
        runPackageDialog(window, dialog);
    };
    window.Commands.screensaver = [&window] { showScreensaverDialog(window, 1); };
    window.subRefreshCommands();
}

void subSaveAsGreeting(frmMain& window) {
    if (!window.ibMainBox.HasImage() || window.fncLongJobRunning())
        return;
    // The limit is on the whole picture's size.
    if (window.browse() && !window.browse()->fncBringFullPicture())
        return;
    if (window.ibMainBox.ImageWidth() > modScreensaver::kGreetingLimit.width() ||
        window.ibMainBox.ImageHeight() > modScreensaver::kGreetingLimit.height()) {
        shell::fncMsgBox(modScreensaver::fncGreetingLimitMessage(), shell::MsgButtons::OK,
                         shell::MsgIcon::Information, {}, &window);
        return;
    }
    frmGreetingDemo dialog(packageJob(window), &window);
    dialog.ImagePath = window.ibMainBox.Tag;
    runPackageDialog(window, dialog);
}

void subSaveAsSingleScreensaver(frmMain& window) {
    if (window.ibMainBox.HasImage() && !window.fncLongJobRunning())
        showScreensaverDialog(window, 0);
}
