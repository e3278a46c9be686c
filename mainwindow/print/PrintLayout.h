#pragma once
// Print options and where an image lands on a page, as plain values.
//
// PrintOptions are the ten print settings the program carries between runs, with the meaning the
// image box gives them; the functions here turn them and plain sizes into the page's orientation
// and the image's rectangle, so the layout is tested without a printer.
#include "SetupRecord.h"

#include <QRectF>
#include <QSizeF>

namespace printlayout {

enum class Orientation { AsImage = -1, Portrait = 0, Landscape = 1 };
enum class PageSize { Printer = 0, A4 = 1, Letter = 2 };

struct PrintOptions {
    bool fit = false;    // fit the image to the printable area
    bool centre = false; // centre it on the page
    int copies = 1;
    int orientation = int(Orientation::AsImage);
    double leftInches = 0.0; // offsets when not centred
    double topInches = 0.0;
    int greyscale = 0;   // 0 colour, 1 greyscale
    int dotsPerInch = 0; // the image's pixels per inch; 0 = its own size, shrunk to the page
    double scalePercent = 100.0;
    int pageSize = int(PageSize::Printer);
};

PrintOptions fncOptionsFromSettings(const setup::PrintSettings& settings);
// Writes the options back into the record; false (the record unchanged) when a value does not fit
// its field: the colour mode and the page size are stored as bytes.
bool fncStoreOptions(const PrintOptions& options, setup::PrintSettings& settings);

// Whether the page is turned for an image of this size.
bool fncLandscape(const PrintOptions& options, QSizeF imageSize);

// The image's rectangle in device pixels on a printable area of `area` device pixels whose device
// prints `deviceDpi` pixels to the inch. Fitting keeps the image's shape; otherwise the image is
// printed at dotsPerInch and scalePercent. Centring overrides the offsets.
QRectF fncImageOnPage(QSizeF imageSize, QSizeF area, double deviceDpi, const PrintOptions& options);

} // namespace printlayout
