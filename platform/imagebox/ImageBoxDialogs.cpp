// The windows the image box shows when no replacement is installed: the print dialog and the
// save dialog. Kept apart so the box's logic includes no widget header.
#include "DialogService.h"

#include <QApplication>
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
    // Through the program's dialog service: a name typed without an extension gets the chosen
    // format's, one typed with the extension of another format offered is saved in that format,
    // one with an extension of none is asked about, and an existing file is replaced only after
    // the user said so.
    shell::FileRequest request;
    request.owner = QApplication::activeWindow();
    request.title = title;
    request.typedExtensionChoosesFilter = true;
    request.filters = QStringList{QStringLiteral("JPEG (*.jpg *.jpeg *.jpe)"),
                                  QStringLiteral("PNG (*.png)"),
                                  QStringLiteral("TIFF (*.tif *.tiff)"),
                                  QStringLiteral("BMP (*.bmp)"),
                                  QStringLiteral("GIF (*.gif)"),
                                  QStringLiteral("PCX (*.pcx)"),
                                  QStringLiteral("WBMP (*.wbmp)"),
                                  QStringLiteral("PSD (*.psd)"),
                                  QStringLiteral("PDF (*.pdf)")};
    const shell::FileAnswer answer = shell::dialogs().askSaveFile(request);
    return answer.accepted ? answer.fileName : QString();
}
