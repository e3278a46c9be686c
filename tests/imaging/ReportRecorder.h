/*
 * Swaps in an error sink that appends each report to the public vector, and the destructor puts
 * back the sink it replaced. Copying is deleted because the lambda captures this, so only one
 * object restores the sink.
 */
#pragma once
// Records every error report for the length of a test.
#include "modGlobalErrorHandling.h"

#include <vector>

namespace fixtures {

class ReportRecorder {
  public:
    ReportRecorder()
        : m_previous(modGlobalErrorHandling::subSetErrorSink(
              [this](const modGlobalErrorHandling::ErrorReport& r) { reports.push_back(r); })) {}
    ~ReportRecorder() { modGlobalErrorHandling::subSetErrorSink(m_previous); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    std::vector<modGlobalErrorHandling::ErrorReport> reports;

  private:
    modGlobalErrorHandling::ErrorSink m_previous;
};

} // namespace fixtures
