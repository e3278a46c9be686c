// Quillomar: batch photo processor. The main window is the start-up object: it refuses a second
// copy, sets itself up from the saved settings and ends the program when it is closed. The program
// reads no command line.
#include "FileSizeSignal.h"
#include "MainWindowOutputs.h"
#include "SourceCommands.h"
#include "frmMain.h"
#include "frmMainMetadata.h"
#include "modMessageSinks.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    filesizesignal::subIgnore();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillomar"));
    subInstallMessageSinks();
    frmMain window;
    if (window.fncRefused())
        return 1;
    subPlugOutputCommands(window);
    subPlugSourceCommands(window);
    subPlugMetadataPanel(window);
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
