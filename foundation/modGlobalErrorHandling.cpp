#include "modGlobalErrorHandling.h"

#include <QtGlobal>
#include <cstdio>
#include <utility>

namespace modGlobalErrorHandling {

thread_local QString gCurrentActivity;

namespace {

ErrorReport gLastReport;
ErrorSink gSink;
int gSinkDepth = 0;
thread_local ReportCollector* tCollector = nullptr;

void writeToStandardError(const ErrorReport& report) {
    std::fprintf(stderr, "Quillomar error in %s (line %d) while \"%s\": %s\n",
                 qPrintable(report.routine), report.line, qPrintable(report.activity),
                 qPrintable(report.message));
}

void handToSink(const ErrorReport& report) {
    gLastReport = report;

    // A report raised while the sink is busy (the report window is open) reaches the sink once
    // more, so it can queue it; one raised inside that nested call goes to standard error. The
    // reporter never fails and never recurses further.
    if (gSinkDepth >= 2 || !gSink) {
        writeToStandardError(report);
        return;
    }
    ++gSinkDepth;
    try {
        gSink(report);
    } catch (...) {
        writeToStandardError(report);
    }
    --gSinkDepth;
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
    if (tCollector) {
        tCollector->reports.push_back(std::move(report));
        return;
    }
    handToSink(report);
}

ReportCollector::ReportCollector() : m_previous(std::exchange(tCollector, this)) {}

ReportCollector::~ReportCollector() {
    tCollector = m_previous;
}

void subReplayReports(const std::vector<ErrorReport>& reports) {
    for (const ErrorReport& report : reports)
        handToSink(report);
}

const ErrorReport& fncLastReport() {
    return gLastReport;
}

ErrorSink subSetErrorSink(ErrorSink sink) {
    return std::exchange(gSink, std::move(sink));
}

} // namespace modGlobalErrorHandling

namespace modMain {
bool gCancel = false;
}
