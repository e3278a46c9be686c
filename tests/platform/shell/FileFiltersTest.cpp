#include "FileFilters.h"

#include <gtest/gtest.h>

using namespace shell;

TEST(FileFilters, BarListsBecomeOneQtEntryPerPair) {
    struct Case {
        QString barList;
        QStringList expected;
    };
    const Case cases[] = {
        {"Task basket file (*.tbf)|*.tbf", {"Task basket file (*.tbf)"}},
        {"Image basket favorite file (*.ibf)|*.ibf|Image basket description file (*.ibd)|*.ibd|",
         {"Image basket favorite file (*.ibf)", "Image basket description file (*.ibd)"}},
        {"Image basket formats (*.ibf;*.ibd)|*.ibf;*.ibd|", {"Image basket formats (*.ibf *.ibd)"}},
        {"All Image Files|*.bmp;*.jpg;*.jpeg|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg",
         {"All Image Files (*.bmp *.jpg *.jpeg)", "JPEG Files (*.jpg *.jpeg)"}},
        // A description whose parentheses name other patterns keeps them and gets its own.
        {"Pictures (screens)|*.png", {"Pictures (screens) (*.png)"}},
        {"", {}},
        {"Dangling description", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncQtFilters(c.barList), c.expected) << c.barList.toStdString();
}

TEST(FileFilters, FinalSaveNameAppliesTheChosenFiltersExtension) {
    struct Case {
        QString name;
        QString filter;
        QString expected;
    };
    const Case cases[] = {
        {"/tmp/basket", "Image basket favorite file (*.ibf)", "/tmp/basket.ibf"},
        {"/tmp/basket.ibf", "Image basket favorite file (*.ibf)", "/tmp/basket.ibf"},
        {"/tmp/basket.IBF", "Image basket favorite file (*.ibf)", "/tmp/basket.IBF"},
        {"/tmp/basket.ibd", "Image basket favorite file (*.ibf)", "/tmp/basket.ibd.ibf"},
        {"/tmp/photo.jpeg", "JPEG Files (*.jpg *.jpeg)", "/tmp/photo.jpeg"},
        {"/tmp/photo", "JPEG Files (*.jpg *.jpeg)", "/tmp/photo.jpg"},
        {"/tmp/anything", "All files (*.*)", "/tmp/anything"},
        {"/tmp/anything", "", "/tmp/anything"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncFinalSaveName(c.name, c.filter), c.expected) << c.name.toStdString();
}

TEST(FileFilters, ATypedExtensionIsFoundAmongTheFiltersOrToldAsNoneOfThem) {
    const QStringList filters{"JPEG (*.jpg *.jpeg *.jpe)", "PNG (*.png)", "TIFF (*.tif *.tiff)",
                              "All files (*.*)"};
    struct Case {
        QString name;
        QString typed;
        int filter;
    };
    const Case cases[] = {
        {"/tmp/x.png", ".png", 2},   {"/tmp/x.TIFF", ".TIFF", 3}, {"/tmp/x.jpe", ".jpe", 1},
        {"/tmp/x.webp", ".webp", 0}, {"/tmp/x.2024", "", 0},      {"/tmp/notes", "", 0},
        {"/tmp/.png", "", 2},        {"/a.b/x", "", 0},           {"/tmp/x.toolong", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fncTypedExtension(c.name), c.typed) << c.name.toStdString();
        EXPECT_EQ(fncFilterOfExtension(c.name, filters), c.filter) << c.name.toStdString();
    }
}
