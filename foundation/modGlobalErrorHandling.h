#pragma once
// The one error reporter every procedure hands its trapped failures to.
//
// A procedure that can fail catches its own failure, calls subReportError with a fixed routine
// name ("FrmMain.subSetup", "LoadPic") and returns its neutral result. The reporter fills the
// facts of the last report and passes them to the installed sink: the error report window in the
// program, a recorder in tests, standard error when nothing is installed. It never throws.
#include "AppCaption.h"

#include <QString>
#include <functional>
#include <vector>

namespace modGlobalErrorHandling {

// The facts of one report.
struct ErrorReport {
    QString routine;  // gErrRoutine
    QString version;  // gErrVersion: major.minor.build ("1.2.200" for 1.2.0.200)
    int line = 0;     // gErrLine
    QString activity; // gErrActivity: gCurrentActivity when reported
    QString message;  // gErrMessage: number, " - ", description
    long number = 0;
    QString description;
};

// What a procedure was doing, copied into every report. Never cleared. Each thread has its own,
// so that work done off the GUI thread never races the GUI thread's text.
extern thread_local QString gCurrentActivity;
// Caption of the program's message boxes: the program title and its comments joined by a blank.
// The message boxes below foundation read the same text.
inline QString& gAppName = appcaption::gAppCaption;

// Fills gAppName; called once at start-up, before anything can be reported.
void subInitErrorHandling();

// Reports one trapped error and returns after the sink has handled it.
void subReportError(const QString& description, long number, int line, const QString& routine);

// While one lives, reports raised on the thread that made it are kept in `reports` instead of
// reaching the sink: work done off the GUI thread gathers its reports so that the GUI thread can
// pass them on (subReplayReports) at the moment and in the order it chooses.
class ReportCollector {
  public:
    ReportCollector();
    ~ReportCollector();
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;
    std::vector<ErrorReport> reports;

  private:
    ReportCollector* m_previous;
};

// Hands gathered reports to the sink, as subReportError would have when they were raised.
void subReplayReports(const std::vector<ErrorReport>& reports);

// The last report handed to the sink.
const ErrorReport& fncLastReport();

// Replaces the sink (nullptr restores the default that writes to standard error). Returns the
// previous one so a test can restore it. A report raised while the sink runs (its window is open)
// reaches the sink again, nested, so that it can queue it; deeper ones go to standard error.
using ErrorSink = std::function<void(const ErrorReport&)>;
ErrorSink subSetErrorSink(ErrorSink sink);

// The version text of reports: the first, second and fourth numbers of the program version.
QString fncReportVersion();

} // namespace modGlobalErrorHandling

namespace modMain {
// Stop request of the long operation in progress. Loops test it after pumping events and clear
// it when they stop on it.
extern bool gCancel;
} // namespace modMain
