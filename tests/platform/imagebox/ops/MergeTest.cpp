/*
 * Checks imageops::merge, which draws a picture over an image according to options given as style,
 * point, transparency and key colour, in that order. Most cases lay a 30 x 20 grey picture with a
 * white top-left marker over a 100 x 80 black image. They then check where markers land, which
 * pixels are covered and which stay black.
 */
#include "Merge.h"

#include "OpsTestHelpers.h"

#include <gtest/gtest.h>

using namespace imageops;
using namespace opstest;

namespace {
constexpr QRgb kImage = 0xFF000000u;
constexpr QRgb kPicture = 0xFF808080u;
constexpr QRgb kMarker = 0xFFFFFFFFu;

// A 30 x 20 grey picture whose top-left pixel is white.
QImage picture() {
    QImage image = filled(30, 20, kPicture);
    image.setPixel(0, 0, kMarker);
    return image;
}
} // namespace

TEST(Merge, StylesPlaceThePictureWhereTheySay) {
    const struct {
        MergeStyle style;
        QPoint point;
        std::vector<QPoint> markers;
        std::vector<QPoint> covered;
        std::vector<QPoint> untouched;
    } cases[] = {
        {MergeStyle::Centred, {}, {{35, 30}}, {{64, 49}}, {{34, 30}, {65, 30}}},
        {MergeStyle::AtPoint, {10, 15}, {{10, 15}}, {{39, 34}}, {{9, 15}, {40, 15}}},
        {MergeStyle::AtPoint, {85, -5}, {}, {{99, 0}, {85, 14}}, {{84, 0}, {85, 15}}}, // clipped
        {MergeStyle::Tiled,
         {50, 50},
         {{0, 0}, {30, 0}, {90, 0}, {0, 20}, {90, 60}},
         {{99, 79}},
         {}},
        {MergeStyle::Wrapped,
         {90, 70},
         {{90, 70}},
         {{5, 5}, {99, 79}, {5, 75}, {95, 5}},
         {{20, 10}, {50, 40}}},
    };
    for (const auto& c : cases) {
        const ImageResult result =
            merge(filled(100, 80, kImage), picture(), {c.style, c.point, 0.0, {}});
        ASSERT_TRUE(result.ok());
        for (const QPoint& at : c.markers)
            EXPECT_EQ(result.image.pixel(at), kMarker)
                << int(c.style) << " marker " << at.x() << "," << at.y();
        for (const QPoint& at : c.covered)
            EXPECT_NE(result.image.pixel(at), kImage)
                << int(c.style) << " covered " << at.x() << "," << at.y();
        for (const QPoint& at : c.untouched)
            EXPECT_EQ(result.image.pixel(at), kImage)
                << int(c.style) << " untouched " << at.x() << "," << at.y();
    }
}

TEST(Merge, TransparencyIsHowMuchTheImageShowsThrough) {
    const struct {
        double transparency;
        int grey;
    } cases[] = {{0, 128}, {25, 96}, {50, 64}, {100, 0}, {150, 0}};
    for (const auto& c : cases) {
        const QImage result = merge(filled(10, 10, kImage), filled(10, 10, kPicture),
                                    {MergeStyle::Centred, {}, c.transparency, {}})
                                  .image;
        EXPECT_NEAR(qRed(result.pixel(5, 5)), c.grey, 1) << c.transparency;
        // The result stays opaque whatever the transparency.
        EXPECT_EQ(qAlpha(result.pixel(5, 5)), 255);
    }
}

TEST(Merge, LeavesOutTheTransparentColourAndHonoursAlpha) {
    QImage logo = filled(10, 10, 0xFF00FF00u); // green background, red dot
    logo.setPixel(5, 5, 0xFFFF0000u);
    const QImage keyed =
        merge(filled(10, 10, kImage), logo, {MergeStyle::Centred, {}, 0, 0xFF00FF00u}).image;
    EXPECT_EQ(keyed.pixel(0, 0), kImage);
    EXPECT_EQ(keyed.pixel(5, 5), 0xFFFF0000u);

    const QImage halfAlpha = filled(10, 10, 0x80FFFFFFu, QImage::Format_ARGB32);
    // Default options with half-alpha white over black give about 128.
    const QImage blended = merge(filled(10, 10, kImage), halfAlpha, {}).image;
    EXPECT_NEAR(qRed(blended.pixel(3, 3)), 128, 1);
    EXPECT_FALSE(merge(filled(10, 10, kImage), QImage(), {}).ok());
}
