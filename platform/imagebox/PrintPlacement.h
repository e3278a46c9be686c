#pragma once
// Where a printed image lands on the printable area, and which way the page is turned, as plain
// values.
//
// Shared by the box's own print and the program's batch print, so both place an image alike.
#include <QRectF>
#include <QSizeF>

struct PrintPlacement {
    bool fit = false;          // fit the image to the area, keeping its shape
    bool centre = false;       // centre it; otherwise the offsets below place it
    double scalePercent = 100; // when not fitted; 0 or less counts as 100
    // The image's pixels per inch on paper. 0 or less prints the image at its own size (96 pixels
    // to the inch), shrunk to the area when it would not fit there.
    int dotsPerInch = 0;
    double leftInches = 0;
    double topInches = 0;
};

// The image's rectangle in device pixels on an area of `area` device pixels of a device printing
// `deviceDpi` pixels to the inch. Empty when the image or the area is empty.
QRectF fncPrintPlacement(QSizeF imageSize, QSizeF area, double deviceDpi,
                         const PrintPlacement& placement);

// The stored orientation (-1 as the image's shape, 0 portrait, 1 landscape) after a print dialog
// whose page was turned to `landscapeBefore` and came back `landscapeAfter`. "As the image" stays
// unless the user turned the page in the dialog; a fixed orientation follows the dialog.
int fncOrientationAfterDialog(int stored, bool landscapeBefore, bool landscapeAfter);
