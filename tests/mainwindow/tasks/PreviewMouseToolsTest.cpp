// The preview's mouse tools without a window: the crop region a drag leaves on a preview at the
// image's own size and on a fitted one, in whichever direction it was drawn and however far past
// the picture; the eyedropper's pixel; and what switching the tools off leaves behind.
#include "PreviewMouseTools.h"

#include "ImageBox.h"

#include <gtest/gtest.h>

namespace {

QImage gradient(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40));
    return picture;
}

// A box showing a width x height image: fitted into fitBox when given, else at its own size.
void show(ImageBox& box, int width, int height, QSize fitBox = {}) {
    ASSERT_TRUE(box.setBitmapHandle(gradient(width, height)));
    box.setAutoZoom(fitBox.isValid());
    box.setZoom(100);
    if (fitBox.isValid())
        box.setBoxSize(fitBox.width(), fitBox.height());
}

PreviewMouseTools::Outcome drag(PreviewMouseTools& tools, QPoint from, QPoint to) {
    tools.fncMouseMove(from);
    tools.fncMouseDown(from);
    tools.fncMouseMove((from + to) / 2);
    tools.fncMouseMove(to);
    return tools.fncMouseUp(to);
}

} // namespace

TEST(PreviewMouseToolsTest, ACropDragLeavesTheRegionItEnclosedInEitherDirection) {
    struct Case {
        const char* what;
        QSize image;
        QSize fitBox; // invalid: shown at its own size
        QPoint from, to;
        std::optional<MouseCropRegion> region;
    };
    // 2000 x 1600 fills the 500 x 400 box.
    const FittedPreview fitted{{500, 400}, {500, 400}};
    const Case cases[] = {
        {"own size", {160, 120}, {}, {10, 20}, {60, 50}, MouseCropRegion{10, 20, 60, 50, {}}},
        {"own size, drawn up and left",
         {160, 120},
         {},
         {60, 50},
         {10, 20},
         MouseCropRegion{10, 20, 60, 50, {}}},
        {"fitted box larger than the image",
         {160, 120},
         fitted.box,
         {60, 20},
         {10, 50},
         MouseCropRegion{10, 20, 60, 50, {}}},
        {"fitted",
         {2000, 1600},
         fitted.box,
         {100, 50},
         {400, 300},
         MouseCropRegion{100, 50, 400, 300, fitted}},
        {"fitted, drawn up and left",
         {2000, 1600},
         fitted.box,
         {400, 300},
         {100, 50},
         MouseCropRegion{100, 50, 400, 300, fitted}},
        {"own size, past the right and bottom edges",
         {160, 120},
         {},
         {100, 80},
         {200, 150},
         MouseCropRegion{100, 80, 160, 120, {}}},
        {"fitted, from beyond the top left",
         {2000, 1600},
         fitted.box,
         {100, 50},
         {-20, -10},
         MouseCropRegion{0, 0, 100, 50, fitted}},
        {"own size, a click", {160, 120}, {}, {30, 30}, {30, 30}, std::nullopt},
        {"own size, wholly outside", {160, 120}, {}, {170, 10}, {190, 60}, std::nullopt},
        {"fitted, a line", {2000, 1600}, fitted.box, {30, 30}, {30, 200}, std::nullopt},
        {"fitted, of another shape than the box",
         {1600, 2000},
         fitted.box,
         {100, 50},
         {400, 300},
         MouseCropRegion{100, 50, 320, 300, FittedPreview{{500, 400}, {320, 400}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBox box;
        show(box, c.image.width(), c.image.height(), c.fitBox);
        PreviewMouseTools tools(box);
        tools.subArmCrop();
        EXPECT_EQ(tools.mode(), MouseMode::RectSelect) << "fitted or not";
        EXPECT_EQ(tools.fncMouseDown(c.from).startCaption, fncCropPointCaption(c.from));
        tools.fncMouseMove(c.to);
        const PreviewMouseTools::Outcome released = tools.fncMouseUp(c.to);
        EXPECT_TRUE(released.cropDragEnded);
        EXPECT_EQ(released.endCaption, fncCropPointCaption(c.to));
        EXPECT_FALSE(tools.cropArmed());
        EXPECT_EQ(tools.fncCropRegion(), c.region);
        EXPECT_EQ(box.image(), gradient(c.image.width(), c.image.height()))
            << "the pixels never carry the selection";
    }
}

TEST(PreviewMouseToolsTest, TheOwnSelectionKeepsFollowingItsHandlesAfterTheFirstDrag) {
    ImageBox box;
    show(box, 300, 200);
    PreviewMouseTools tools(box);
    tools.subArmCrop();
    drag(tools, {20, 20}, {120, 100});
    ASSERT_EQ(tools.selection().state(), RectSelection::State::Selected);
    EXPECT_FALSE(box.Overlay().empty());
    // The bottom-right handle dragged further: the region grows, the crop stays disarmed.
    EXPECT_EQ(tools.fncMouseMove({121, 101}).pointer, RectSelection::Pointer::SizeNWSE);
    tools.fncMouseDown({121, 101});
    tools.fncMouseMove({150, 130});
    EXPECT_FALSE(tools.fncMouseUp({150, 130}).cropDragEnded);
    EXPECT_EQ(tools.fncCropRegion(), (MouseCropRegion{20, 20, 150, 130, {}}));
    // Clearing erases frame and handles but keeps the region for a second preview.
    tools.subClearSelection();
    EXPECT_TRUE(box.Overlay().empty());
    EXPECT_EQ(tools.mode(), MouseMode::None);
    EXPECT_TRUE(tools.fncCropRegion().has_value());
    tools.subReset();
    EXPECT_FALSE(tools.fncCropRegion().has_value());
}

TEST(PreviewMouseToolsTest, SwitchingCropOffBeforeADragLeavesNoToolArmed) {
    for (const QSize fitBox : {QSize(), QSize(100, 80)}) {
        ImageBox box;
        show(box, 400, 320, fitBox);
        PreviewMouseTools tools(box);
        tools.subArmCrop();
        tools.subDisarmCrop();
        EXPECT_EQ(tools.mode(), MouseMode::None);
        EXPECT_EQ(tools.selection().state(), RectSelection::State::Idle);
        EXPECT_FALSE(box.RectSelectActive());
        const PreviewMouseTools::Outcome released = drag(tools, {10, 10}, {60, 60});
        EXPECT_FALSE(released.cropDragEnded);
        EXPECT_FALSE(tools.fncCropRegion().has_value());
        EXPECT_TRUE(box.Overlay().empty());
    }
}

TEST(PreviewMouseToolsTest, TheEyedropperTakesTheImagePixelUnderThePointer) {
    ImageBox box;
    show(box, 2000, 1600, QSize(500, 400));
    ASSERT_EQ(box.ViewWidth(), 500);
    PreviewMouseTools tools(box);
    EXPECT_FALSE(tools.fncMouseDown({101, 30}).colour) << "only while the eyedropper is on";
    tools.subSetEyedropper(true);
    // Displayed column 101 of an image shown at a quarter is image column 404.
    EXPECT_EQ(tools.fncMouseDown({101, 30}).colour, box.PixelColor(404, 120));
    EXPECT_EQ(tools.fncMouseMove({3, 399}).colour, box.PixelColor(12, 1596));
    tools.subSetEyedropper(false);
    EXPECT_FALSE(tools.fncMouseMove({101, 30}).colour);

    ImageBox empty; // nothing shown: no division by a zero size, no colour
    PreviewMouseTools none(empty);
    none.subSetEyedropper(true);
    EXPECT_FALSE(none.fncMouseDown({10, 10}).colour);
    EXPECT_FALSE(fncImagePixelAt(empty, {10, 10}));
}

TEST(PreviewMouseToolsTest, CropPointCaptions) {
    EXPECT_EQ(fncCropPointCaption({10, 20}), QStringLiteral("X : 10 ; Y : 20"));
    EXPECT_EQ(fncCropPointCaption({-4, 0}), QStringLiteral("X : -4 ; Y : 0"));
}
