// The windows the image box shows when no replacement is installed: the print dialog and the
// save dialog. Kept apart so the box's logic includes no widget header.
#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

bool defaultPrintDialog(QPrinter& printer) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true; // no windows in a program without widgets: print with the settings given
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

QString defaultSaveDialog(const QString& title) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    return QFileDialog::getSaveFileName(
        nullptr, title, QString(),
        QStringLiteral("JPEG (*.jpg *.jpeg *.jpe);;PNG (*.png);;TIFF (*.tif *.tiff);;BMP (*.bmp);;"
                       "GIF (*.gif);;PCX (*.pcx);;WBMP (*.wbmp);;PSD (*.psd);;PDF (*.pdf)"));
}
