#pragma once
// Real pointer and wheel events for the tests that run under an X server, sent with xdotool.
#include <QProcess>
#include <QStringList>

namespace testsupport {

// Runs xdotool with these arguments; false when it fails.
inline bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace testsupport
