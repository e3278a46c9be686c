// Shown pictures in the screen's colours: a wide-gamut profile's numbers are converted to sRGB as
// ImageMagick converts them; a picture without a profile, with sRGB's or with one that cannot be
// used stays as it is.
#include "ScreenColours.h"

#include "TestSupport.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ScreenColours, WideGamutNumbersBecomeTheReferenceSrgbAndOtherPicturesStayAsTheyAre) {
    const QImage picture = testsupport::colourQuadrants(64);
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray profile;
    } wide[] = {
        {"ProPhoto, version 2", testsupport::proPhotoProfile(2)},
        {"ProPhoto, version 4", testsupport::proPhotoProfile(4)},
        {"Adobe RGB, version 2", QColorSpace(QColorSpace::AdobeRgb).iccProfile()},
    };
    for (const auto& c : wide) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(screencolours::changesColours(c.profile));
        const QImage shown = screencolours::toScreen(picture, c.profile);
        // The reference: the same numbers taken in the profile by ImageMagick.
        const QString file = dir.filePath(QStringLiteral("numbers.png"));
        ASSERT_TRUE(picture.save(file));
        const QImage reference = testsupport::imageMagickInSrgb(file, c.profile);
        if (reference.isNull())
            GTEST_SKIP() << "ImageMagick is not installed";
        for (const double x : {0.25, 0.75})
            for (const double y : {0.25, 0.75}) {
                EXPECT_NE(testsupport::colourAt(shown, x, y), testsupport::colourAt(picture, x, y));
                EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(shown, x, y),
                                                    testsupport::colourAt(reference, x, y), 2))
                    << std::hex << testsupport::colourAt(shown, x, y) << " "
                    << testsupport::colourAt(reference, x, y);
            }
    }

    // Alpha is kept, and the picture's own format.
    QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(3, 3, qRgba(230, 120, 20, 77));
    const QImage shown = screencolours::toScreen(translucent, wide[0].profile);
    EXPECT_EQ(shown.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 77);

    const struct {
        const char* what;
        QByteArray profile;
    } unchanged[] = {
        {"none", {}},
        {"sRGB", QColorSpace(QColorSpace::SRgb).iccProfile()},
        {"damaged", wide[0].profile.left(wide[0].profile.size() / 2)},
        {"not a profile", QByteArray(600, 'x')},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(screencolours::changesColours(c.profile));
        EXPECT_EQ(screencolours::toScreen(picture, c.profile), picture);
    }
}
