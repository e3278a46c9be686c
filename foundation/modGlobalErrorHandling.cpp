#include "modGlobalErrorHandling.h"

#include <QtGlobal>
#include <cstdio>
#include <utility>

namespace modGlobalErrorHandling {

QString gCurrentActivity;
QString gAppName;

namespace {

ErrorReport gLastReport;
ErrorSink gSink;
bool gInsideSink = false;

void writeToStandardError(const ErrorReport& report) {
    std::fprintf(stderr, "Quillomar error in %s (line %d) while \"%s\": %s\n",
                 qPrintable(report.routine), report.line, qPrintable(report.activity),
                 qPrintable(report.message));
}

} // namespace

void subInitErrorHandling() {
    gAppName = QStringLiteral("Quillomar Photo Batch Processor");
}

QString fncReportVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(QUILLOMAR_VERSION_MAJOR)
        .arg(QUILLOMAR_VERSION_MINOR)
        .arg(QUILLOMAR_VERSION_BUILD);
}

void subReportError(const QString& description, long number, int line, const QString& routine) {
    ErrorReport report;
    report.routine = routine;
    report.version = fncReportVersion();
    report.line = line;
    report.activity = gCurrentActivity;
    report.number = number;
    report.description = description;
    report.message = QString::number(number) + QStringLiteral(" - ") + description;
    gLastReport = report;

    // A report raised while the sink is busy (the report window is open) goes to standard error
    // instead of stacking a second window; the reporter never fails or recurses.
    if (gInsideSink || !gSink) {
        writeToStandardError(report);
        return;
    }
    gInsideSink = true;
    try {
        gSink(report);
    } catch (...) {
        writeToStandardError(report);
    }
    gInsideSink = false;
}

const ErrorReport& fncLastReport() { return gLastReport; }

ErrorSink subSetErrorSink(ErrorSink sink) { return std::exchange(gSink, std::move(sink)); }

} // namespace modGlobalErrorHandling

namespace modMain {
bool gCancel = false;
}
