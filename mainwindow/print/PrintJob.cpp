#include "PrintJob.h"

#include "DialogService.h"

#include <QPageLayout>
#include <QPageSize>
#include <algorithm>

using namespace printlayout;

PrintJob::PrintJob(const PrintOptions& options, QSize firstImage) : mOptions(options) {
    mPrinter.setCopyCount(std::max(1, mOptions.copies));
    mPrinter.setPageOrientation(fncLandscape(mOptions, firstImage) ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
    if (mOptions.pageSize == int(PageSize::A4))
        mPrinter.setPageSize(QPageSize(QPageSize::A4));
    else if (mOptions.pageSize == int(PageSize::Letter))
        mPrinter.setPageSize(QPageSize(QPageSize::Letter));
    mPrinter.setColorMode(mOptions.greyscale == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

PrintJob::~PrintJob() {
    if (mPainter.isActive())
        mPainter.end();
}

bool PrintJob::fncAskUser(QWidget* owner) {
    const bool confirmed = shell::dialogs().printSetup(owner, mPrinter);
    subReadChoices();
    return confirmed;
}

void PrintJob::subReadChoices() {
    mOptions.copies = std::max(1, mPrinter.copyCount());
    mOptions.orientation =
        int(mPrinter.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                          : Orientation::Portrait);
    mOptions.greyscale = mPrinter.colorMode() == QPrinter::GrayScale ? 1 : 0;
    const QPageSize::PageSizeId size = mPrinter.pageLayout().pageSize().id();
    mOptions.pageSize = int(size == QPageSize::A4       ? PageSize::A4
                            : size == QPageSize::Letter ? PageSize::Letter
                                                        : PageSize::Printer);
}

bool PrintJob::fncPrintPage(const QImage& image) {
    if (image.isNull()) {
        mError = QStringLiteral("There is no image to print.");
        return false;
    }
    if (!mStarted) {
        if (mPrinter.outputFormat() == QPrinter::NativeFormat && !mPrinter.isValid()) {
            mError = QStringLiteral("No printer is available.");
            return false;
        }
        if (!mPainter.begin(&mPrinter)) {
            mError = QStringLiteral("The printer could not be started.");
            return false;
        }
        mPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        mStarted = true;
    } else if (!mPrinter.newPage()) {
        mError = QStringLiteral("The printer refused a new page.");
        return false;
    }
    const QRectF target =
        fncImageOnPage(image.size(), mPainter.viewport().size(), mPrinter.resolution(), mOptions);
    const QImage picture =
        mOptions.greyscale == 1 ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    // A printer that cannot make copies itself gets one page per copy.
    const int pages = mPrinter.supportsMultipleCopies() ? 1 : std::max(1, mPrinter.copyCount());
    for (int copy = 0; copy < pages; ++copy) {
        if (copy > 0 && !mPrinter.newPage()) {
            mError = QStringLiteral("The printer refused a new page.");
            return false;
        }
        mPainter.drawImage(target, picture);
    }
    return true;
}

bool PrintJob::fncFinish() {
    if (!mStarted)
        return true;
    mStarted = false;
    if (!mPainter.end() || mPrinter.printerState() == QPrinter::Error) {
        mError = QStringLiteral("Printing failed.");
        return false;
    }
    return true;
}
