// Printing the image box's image with its print settings.
#include "ImageBox.h"
#include "PrintPlacement.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace {

ImageBox::PrintDialogHook& printDialogHook() {
    static ImageBox::PrintDialogHook hook;
    return hook;
}

} // namespace

// Defined with the widget dialogs: the platform's print dialog.
bool defaultPrintDialog(QPrinter& printer);

void ImageBox::setPrintDialog(PrintDialogHook hook) {
    printDialogHook() = std::move(hook);
}

int ImageBox::PrintImage() {
    if (!requireImage())
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFileName);
    }
    printer.setCopyCount(std::max(1, PrintOption138));
    const bool landscape =
        PrintOption135 == 1 || (PrintOption135 < 0 && ImageWidth() > ImageHeight());
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (PrintOption136 == 1)
        printer.setPageSize(QPageSize(QPageSize::A4));
    else if (PrintOption136 == 2)
        printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setColorMode(PrintOption132 == 1 ? QPrinter::GrayScale : QPrinter::Color);

    if (PrintOption137) {
        const bool accepted =
            printDialogHook() ? printDialogHook()(printer) : defaultPrintDialog(printer);
        // What the user chose in the dialog stays for the next print.
        PrintOption138 = std::max(1, printer.copyCount());
        PrintOption135 =
            fncOrientationAfterDialog(PrintOption135, landscape,
                                      printer.pageLayout().orientation() == QPageLayout::Landscape);
        PrintOption132 = printer.colorMode() == QPrinter::GrayScale ? 1 : 0;
        if (!accepted) {
            fail(ImageBoxErrorCode::Cancelled, tr("Printing was cancelled."));
            return 0;
        }
    }
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) {
        fail(ImageBoxErrorCode::PrintFailed, tr("No printer is available."));
        return 0;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        fail(ImageBoxErrorCode::PrintFailed, tr("The printer could not be started."));
        return 0;
    }
    const QRect area = painter.viewport();
    PrintPlacement placement;
    placement.fit = PrintOption141;
    placement.centre = PrintOption140;
    placement.scalePercent = PrintOption139;
    placement.dotsPerInch = PrintOption283;
    placement.leftInches = PrintOption133;
    placement.topInches = PrintOption134;
    const QRectF target =
        fncPrintPlacement(m_image.size(), area.size(), printer.resolution(), placement);
    const QImage picture = printer.colorMode() == QPrinter::GrayScale
                               ? m_image.convertToFormat(QImage::Format_Grayscale8)
                               : m_image;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A printer that cannot make copies itself gets one page per copy.
    const int pages = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int copy = 0; copy < pages; ++copy) {
        if (copy > 0)
            printer.newPage();
        painter.drawImage(target, picture);
    }
    if (!painter.end()) {
        fail(ImageBoxErrorCode::PrintFailed, tr("Printing failed."));
        return 0;
    }
    clearError();
    return 1;
}
