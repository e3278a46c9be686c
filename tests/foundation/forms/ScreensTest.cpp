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

namespace {

void render(QWidget& window, const QString& name) {
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    const QString path =
        testsupport::screensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_GT(image.width(), 200);
    EXPECT_GT(image.height(), 100);
}

} // namespace

TEST(Screens, FoundationWindows) {
    modGlobalErrorHandling::gAppName = QStringLiteral("Quillomar Photo Batch Processor");
    modGlobalErrorHandling::ErrorReport report;
    report.routine = QStringLiteral("FrmMain.subSetup");
    report.version = QStringLiteral("1.0.1");
    report.line = 2411;
    report.activity = QStringLiteral("Setting up Main Application");
    report.message = QStringLiteral("53 - File not found: /home/me/Pictures/holiday.tif");
    frmErrorReport errorReport(report);
    render(errorReport, QStringLiteral("frmErrorReport"));

    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    frmSettings settings;
    render(settings, QStringLiteral("frmSettings"));
    settings.tbsSettings->setCurrentIndex(1);
    render(settings, QStringLiteral("frmSettings-capture"));
    settings.tbsSettings->setCurrentIndex(3);
    render(settings, QStringLiteral("frmSettings-shortcuts"));

    frmStatus status;
    status.lblMessage->setText(QStringLiteral("Saving IMG_0412.jpg (13 of 40)"));
    status.pbQueue->setRange(0, 40);
    status.pbQueue->setValue(13);
    render(status, QStringLiteral("frmStatus"));

    frmAbout about;
    render(about, QStringLiteral("frmAbout"));
}
