/*
 * Ignores the file-size signal, creates the application, then returns the exit code of
 * modGeneral::Main for Qt's arguments.
 */
#include "FileSizeSignal.h"
#include "PluginStartup.h"
#include "modGeneral.h"

#include <QApplication>

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QApplication app(argc, argv);
    pluginstartup::subLeaveCarriedLibrariesToThisProgram();
    return slideshow::modGeneral::Main(QCoreApplication::arguments());
}
