// ImageBox: acquisition from the scanners and cameras SANE drives.
#include "ImageBox.h"
#include "ScanSession.h"
#include "ScannerDevices.h"

bool runAcquireDialog(scanner::ScanSession& session);

bool ImageBox::TwainAvailable() {
    return !scanner::fncListDevices().isEmpty();
}

bool ImageBox::TwainAcquire() {
    clearError();
    m_twainImageNumber = 0;
    scanner::ScanSession session;
    QString scannerFailure;    // shown in the dialog already
    ImageBoxError droppedPage; // a page the box could not take
    connect(&session, &scanner::ScanSession::pageScanned, this,
            [this, &droppedPage](const QImage& page, int number, bool blackAndWhite) {
                if (!setBitmapHandle(page)) {
                    droppedPage = m_lastError;
                    return;
                }
                ColorFormat = blackAndWhite    ? int(ColorFormatCode::MonochromeBW)
                              : page.allGray() ? int(ColorFormatCode::Greys256)
                                               : int(ColorFormatCode::TrueColor24);
                m_twainImageNumber = number;
                Q_EMIT ImageAcquired();
            });
    connect(&session, &scanner::ScanSession::finished, this,
            [&scannerFailure](scanner::ScanOutcome outcome, const QString& message) {
                if (outcome == scanner::ScanOutcome::Failed)
                    scannerFailure = message;
            });
    m_twainSession = &session;
    runAcquireDialog(session);
    m_twainSession = nullptr;
    if (m_twainImageNumber > 0)
        return true;
    if (droppedPage.number != 0)
        return fail(ImageBoxErrorCode(droppedPage.number), droppedPage.description);
    // The user closed the dialog: without scanning, or after the dialog showed why a scan failed.
    return fail(ImageBoxErrorCode::Cancelled,
                scannerFailure.isEmpty() ? tr("No page was acquired.") : scannerFailure);
}

void ImageBox::TwainStop() {
    if (m_twainSession)
        m_twainSession->cancel();
}
