/*
 * Builds a non-modal progress window with a status line, a message line, a progress bar and a
 * Cancel button. The Cancel button, a close from the window frame and Escape all lead to
 * cmdCancel_Click, which changes the status text and sets modMain::gCancel; a close requested by
 * code is accepted.
 */
#include "frmStatus.h"

#include "modGlobalErrorHandling.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmStatus::frmStatus(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Processing..."));
    setModal(false);

    lblStatus =
        new QLabel(QStringLiteral("Please wait..... your request is being processed"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    // Both labels show plain text, so characters in a message are never read as rich-text markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setMinimumWidth(360);
    lblMessage->setTextFormat(Qt::PlainText);
    pbQueue = new QProgressBar(this);
    pbQueue->setObjectName(QStringLiteral("pbQueue"));
    pbQueue->setTextVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmStatus::cmdCancel_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(lblMessage);
    layout->addWidget(pbQueue);
    layout->addLayout(buttons);
}

void frmStatus::cmdCancel_Click() {
    // Pending events are processed before the status text changes and the flag is set.
    QCoreApplication::processEvents();
    lblStatus->setText(QStringLiteral("Please wait...... cancelling operation"));
    modMain::gCancel = true;
}

void frmStatus::closeEvent(QCloseEvent* event) {
    // A non-spontaneous close comes from the program calling close(); a spontaneous one comes from
    // the window system, as when the user clicks the frame's close button.
    if (!event->spontaneous()) {
        event->accept(); // the operation closes its window
        return;
    }
    event->ignore();
    cmdCancel_Click();
}

// Escape asks to cancel like the button; only the operation closes the window.
void frmStatus::reject() {
    cmdCancel_Click();
}
