// Renders the foundation's windows to PNG files in build/screens, so they can be looked at.
#include "TestSupport.h"
#include "frmAbout.h"
#include "frmErrorReport.h"
#include "frmSettings.h"
#include "frmStatus.h"
#include "modINI.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <gtest/gtest.h>

// Each window is rendered through testsupport::subRenderScreen while the test only changes its
// state between shots; the error report is built from a filled ErrorReport, so every field of it
// has text in the picture.
TEST(Screens, FoundationWindows) {
    modGlobalErrorHandling::gAppName = QStringLiteral("Quillomar Photo Batch Processor");
    modGlobalErrorHandling::ErrorReport report;
    report.routine = QStringLiteral("FrmMain.subSetup");
    report.version = QStringLiteral("1.0.1");
    report.line = 2411;
    report.activity = QStringLiteral("Setting up Main Application");
    report.message = QStringLiteral("53 - File not found: /home/me/Pictures/holiday.tif");
    frmErrorReport errorReport(report);
    testsupport::subRenderScreen(errorReport, QStringLiteral("frmErrorReport"));

    // frmSettings shows the live modINI::gSetup, so the record is reset to defaults first;
    // otherwise the pictures would show whatever an earlier test left in it.
    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    frmSettings settings;
    testsupport::subRenderScreen(settings, QStringLiteral("frmSettings"));
    // Switching the tab before each render gives one picture per panel: index 1 for capture, index
    // 3 for shortcuts.
    settings.tbsSettings->setCurrentIndex(1);
    testsupport::subRenderScreen(settings, QStringLiteral("frmSettings-capture"));
    settings.tbsSettings->setCurrentIndex(3);
    testsupport::subRenderScreen(settings, QStringLiteral("frmSettings-shortcuts"));

    frmStatus status;
    // The label, range and value are set by hand so the window shows a queue part way through: 13
    // of 40.
    status.lblMessage->setText(QStringLiteral("Saving IMG_0412.jpg (13 of 40)"));
    status.pbQueue->setRange(0, 40);
    status.pbQueue->setValue(13);
    testsupport::subRenderScreen(status, QStringLiteral("frmStatus"));

    frmAbout about;
    testsupport::subRenderScreen(about, QStringLiteral("frmAbout"));
}
