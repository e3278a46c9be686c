#include "InkColours.h"

#include "ColourTransforms.h"
#include "Parallel.h"

namespace inkcolours {

namespace {

using colourtransforms::Transform;

cmsHTRANSFORM make(const QByteArray& profile) {
    cmsHPROFILE inks = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!inks)
        return nullptr;
    cmsHTRANSFORM to = nullptr;
    if (cmsGetColorSpace(inks) == cmsSigCmykData && cmsGetDeviceClass(inks) != cmsSigLinkClass) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Without the one-pixel cache a transform may run on several threads at once. The
        // samples are inverted, as the file stores them; the fourth byte of each pixel written
        // is left alone. The print's own colours, its paper white as white: the perceptual
        // tables toward the screen's profile would also lift its black to the screen's, and
        // every shade with it (a mid grey three levels darker than other programs show it).
        to = cmsCreateTransform(inks, TYPE_CMYK_8_REV, srgb, TYPE_BGRA_8,
                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(inks);
    return to;
}

std::shared_ptr<const Transform> transformFor(const QByteArray& profile) {
    if (profile.isEmpty())
        return nullptr;
    // Kept apart from the screen's transforms of RGB profiles.
    return colourtransforms::kept("inks" + colourtransforms::keyOf(profile),
                                  [&profile] { return make(profile); });
}

void byFormula(const std::uint8_t* cmyk, QRgb* line, int width) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        const int k = cmyk[3];
        line[x] = qRgb(cmyk[0] * k / 255, cmyk[1] * k / 255, cmyk[2] * k / 255);
    }
}

} // namespace

void toRgb(const std::uint8_t* cmyk, const QByteArray& profile, QImage& out) {
    const std::shared_ptr<const Transform> transform = transformFor(profile);
    const cmsHTRANSFORM to = transform ? transform->to : nullptr;
    const auto width = std::size_t(out.width());
    imageops::detail::forEachRow(out, to ? 40 : 2, [&](QRgb* line, int y) {
        const std::uint8_t* row = cmyk + std::size_t(y) * width * 4;
        if (!to) {
            byFormula(row, line, int(width));
            return;
        }
        cmsDoTransform(to, row, line, cmsUInt32Number(width));
        for (std::size_t x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    });
}

} // namespace inkcolours
