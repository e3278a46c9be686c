#pragma once
// The acquisition dialog the image box shows: the user picks a device and its source, mode and
// resolution, starts the scan, watches the pages arrive and can stop it. It drives a ScanSession
// that the caller owns and listens to for the pages. A completed or cancelled scan closes the
// dialog; a failed one stays with the scanner's message, for another try or Cancel.
#include "ScanSession.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class AcquireOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit AcquireOptionsDialog(scanner::ScanSession& session, QWidget* parent = nullptr);

    QComboBox* cboDevice = nullptr;
    QComboBox* cboSource = nullptr;
    QComboBox* cboMode = nullptr;
    QComboBox* cboResolution = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdScan = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The session the dialog drives.
    scanner::ScanSession& session() { return mSession; }

    void cboDevice_Click();
    void cmdScan_Click();
    void cmdCancel_Click();

  public Q_SLOTS:
    void reject() override;

  private:
    void subFillOptions();
    void subSetScanning(bool scanning);
    void subFinished(scanner::ScanOutcome outcome, const QString& message);

    scanner::ScanSession& mSession;
};
