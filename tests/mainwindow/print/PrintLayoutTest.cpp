// Page layout of the prints as a table of plain sizes, and the settings' trip through the options.
#include "PrintLayout.h"

#include "PrintPlacement.h"
#include "modINI.h"

#include <gtest/gtest.h>

using namespace printlayout;

TEST(PrintLayout, ImageRectangleOnThePage) {
    const auto options = [](bool fit, bool centre, int dpi, double scale, double left, double top) {
        PrintOptions o;
        o.fit = fit;
        o.centre = centre;
        o.dotsPerInch = dpi;
        o.scalePercent = scale;
        o.leftInches = left;
        o.topInches = top;
        return o;
    };
    const struct {
        const char* what;
        QSizeF image;
        QSizeF area;
        double deviceDpi;
        PrintOptions options;
        QRectF expected;
    } cases[] = {
        {"own size: an image smaller than the paper keeps it",
         {480, 240},
         {9600, 12000},
         1200,
         options(false, false, 0, 100, 0, 0),
         {0, 0, 6000, 3000}},
        {"own size: an image wider than the paper shrinks to it",
         {960, 480},
         {9600, 12000},
         1200,
         options(false, false, 0, 100, 0, 0),
         {0, 0, 9600, 4800}},
        {"own size: shrunk to the room the offsets leave",
         {960, 480},
         {9600, 12000},
         1200,
         options(false, false, 0, 100, 1, 0),
         {1200, 0, 8400, 4200}},
        {"own size: a tall image shrinks to the paper's height, centred",
         {1000, 2000},
         {9600, 12000},
         1200,
         options(false, true, 0, 100, 0, 0),
         {1800, 0, 6000, 12000}},
        {"an asked resolution is kept on paper too small for it",
         {960, 480},
         {9600, 12000},
         1200,
         options(false, false, 96, 100, 0, 0),
         {0, 0, 12000, 6000}},
        {"300 dpi at 50 % with offsets",
         {600, 300},
         {9600, 12000},
         1200,
         options(false, false, 300, 50, 0.5, 1),
         {600, 1200, 1200, 600}},
        {"fit a wide image into a tall area",
         {2000, 1000},
         {1000, 1500},
         600,
         options(true, false, 0, 100, 0, 0),
         {0, 0, 1000, 500}},
        {"fit and centre",
         {2000, 1000},
         {1000, 1500},
         600,
         options(true, true, 0, 100, 3, 3),
         {0, 500, 1000, 500}},
        {"centre overrides the offsets",
         {96, 96},
         {1200, 1200},
         600,
         options(false, true, 0, 100, 2, 2),
         {300, 300, 600, 600}},
        {"a scale of 0 prints at 100 %",
         {96, 48},
         {1200, 1200},
         600,
         options(false, false, 96, 0, 0, 0),
         {0, 0, 600, 300}},
        {"an empty image has no place",
         {0, 0},
         {1200, 1200},
         600,
         options(true, true, 0, 100, 0, 0),
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncImageOnPage(c.image, c.area, c.deviceDpi, c.options), c.expected) << c.what;
}

TEST(PrintLayout, OrientationFollowsTheImageOnlyWhenAsked) {
    PrintOptions options;
    EXPECT_TRUE(fncLandscape(options, {300, 200}));
    EXPECT_FALSE(fncLandscape(options, {200, 300}));
    EXPECT_FALSE(fncLandscape(options, {200, 200}));
    options.orientation = int(Orientation::Portrait);
    EXPECT_FALSE(fncLandscape(options, {300, 200}));
    options.orientation = int(Orientation::Landscape);
    EXPECT_TRUE(fncLandscape(options, {200, 300}));
}

TEST(PrintLayout, AsTheImageSurvivesADialogThatDidNotTurnThePage) {
    const struct {
        int stored;
        bool before, after;
        int expected;
    } cases[] = {
        {-1, true, true, -1}, {-1, false, false, -1}, {-1, true, false, 0},
        {-1, false, true, 1}, {0, false, false, 0},   {1, true, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncOrientationAfterDialog(c.stored, c.before, c.after), c.expected)
            << c.stored << " " << c.before << " " << c.after;
}

TEST(PrintLayout, SettingsSurviveTheOptionsAndByteFieldsAreGuarded) {
    setup::PrintSettings settings =
        modINI::fncDefaultSetup(modINI::fncDefaultsContext()).PrintSettings;
    PrintOptions options = fncOptionsFromSettings(settings);
    EXPECT_EQ(options.copies, 1);
    EXPECT_EQ(options.orientation, -1);
    EXPECT_EQ(options.scalePercent, 100.0);

    options.fit = true;
    options.centre = true;
    options.copies = 3;
    options.orientation = 1;
    options.leftInches = 0.25;
    options.topInches = 0.5;
    options.greyscale = 1;
    options.dotsPerInch = 300;
    options.scalePercent = 42.5;
    options.pageSize = 2;
    ASSERT_TRUE(fncStoreOptions(options, settings));
    const PrintOptions back = fncOptionsFromSettings(settings);
    EXPECT_TRUE(back.fit && back.centre);
    EXPECT_EQ(back.copies, 3);
    EXPECT_EQ(back.orientation, 1);
    EXPECT_EQ(back.leftInches, 0.25);
    EXPECT_EQ(back.topInches, 0.5);
    EXPECT_EQ(back.greyscale, 1);
    EXPECT_EQ(back.dotsPerInch, 300);
    EXPECT_EQ(back.scalePercent, 42.5);
    EXPECT_EQ(back.pageSize, 2);

    for (int bad : {256, -1}) {
        PrintOptions wrong = options;
        wrong.copies = 9;
        wrong.pageSize = bad;
        EXPECT_FALSE(fncStoreOptions(wrong, settings));
        EXPECT_EQ(settings.PrintOption138, 3) << "the record stays as it was";
    }
}
