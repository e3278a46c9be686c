/*
 * Converts between the stored print settings record and PrintOptions, and answers the two layout
 * questions, page orientation and the image's rectangle. The rectangle itself is computed by
 * fncPrintPlacement from a PrintPlacement built out of the options.
 */
#include "PrintLayout.h"

#include "PrintPlacement.h"

#include <limits>

namespace printlayout {

// A plain field copy with no range checks; PrintJob clamps the copy count and the page maps
// unknown orientations.
PrintOptions fncOptionsFromSettings(const setup::PrintSettings& settings) {
    PrintOptions options;
    options.fit = settings.PrintOption141;
    options.centre = settings.PrintOption140;
    options.copies = settings.PrintOption138;
    options.orientation = settings.PrintOption135;
    options.leftInches = settings.PrintOption133;
    options.topInches = settings.PrintOption134;
    options.greyscale = settings.PrintOption132;
    options.dotsPerInch = settings.PrintOption283;
    options.scalePercent = settings.PrintOption139;
    options.pageSize = settings.PrintOption136;
    return options;
}

bool fncStoreOptions(const PrintOptions& options, setup::PrintSettings& settings) {
    // A value fits when it lies between 0 and the largest value of setup::Byte.
    const auto fitsByte = [](int value) {
        return value >= 0 && value <= std::numeric_limits<setup::Byte>::max();
    };
    // Both checks run before any field is written, so a greyscale of -1 returns false and leaves
    // the record exactly as it was.
    if (!fitsByte(options.greyscale) || !fitsByte(options.pageSize))
        return false;
    settings.PrintOption141 = options.fit;
    settings.PrintOption140 = options.centre;
    settings.PrintOption138 = options.copies;
    settings.PrintOption135 = options.orientation;
    settings.PrintOption133 = options.leftInches;
    settings.PrintOption134 = options.topInches;
    settings.PrintOption132 = setup::Byte(options.greyscale);
    settings.PrintOption283 = options.dotsPerInch;
    settings.PrintOption139 = options.scalePercent;
    settings.PrintOption136 = setup::Byte(options.pageSize);
    return true;
}

bool fncLandscape(const PrintOptions& options, QSizeF imageSize) {
    if (options.orientation == int(Orientation::AsImage))
        return imageSize.width() > imageSize.height();
    // Every value other than AsImage and Landscape, including an out-of-range one such as 5, gives
    // portrait.
    return options.orientation == int(Orientation::Landscape);
}

QRectF fncImageOnPage(QSizeF imageSize, QSizeF area, double deviceDpi,
                      const PrintOptions& options) {
    // Only the placement fields are copied; copies, colour, orientation and page size do not
    // affect where the image lands.
    PrintPlacement placement;
    placement.fit = options.fit;
    placement.centre = options.centre;
    placement.scalePercent = options.scalePercent;
    placement.dotsPerInch = options.dotsPerInch;
    placement.leftInches = options.leftInches;
    placement.topInches = options.topInches;
    return fncPrintPlacement(imageSize, area, deviceDpi, placement);
}

} // namespace printlayout
