#include "modGeneral.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return slideshow::modGeneral::Main(QCoreApplication::arguments());
}
