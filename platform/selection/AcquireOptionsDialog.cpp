#include "AcquireOptionsDialog.h"

#include "ScannerDevices.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The device chosen last in this run is offered first next time.
QString& lastDevice() {
    static QString device;
    return device;
}

QString modeText(scanner::ScanMode mode) {
    switch (mode) {
    case scanner::ScanMode::Colour:
        return QStringLiteral("Colour");
    case scanner::ScanMode::Grey:
        return QStringLiteral("Grey");
    case scanner::ScanMode::Lineart:
        return QStringLiteral("Black and white");
    }
    return {};
}

} // namespace

AcquireOptionsDialog::AcquireOptionsDialog(scanner::ScanSession& session, QWidget* parent)
    : QDialog(parent), mSession(session) {
    setWindowTitle(QStringLiteral("Scanner"));
    setObjectName(QStringLiteral("AcquireOptionsDialog"));
    cboDevice = new QComboBox(this);
    cboSource = new QComboBox(this);
    cboMode = new QComboBox(this);
    cboResolution = new QComboBox(this);
    lblStatus = new QLabel(this);
    lblStatus->setTextFormat(Qt::PlainText); // a backend's own words
    lblStatus->setWordWrap(true);
    cmdScan = new QPushButton(QStringLiteral("Scan"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdScan->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), cboDevice);
    form->addRow(QStringLiteral("Source:"), cboSource);
    form->addRow(QStringLiteral("Mode:"), cboMode);
    form->addRow(QStringLiteral("Resolution:"), cboResolution);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdScan);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // The window that opened this dialog has just listed the devices, off the GUI thread: asking
    // SANE again would freeze the window for as long again.
    const auto listed = scanner::fncLastListedDevices();
    for (const scanner::DeviceInfo& device : listed ? *listed : scanner::fncListDevices())
        cboDevice->addItem(device.fncLabel(), device.name);
    const int last = cboDevice->findData(lastDevice());
    if (last >= 0)
        cboDevice->setCurrentIndex(last);
    connect(cboDevice, &QComboBox::currentIndexChanged, this,
            &AcquireOptionsDialog::cboDevice_Click);
    connect(cmdScan, &QPushButton::clicked, this, &AcquireOptionsDialog::cmdScan_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &AcquireOptionsDialog::cmdCancel_Click);
    connect(&mSession, &scanner::ScanSession::pageScanned, this, [this](const QImage&, int number) {
        lblStatus->setText(QStringLiteral("Page %1 received.").arg(number));
    });
    connect(&mSession, &scanner::ScanSession::finished, this, &AcquireOptionsDialog::subFinished);
    cboDevice_Click();
}

void AcquireOptionsDialog::cboDevice_Click() {
    const QString device = cboDevice->currentData().toString();
    if (device.isEmpty()) {
        mSession.close();
        lblStatus->setText(QStringLiteral("No scanner or camera was found."));
    } else if (!mSession.open(device)) {
        lblStatus->setText(mSession.errorText());
    } else {
        lastDevice() = device;
        lblStatus->clear();
    }
    subFillOptions();
}

void AcquireOptionsDialog::subFillOptions() {
    cboSource->clear();
    cboMode->clear();
    cboResolution->clear();
    if (mSession.isOpen()) {
        cboSource->addItems(mSession.sources());
        cboSource->setCurrentText(mSession.source());
        for (scanner::ScanMode mode : mSession.modes())
            cboMode->addItem(modeText(mode), int(mode));
        cboMode->setCurrentIndex(std::max(0, cboMode->findData(int(mSession.mode()))));
        const int current = mSession.resolution();
        for (int dpi : mSession.resolutions())
            cboResolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
        if (cboResolution->findData(current) < 0 && current > 0)
            cboResolution->addItem(QStringLiteral("%1 dpi").arg(current), current);
        cboResolution->setCurrentIndex(std::max(0, cboResolution->findData(current)));
    }
    subSetScanning(false);
}

void AcquireOptionsDialog::subSetScanning(bool scanning) {
    const bool open = mSession.isOpen();
    cboDevice->setEnabled(!scanning);
    cboSource->setEnabled(!scanning && open && cboSource->count() > 0);
    cboMode->setEnabled(!scanning && open && cboMode->count() > 0);
    cboResolution->setEnabled(!scanning && open && cboResolution->count() > 0);
    cmdScan->setEnabled(!scanning && open);
}

void AcquireOptionsDialog::cmdScan_Click() {
    if (!mSession.isOpen() || mSession.isScanning())
        return;
    scanner::ScanOptions options;
    options.source = cboSource->currentText();
    if (cboMode->currentIndex() >= 0)
        options.mode = scanner::ScanMode(cboMode->currentData().toInt());
    options.resolution = cboResolution->currentData().toInt();
    if (!mSession.apply(options) || !mSession.start()) {
        lblStatus->setText(mSession.errorText());
        return;
    }
    lblStatus->setText(QStringLiteral("Scanning..."));
    subSetScanning(true);
}

void AcquireOptionsDialog::cmdCancel_Click() {
    reject();
}

void AcquireOptionsDialog::reject() {
    // A scan under way is stopped first; the dialog closes when it has stopped.
    if (mSession.isScanning()) {
        lblStatus->setText(QStringLiteral("Stopping..."));
        mSession.cancel();
        return;
    }
    QDialog::reject();
}

void AcquireOptionsDialog::subFinished(scanner::ScanOutcome outcome, const QString& message) {
    if (outcome == scanner::ScanOutcome::Failed) {
        lblStatus->setText(message);
        subSetScanning(false);
        return;
    }
    accept();
}

// The image box's acquisition runs its dialog through this, so its own file needs no widgets.
bool runAcquireDialog(scanner::ScanSession& session) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    AcquireOptionsDialog dialog(session, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
