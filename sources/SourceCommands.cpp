/*
 * Sets the main window's capture and acquire commands to open their modal windows, then refreshes
 * its commands.
 */
#include "SourceCommands.h"

#include "frmCapture.h"
#include "frmMain.h"
#include "frmTwain.h"

void subPlugSourceCommands(frmMain& window) {
    window.Commands.capture = [&window] { frmCapture::fncLoad(window)->exec(); };
    window.Commands.acquire = [&window] {
        frmTwain dialog(window);
        dialog.exec();
    };
    window.subRefreshCommands();
}
