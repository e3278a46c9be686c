// Test entry point: a QApplication on the platform CTest chose (offscreen unless x11), and a fresh
// program folder (QUILLOMAR_HOME) for this test process so no test sees another's settings or Temp.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "modAppPaths.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("QUILLOMAR_HOME", home.path().toUtf8());
    modAppPaths::subResetForTests();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
