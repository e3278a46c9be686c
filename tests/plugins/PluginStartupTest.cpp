// Start-up decisions of the plug-in programs: the switch table, the preview window id, and the
// marker a preview leaves for one further instance.
#include "PluginStartup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pluginstartup;

// The test changes the process environment and unsets its variables at the end, so later tests do
// not see them. When QUILLOMAR_PACKAGE is unset the call changes nothing. When it is set, the
// entry under the carried path is removed from LD_LIBRARY_PATH, leaving "/opt/lib", and
// QT_PLUGIN_PATH is removed altogether.
TEST(PluginStartup, APlayerFromAPackageLeavesTheCarriedLibrariesToItself) {
    const QString carried = QStringLiteral("/proc/self/fd/4");
    qputenv("LD_LIBRARY_PATH", (carried + QStringLiteral("/lib:/opt/lib")).toUtf8());
    qputenv("QT_PLUGIN_PATH", (carried + QStringLiteral("/plugins")).toUtf8());
    // Started on its own, the program leaves its environment alone.
    qunsetenv("QUILLOMAR_PACKAGE");
    subLeaveCarriedLibrariesToThisProgram();
    EXPECT_EQ(qEnvironmentVariable("QT_PLUGIN_PATH"), carried + QStringLiteral("/plugins"));

    qputenv("QUILLOMAR_PACKAGE", "/home/u/Holiday.exe");
    subLeaveCarriedLibrariesToThisProgram();
    EXPECT_EQ(qEnvironmentVariable("LD_LIBRARY_PATH"), QStringLiteral("/opt/lib"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_PLUGIN_PATH"));
    // The program knows it still is the package.
    EXPECT_EQ(fncOwnFilePath(), QStringLiteral("/home/u/Holiday.exe"));
    qunsetenv("QUILLOMAR_PACKAGE");
    qunsetenv("LD_LIBRARY_PATH");
}

// Only the text right after a leading slash decides the switch, in either case, so "/Saver" counts
// as Show. A leading space, a missing slash or a bare slash gives Other, and an empty command line
// means Show.
TEST(PluginStartup, SwitchTable) {
    const struct {
        const char* commandLine;
        StartSwitch expected;
    } cases[] = {
        {"", StartSwitch::Show},           {"/s", StartSwitch::Show},
        {"/S", StartSwitch::Show},         {"/Saver", StartSwitch::Show},
        {"/p 4711", StartSwitch::Preview}, {"/P", StartSwitch::Preview},
        {"/c", StartSwitch::Configure},    {"/c:4711", StartSwitch::Configure},
        {"/x", StartSwitch::Other},        {" /s", StartSwitch::Other},
        {"s", StartSwitch::Other},         {"/", StartSwitch::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncStartSwitch(QString::fromLatin1(c.commandLine)), c.expected) << c.commandLine;

    // argv[0] is dropped and the remaining arguments are joined with spaces. An empty argument
    // therefore leaves a leading space, which the table above turns into Other.
    EXPECT_EQ(fncCommandLine({QStringLiteral("prog")}), QString());
    EXPECT_EQ(fncCommandLine({QStringLiteral("prog"), QStringLiteral("/p"), QStringLiteral("12")}),
              QStringLiteral("/p 12"));
    EXPECT_EQ(fncCommandLine({QStringLiteral("prog"), QString(), QStringLiteral("/s")}),
              QStringLiteral(" /s"));
}

// Surrounding spaces are ignored, and the number may follow the switch after a space, a colon or
// nothing. Text that is not a number gives 0. 12.5 and 13.5 go to their even neighbours, 12 and
// 14. A value past the 32-bit signed range gives 0, while 2147483647 itself is kept.
TEST(PluginStartup, PreviewWindowIdIsTheNumericTail) {
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"/p 1234", 1234},
        {"  /p 4711  ", 4711},
        {"/p:77", 77},
        {"/p12", 12},
        {"/p", 0},
        {"/p abc", 0},
        {"/p 12.5", 12},
        {"/p 13.5", 14},
        {"", 0},
        {"/p 99999999999", 0},
        {"/p 2147483647", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncPreviewHwnd(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// A marker file counts only when its content names a process that is still running. A number taken
// to be no running process, text that is not a number, and an empty file all read as not set.
TEST(PluginStartup, PreviewMarkerCountsOnlyWhileItsProcessRuns) {
    QTemporaryDir dir;
    PreviewMarker marker(dir.filePath(QStringLiteral("m.preview")));
    EXPECT_FALSE(marker.isSet());
    marker.set();
    EXPECT_TRUE(marker.isSet());
    marker.clear();
    EXPECT_FALSE(marker.isSet());

    for (const QByteArray& content : {QByteArray("999999999"), QByteArray("junk"), QByteArray()}) {
        QFile file(marker.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_FALSE(marker.isSet()) << content.constData();
    }
}

// The name depends on the program file's path, so the same path gives the same name and two files
// in one folder give different names.
TEST(PluginStartup, EveryProgramFileHasItsOwnInstanceName) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.scr"));
    const QString b = dir.filePath(QStringLiteral("b.scr"));
    EXPECT_EQ(fncInstanceName(a), fncInstanceName(a));
    EXPECT_NE(fncInstanceName(a), fncInstanceName(b));
}
