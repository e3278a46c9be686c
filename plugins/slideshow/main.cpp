#include "PluginStartup.h"
#include "modGeneral.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG and is reported like a full disk; the
    // signal's default would end the program instead.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    pluginstartup::subLeaveCarriedLibrariesToThisProgram();
    return slideshow::modGeneral::Main(QCoreApplication::arguments());
}
