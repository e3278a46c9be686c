/*
 * Wraps a QPrinter and a QPainter for one print job. The constructor turns the print options into
 * printer settings, and fncAskUser runs the print dialog and copies the user's choices back into
 * the options. fncPrintPage starts the painter on the first page and asks for a new page on each
 * later one. fncFinish ends the painter. Calls go in the order construct, optionally ask, print
 * pages, finish; the destructor ends a painter that is still active.
 */
#include "PrintJob.h"

#include "DialogService.h"
#include "PrintOptionsPage.h"
#include "PrintPlacement.h"

#include <QPageLayout>
#include <QPageSize>
#include <algorithm>

using namespace printlayout;

PrintJob::PrintJob(const PrintOptions& options, QSize firstImage) : mOptions(options) {
    // A stored count of 0 or below still prints one copy.
    mPrinter.setCopyCount(std::max(1, mOptions.copies));
    // Set before the dialog so that the dialog opens with the page already turned for the first
    // image.
    subTurnPage(firstImage);
    // PageSize::Printer, or any other value, leaves the printer's own paper size untouched.
    if (mOptions.pageSize == int(PageSize::A4))
        mPrinter.setPageSize(QPageSize(QPageSize::A4));
    else if (mOptions.pageSize == int(PageSize::Letter))
        mPrinter.setPageSize(QPageSize(QPageSize::Letter));
    // Any value other than 1 prints in colour.
    mPrinter.setColorMode(mOptions.greyscale == 1 ? QPrinter::GrayScale : QPrinter::Color);
}

PrintJob::~PrintJob() {
    if (mPainter.isActive())
        mPainter.end();
}

void PrintJob::subTurnPage(QSizeF image) {
    // With the orientation left to the image, an 800x600 image gives landscape and a square one
    // gives portrait.
    mPrinter.setPageOrientation(fncLandscape(mOptions, image) ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
}

// Read back from the printer's layout, so it reflects any turn the user made in the dialog's own
// pages.
bool PrintJob::fncLandscapePage() const {
    return mPrinter.pageLayout().orientation() == QPageLayout::Landscape;
}

bool PrintJob::fncAskUser(QWidget* owner) {
    // Taken before the dialog so fncOrientationAfterDialog can tell whether the paper was turned
    // there.
    const bool landscapeBefore = fncLandscapePage();
    PrintOptionsPage page(mOptions);
    const bool confirmed = shell::dialogs().printSetup(owner, mPrinter, {&page});
    // Saved before fncApply overwrites the orientation with the page's choice.
    const int storedOrientation = mOptions.orientation;
    mOptions = page.fncApply(mOptions);
    // The page's orientation wins when the user changed it there; otherwise turning the paper in
    // the dialog's own pages fixes the orientation, and leaving it keeps what was stored.
    if (!page.fncOrientationChanged())
        mOptions.orientation =
            fncOrientationAfterDialog(storedOrientation, landscapeBefore, fncLandscapePage());
    // Copies, colour and paper size are read back whether or not the dialog was confirmed.
    subReadChoices();
    return confirmed;
}

void PrintJob::subReadChoices() {
    // The printer's copy count is clamped to at least 1.
    mOptions.copies = std::max(1, mPrinter.copyCount());
    mOptions.greyscale = mPrinter.colorMode() == QPrinter::GrayScale ? 1 : 0;
    const QPageSize::PageSizeId size = mPrinter.pageLayout().pageSize().id();
    // Any paper other than A4 or Letter is stored as Printer, so a later job leaves the paper to
    // the printer.
    mOptions.pageSize = int(size == QPageSize::A4       ? PageSize::A4
                            : size == QPageSize::Letter ? PageSize::Letter
                                                        : PageSize::Printer);
}

bool PrintJob::fncPrintPage(const QImage& image) {
    if (image.isNull()) {
        mError = QStringLiteral("There is no image to print.");
        return false;
    }
    // Each page is turned for its own image when the orientation follows the image.
    subTurnPage(image.size());
    if (!mStarted) {
        // Only native printer output is checked for a valid printer; file output such as PDF skips
        // this check.
        if (mPrinter.outputFormat() == QPrinter::NativeFormat && !mPrinter.isValid()) {
            mError = QStringLiteral("No printer is available.");
            return false;
        }
        if (!mPainter.begin(&mPrinter)) {
            mError = QStringLiteral("The printer could not be started.");
            return false;
        }
        // Smooth scaling, because the image is almost always scaled into the target rectangle.
        mPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        mStarted = true;
    } else if (!mPrinter.newPage()) {
        mError = QStringLiteral("The printer refused a new page.");
        return false;
    }
    // The printable area of this page, which may be turned otherwise than the first one.
    const QRect area = mPrinter.pageLayout().paintRectPixels(mPrinter.resolution());
    mPainter.setViewport(0, 0, area.width(), area.height());
    mPainter.setWindow(0, 0, area.width(), area.height());
    const QRectF target =
        fncImageOnPage(image.size(), area.size(), mPrinter.resolution(), mOptions);
    // Greyscale is applied to the image here as well as through the printer's colour mode.
    const QImage picture =
        mOptions.greyscale == 1 ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    // A printer that cannot make copies itself gets one page per copy.
    const int pages = mPrinter.supportsMultipleCopies() ? 1 : std::max(1, mPrinter.copyCount());
    for (int copy = 0; copy < pages; ++copy) {
        // The first copy uses the page begun above; each further copy needs a new page.
        if (copy > 0 && !mPrinter.newPage()) {
            mError = QStringLiteral("The printer refused a new page.");
            return false;
        }
        mPainter.drawImage(target, picture);
    }
    return true;
}

bool PrintJob::fncFinish() {
    // A job that printed nothing succeeds, because there is no painter to end.
    if (!mStarted)
        return true;
    // Cleared first, so a second call returns true without ending the painter again.
    mStarted = false;
    if (!mPainter.end() || mPrinter.printerState() == QPrinter::Error) {
        mError = QStringLiteral("Printing failed.");
        return false;
    }
    return true;
}
