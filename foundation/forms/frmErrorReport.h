#pragma once
// The error report window: shows the facts of one trapped error and lets the user send them, with
// an optional e-mail address and description, to the program's report endpoint.
//
// subInstallErrorReportWindow() plugs the window into the global reporter: each report then opens
// the window modally, without owner, and the reporter returns when it closes. Reports raised
// while a window is open are queued (repeats of the same error counted once) and shown one after
// the other once it closes.
#include "modGlobalErrorHandling.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmErrorReport : public QDialog {
    Q_OBJECT
  public:
    explicit frmErrorReport(const modGlobalErrorHandling::ErrorReport& report,
                            QWidget* parent = nullptr);

    // Sends the report in the user's browser, or says why it can't, and closes.
    void cmdSend_Click();
    void cmdCancel_Click();
    // The confirmation shown once a browser took the report.
    static QString fncConfirmationText();

    QLabel* lblHeading = nullptr;
    QLabel* lblApplication = nullptr;
    QLabel* lblRoutine = nullptr;
    QLabel* lblLineNumber = nullptr;
    QLabel* lblTrappingString = nullptr;
    QLabel* lblSystemError = nullptr;
    QLineEdit* txtEmail = nullptr;
    QPlainTextEdit* txtUserDescription = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
    // "More errors occurred ..." while reports wait behind this one; hidden otherwise.
    QLabel* lblQueued = nullptr;

    void subShowQueued(int count);

  private:
    void subSetUp();
    modGlobalErrorHandling::ErrorReport mReport;
};

// Makes the report window the reporter's sink.
void subInstallErrorReportWindow();
