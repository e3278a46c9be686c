// A CMYK JPEG made for print carries its press's profile, and its inks mean what that profile says:
// read by a plain formula, a mid grey showed darker and colder and every colour oversaturated, on
// the screen and in what the batch wrote. Every road shows the colours the profile gives, as
// ImageMagick reads them (the print on its paper); the file is made as print workflows make it, by
// ImageMagick converting an sRGB picture to a press profile (one made here, so that the test needs
// none installed).
#include "RoadReadings.h"
#include "TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

// A press's ink: a fraction of coverage prints darker than its number (dot gain).
double printed(double ink) {
    return 1.0 - std::pow(1.0 - ink, 1.6);
}
double inkFor(double coverage) {
    return 1.0 - std::pow(1.0 - std::clamp(coverage, 0.0, 1.0), 1.0 / 1.6);
}

struct Conversions {
    cmsHTRANSFORM toLab;
    cmsHTRANSFORM fromLab;
};

// The sRGB colour (0 to 1) inks (0 to 1, 0 no ink) print as; magenta takes a little blue too.
void inksToRgb(const double cmyk[4], double rgb[3]) {
    const double black = 1.0 - printed(cmyk[3]);
    rgb[0] = (1.0 - printed(cmyk[0])) * black;
    rgb[1] = (1.0 - printed(cmyk[1])) * black;
    rgb[2] = (1.0 - printed(cmyk[2])) * black * (1.0 - 0.08 * printed(cmyk[1]));
}

int inksToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const double cmyk[4] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
    double rgb[3];
    inksToRgb(cmyk, rgb);
    cmsCIELab lab;
    cmsDoTransform(static_cast<Conversions*>(cargo)->toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

// Black takes what the three colours share; each colour what is left of its own.
int labToInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(static_cast<Conversions*>(cargo)->fromLab, &lab, rgb, 1);
    for (double& c : rgb)
        c = std::clamp(c, 0.0, 1.0);
    const double light = std::max({rgb[0], rgb[1], rgb[2]});
    const double black = inkFor(1.0 - light);
    for (int c = 0; c < 3; ++c)
        out[c] =
            cmsUInt16Number(std::lround(65535.0 * inkFor(light > 0 ? 1.0 - rgb[c] / light : 0.0)));
    out[3] = cmsUInt16Number(std::lround(65535.0 * black));
    return TRUE;
}

// A table sampled from `sampler`, between curves that change nothing, as the profile's tags lay
// out a table.
cmsPipeline* sampled(int points, int from, int to, cmsSAMPLER16 sampler, Conversions& cargo) {
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(from), cmsUInt32Number(to));
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(points),
                                             cmsUInt32Number(from), cmsUInt32Number(to), nullptr);
    cmsStageSampleCLut16bit(table, sampler, &cargo, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END,
                           cmsStageAllocToneCurves(nullptr, cmsUInt32Number(from), nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END,
                           cmsStageAllocToneCurves(nullptr, cmsUInt32Number(to), nullptr));
    return pipeline;
}

// An output profile of CMYK inks with tables both ways, as a press profile has.
bool writePressProfile(const QString& path) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    Conversions cargo{
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
        cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)};
    cmsHPROFILE press = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(press, 4.3);
    cmsSetDeviceClass(press, cmsSigOutputClass);
    cmsSetColorSpace(press, cmsSigCmykData);
    cmsSetPCS(press, cmsSigLabData);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Test press");
    cmsWriteTag(press, cmsSigProfileDescriptionTag, name);
    cmsWriteTag(press, cmsSigCopyrightTag, name);
    cmsMLUfree(name);
    cmsWriteTag(press, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* toPcs = sampled(11, 4, 3, inksToLab, cargo);
    cmsPipeline* toInks = sampled(33, 3, 4, labToInks, cargo);
    const bool written = cmsWriteTag(press, cmsSigAToB0Tag, toPcs) &&
                         cmsWriteTag(press, cmsSigBToA0Tag, toInks) &&
                         cmsSaveProfileToFile(press, QFile::encodeName(path).constData());
    cmsPipelineFree(toPcs);
    cmsPipelineFree(toInks);
    cmsCloseProfile(press);
    cmsDeleteTransform(cargo.toLab);
    cmsDeleteTransform(cargo.fromLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return written;
}

// Patches of a mid grey, light and dark greys, skin, sky, grass and strong colours.
QImage patches() {
    const QRgb colours[] = {qRgb(128, 128, 128), qRgb(200, 200, 200), qRgb(50, 50, 50),
                            qRgb(224, 172, 140), qRgb(110, 160, 220), qRgb(70, 140, 60),
                            qRgb(220, 40, 40),   qRgb(240, 220, 40)};
    QImage picture(32 * 8, 32, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int i = 0; i < 8; ++i)
        painter.fillRect(32 * i, 0, 32, 32, colours[i]);
    return picture;
}

TEST(InkProfile, ACmykJpegIsShownThroughItsProfileOnEveryRoad) {
    QTemporaryDir dir;
    const QString srgb = dir.filePath(QStringLiteral("srgb.icc"));
    const QString press = dir.filePath(QStringLiteral("press.icc"));
    {
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        ASSERT_TRUE(cmsSaveProfileToFile(profile, QFile::encodeName(srgb).constData()));
        cmsCloseProfile(profile);
    }
    ASSERT_TRUE(writePressProfile(press));
    const QString source = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(patches().save(source));
    const QString jpeg = dir.filePath(QStringLiteral("print.jpg"));
    testsupport::runProgram(QStringLiteral("convert"),
                            {source, QStringLiteral("-profile"), srgb, QStringLiteral("-profile"),
                             press, QStringLiteral("-quality"), QStringLiteral("95"), jpeg});
    const QString reference = dir.filePath(QStringLiteral("reference.png"));
    // The print's colours on its paper, as other programs show such a file.
    testsupport::runProgram(QStringLiteral("convert"),
                            {jpeg, QStringLiteral("-intent"), QStringLiteral("Relative"),
                             QStringLiteral("-profile"), srgb, reference});
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(256, 32));

    for (const roads::Road& road : roads::everyRoad(roads::kWholeThumbnail)) {
        SCOPED_TRACE(road.name);
        const roads::Reading reading = road.read(jpeg);
        ASSERT_EQ(reading.picture.size(), expected.size()) << reading.why.toStdString();
        // The middle of each patch, away from the edges the JPEG's blocks blur.
        for (int patch = 0; patch < 8; ++patch) {
            SCOPED_TRACE(patch);
            const QPoint at(32 * patch + 16, 16);
            const QRgb got = reading.picture.pixel(at);
            const QRgb want = expected.pixel(at);
            EXPECT_NEAR(qRed(got), qRed(want), 3);
            EXPECT_NEAR(qGreen(got), qGreen(want), 3);
            EXPECT_NEAR(qBlue(got), qBlue(want), 3);
        }
    }
}

} // namespace
