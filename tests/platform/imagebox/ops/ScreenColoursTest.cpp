// Shown pictures in the screen's colours: a wide-gamut profile's numbers are converted to sRGB as
// ImageMagick converts them; a picture without a profile, with sRGB's or with one that cannot be
// used (damaged, or one that would blank the picture) stays as it is.
#include "ScreenColours.h"

#include "TestSupport.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

// The first call with a null buffer only asks for the size; the second writes the bytes. The
// profile is closed here, so callers must not use it afterwards.
QByteArray saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A ProPhoto-like matrix profile with tone curves of `gamma`, changed by `damage` before it is
// written.
QByteArray matrixProfile(double gamma, const std::function<void(cmsHPROFILE)>& damage = {}) {
    // White point at D50, the illuminant ICC matrix profiles are built around.
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    // One curve serves all three channels; it is freed once the profile has been created from it.
    cmsToneCurve* curves[] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    // The damage is applied to the open profile before saving, so the written bytes carry the
    // changed tags.
    if (damage)
        damage(profile);
    return saved(profile);
}

// A scanner's profile whose table gives one near-white colour for every input.
QByteArray constantTableProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    // 2 × 2 × 2 grid points with 3 outputs each gives 24 entries, and the loop writes the same
    // three values at every point. Whatever the input, the table answers with one colour.
    cmsUInt16Number table[2 * 2 * 2 * 3];
    for (std::size_t i = 0; i < std::size(table); i += 3) {
        table[i] = 0xF800;
        table[i + 1] = table[i + 2] = 0x8000;
    }
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    // A colour lookup table with 2 grid points per axis, 3 inputs and 3 outputs, as the scanner's
    // device-to-Lab table.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, table));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    // An input profile still needs a media white point, or lcms may refuse the profile before its
    // table is ever tried.
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return saved(profile);
}

} // namespace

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
        // Each wide-gamut profile must be reported as changing colours before its conversion is
        // compared.
        EXPECT_TRUE(screencolours::changesColours(c.profile));
        const QImage shown = screencolours::toScreen(picture, c.profile);
        // The reference: the same numbers taken in the profile by ImageMagick.
        const QString file = dir.filePath(QStringLiteral("numbers.png"));
        ASSERT_TRUE(picture.save(file));
        const QImage reference = testsupport::imageMagickInSrgb(file, c.profile);
        // GTEST_SKIP ends the whole test here, so the remaining profiles and the unchanged cases
        // below are not checked either.
        if (reference.isNull())
            GTEST_SKIP() << "ImageMagick is not installed";
        // The four quadrant centres, each well inside one colour of colourQuadrants.
        for (const double x : {0.25, 0.75})
            for (const double y : {0.25, 0.75}) {
                // The shown colour must differ from the input. Otherwise a toScreen that returned
                // the picture untouched could pass whenever the reference happened to be close.
                EXPECT_NE(testsupport::colourAt(shown, x, y), testsupport::colourAt(picture, x, y));
                EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(shown, x, y),
                                                    testsupport::colourAt(reference, x, y), 2))
                    << std::hex << testsupport::colourAt(shown, x, y) << " "
                    << testsupport::colourAt(reference, x, y);
            }
    }

    // Alpha is kept, and the picture's own format.
    QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
    // One partly transparent pixel, to check that alpha survives the conversion unchanged.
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
        {"an all-zero matrix (all black)",
         matrixProfile(1.8,
                       [](cmsHPROFILE profile) {
                           // Zero colorants send every colour to black, so showing through this
                           // profile would blank the picture.
                           cmsCIEXYZ zero{0, 0, 0};
                           for (const auto tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                                  cmsSigBlueColorantTag})
                               cmsWriteTag(profile, tag, &zero);
                       })},
        {"tone curves of gamma 0 (all white)", matrixProfile(0.0)},
        {"a table of one colour", constantTableProfile()},
        {"a matrix that cannot be inverted (green is red)",
         matrixProfile(1.8,
                       [](cmsHPROFILE profile) {
                           // Copying red's colorant into green gives two equal matrix columns, so
                           // the matrix cannot be inverted back to the profile's RGB.
                           const cmsCIEXYZ red = *static_cast<const cmsCIEXYZ*>(
                               cmsReadTag(profile, cmsSigRedColorantTag));
                           cmsWriteTag(profile, cmsSigGreenColorantTag, &red);
                       })},
    };
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(screencolours::changesColours(c.profile));
        // Each of these must give back an image equal to the input, pixels and format both.
        EXPECT_EQ(screencolours::toScreen(picture, c.profile), picture);
    }
}
