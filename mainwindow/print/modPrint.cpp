/*
 * Offers two print entry points: one image from the preview, and every row of a print basket as
 * one job. Both build a PrintJob from the stored print settings and ask the user through the print
 * dialog. Both write the job's options back to the settings afterwards, because the dialog updates
 * them whether or not it was confirmed. Failures in the batch reach the global error report, and a
 * failure in the single print reaches a message box.
 */
#include "modPrint.h"

#include "DialogService.h"
#include "PrintJob.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace modPrint {

namespace {

// The print section of the global setup record that the settings file is read into.
setup::PrintSettings& settings() {
    return modINI::gSetup.PrintSettings;
}

// Throws so that the caller's catch reports the failure with its step marker.
void subStoreChoices(const PrintJob& job) {
    if (!printlayout::fncStoreOptions(job.fncOptions(), settings()))
        throw std::runtime_error("A print setting is out of the range the settings file can hold.");
}

} // namespace

void subPreviewPrint(const QImage& image, QWidget* owner) {
    // The orientation is set up from the image that is about to be printed.
    PrintJob job(printlayout::fncOptionsFromSettings(settings()), image.size());
    // Short-circuiting prints only after confirmation and finishes only after the page succeeded;
    // either failure shows job.fncError(). A cancelled dialog shows nothing.
    if (job.fncAskUser(owner) && !(job.fncPrintPage(image) && job.fncFinish()))
        shell::fncMsgBox(job.fncError(), shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {},
                         owner);
    // Stored even after a cancelled dialog, because the dialog has already changed the options.
    if (!printlayout::fncStoreOptions(job.fncOptions(), settings()))
        modGlobalErrorHandling::subReportError(
            QStringLiteral("A print setting is out of the range the settings file can hold."), 0, 3,
            QStringLiteral("FrmMain.cmdPreviewPrint_Click"));
}

void subBatchPrint(PrintBasket& basket, QWidget* owner) {
    // Step marker passed to the error report, naming the last step reached.
    int line = 1;
    // Declared outside the try so the catch can close the status window.
    std::unique_ptr<frmStatus> status;
    try {
        modGlobalErrorHandling::gCurrentActivity = QStringLiteral("Starting batch printing");
        line = 2;
        const int rows = basket.fncRowCount();
        // An empty basket returns before any dialog and stores nothing.
        if (rows == 0)
            return;
        line = 3;
        // The first page's orientation comes from the basket's preview image.
        PrintJob job(printlayout::fncOptionsFromSettings(settings()),
                     basket.fncPreviewImage().size());
        line = 4;
        QStringList skipped;
        if (job.fncAskUser(owner)) {
            line = 6;
            status = std::make_unique<frmStatus>(owner);
            status->pbQueue->setMaximum(rows);
            status->show();
            line = 7;
            // The status window's Cancel is only seen when its click has been processed.
            const auto cancelled = [] {
                QCoreApplication::processEvents();
                const bool asked = modMain::gCancel;
                modMain::gCancel = false;
                return asked;
            };
            for (int row = 0; row < rows; ++row) {
                if (cancelled())
                    break;
                // Read before the message is updated, so a Cancel pressed during the read is
                // caught by the second check.
                const QImage image = basket.fncShowRow(row);
                status->lblMessage->setText(QStringLiteral("Printing.. ") + basket.fncRowText(row));
                // A Cancel pressed while the row was read: its page is not printed.
                if (cancelled())
                    break;
                // A photo that went away since it was put in the basket costs its page only.
                if (image.isNull())
                    skipped << basket.fncRowText(row);
                else if (!job.fncPrintPage(image))
                    throw std::runtime_error(QStringLiteral("%1 (%2)")
                                                 .arg(job.fncError(), basket.fncRowText(row))
                                                 .toStdString());
                // Progress counts skipped rows too, so the bar reaches the row count when the loop
                // is not cancelled.
                status->pbQueue->setValue(row + 1);
            }
            // Also reached after a break for Cancel, so the pages already sent are finished rather
            // than dropped.
            if (!job.fncFinish())
                throw std::runtime_error(job.fncError().toStdString());
        }
        line = 8;
        // The status window closes before the settings are stored and before any message about
        // skipped photos.
        status.reset();
        line = 9;
        // Reached whether or not the dialog was confirmed; an exception thrown earlier skips it,
        // so the choices are not stored.
        subStoreChoices(job);
        if (!skipped.isEmpty())
            shell::fncMsgBox(QStringLiteral("These photos could not be read any more and were not "
                                            "printed:\n") +
                                 skipped.join(QLatin1Char('\n')),
                             shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {}, owner);
    } catch (const std::exception& error) {
        // Reports the failure with the step marker, then closes the status window if it is open.
        modGlobalErrorHandling::subReportError(QString::fromStdString(error.what()), 0, line,
                                               QStringLiteral("FrmMain.cmdBatchPrint_Click"));
        status.reset();
    }
}

} // namespace modPrint
