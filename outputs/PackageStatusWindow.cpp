#include "PackageStatusWindow.h"

#include "frmStatus.h"

#include <QLabel>
#include <QProgressBar>

PackageStatusWindow::PackageStatusWindow(QWidget* owner)
    : mWindow(std::make_unique<frmStatus>(owner)) {
    mWindow->setAttribute(Qt::WA_DeleteOnClose, false);
}

PackageStatusWindow::~PackageStatusWindow() {
    mWindow->close();
}

void PackageStatusWindow::setStatus(const QString& text) {
    mWindow->lblStatus->setText(text);
    // Shown once the build starts, after any question about the output file.
    if (!mWindow->isVisible())
        mWindow->show();
}

void PackageStatusWindow::setMessage(const QString& text) {
    mWindow->lblMessage->setText(text);
}

void PackageStatusWindow::setMaximum(int maximum) {
    mWindow->pbQueue->setMaximum(maximum);
}

void PackageStatusWindow::setValue(int value) {
    mWindow->pbQueue->setValue(value);
}

void PackageStatusWindow::setProgressBarVisible(bool visible) {
    mWindow->pbQueue->setVisible(visible);
}
