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
    QString failure;
    connect(&session, &scanner::ScanSession::pageScanned, this,
            [this](const QImage& page, int number, bool blackAndWhite) {
                if (!setBitmapHandle(page))
                    return; // LastError says why; the page is not handed on
                ColorFormat = blackAndWhite    ? int(ColorFormatCode::MonochromeBW)
                              : page.allGray() ? int(ColorFormatCode::Greys256)
                                               : int(ColorFormatCode::TrueColor24);
                m_twainImageNumber = number;
                Q_EMIT ImageAcquired();
            });
    connect(&session, &scanner::ScanSession::finished, this,
            [&failure](scanner::ScanOutcome outcome, const QString& message) {
                if (outcome == scanner::ScanOutcome::Failed)
                    failure = message;
            });
    m_twainSession = &session;
    runAcquireDialog(session);
    m_twainSession = nullptr;
    if (m_twainImageNumber > 0)
        return true;
    if (!failure.isEmpty())
        return fail(ImageBoxErrorCode::UnexpectedFailure, failure);
    return fail(ImageBoxErrorCode::Cancelled, tr("No page was acquired."));
}

void ImageBox::TwainStop() {
    if (m_twainSession)
        m_twainSession->cancel();
}
