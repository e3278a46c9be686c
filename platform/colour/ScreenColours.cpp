#include "ScreenColours.h"

#include "ColourTransforms.h"

#include <array>
#include <cmath>

namespace screencolours {

namespace {

using colourtransforms::Transform;

// What a coarse grid of colours becomes through a transform.
enum class GridFate {
    Kept,      // every colour comes back within a level of itself: the profile is sRGB's, or as
               // good as
    Collapsed, // every colour becomes the same one: the profile's curves, matrix or tables are
               // empty or flat, and the picture would show as one blank colour
    Changed,
};

GridFate gridFate(cmsHTRANSFORM transform) {
    constexpr int kSteps = 9;
    std::uint8_t in[kSteps * kSteps * kSteps * 4];
    std::uint8_t out[sizeof in];
    std::size_t n = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b, n += 4) {
                in[n] = std::uint8_t(b * 255 / (kSteps - 1));
                in[n + 1] = std::uint8_t(g * 255 / (kSteps - 1));
                in[n + 2] = std::uint8_t(r * 255 / (kSteps - 1));
                in[n + 3] = 255;
            }
    cmsDoTransform(transform, in, out, kSteps * kSteps * kSteps);
    bool kept = true;
    bool collapsed = true;
    // Black and white may be pinned to the screen's own by the transform's tables, whatever the
    // profile makes of them: the rest of the grid tells whether it collapses.
    const std::uint8_t* one = out + 4; // the first colour neither black nor white
    for (std::size_t at = 0; at < n; at += 4) {
        const bool pinned = (in[at] == 0 || in[at] == 255) && in[at + 1] == in[at] &&
                            in[at + 2] == in[at];
        for (std::size_t c = 0; c < 3; ++c) {
            kept = kept && std::abs(int(in[at + c]) - int(out[at + c])) <= 1;
            collapsed = collapsed && (pinned || std::abs(int(one[c]) - int(out[at + c])) <= 1);
        }
    }
    return kept ? GridFate::Kept : collapsed ? GridFate::Collapsed : GridFate::Changed;
}

// Whether a matrix profile's primaries span no colour space: no colour of the screen could be
// told back from what the matrix makes of it.
bool singularMatrix(cmsHPROFILE profile) {
    if (!cmsIsMatrixShaper(profile))
        return false;
    std::array<const cmsCIEXYZ*, 3> columns{
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag)),
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag)),
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag))};
    for (const cmsCIEXYZ* column : columns)
        if (!column)
            return true;
    const cmsCIEXYZ& r = *columns[0];
    const cmsCIEXYZ& g = *columns[1];
    const cmsCIEXYZ& b = *columns[2];
    const double determinant = r.X * (g.Y * b.Z - g.Z * b.Y) - g.X * (r.Y * b.Z - r.Z * b.Y) +
                               b.X * (r.Y * g.Z - r.Z * g.Y);
    const auto length = [](const cmsCIEXYZ& v) { return std::hypot(v.X, v.Y, v.Z); };
    // Relative to the columns' lengths: primaries in a plane, however long, give next to none.
    const double scale = length(r) * length(g) * length(b);
    return !std::isfinite(determinant) || !(std::abs(determinant) > 1e-6 * scale);
}

cmsHTRANSFORM make(const QByteArray& profile) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!from)
        return nullptr;
    cmsHTRANSFORM to = nullptr;
    if (cmsGetColorSpace(from) == cmsSigRgbData && cmsGetDeviceClass(from) != cmsSigLinkClass &&
        !singularMatrix(from)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        to = colourtransforms::between(from, srgb);
        cmsCloseProfile(srgb);
        // A profile that changes nothing needs no work; a damaged one is shown by its numbers.
        if (to && gridFate(to) != GridFate::Changed) {
            cmsDeleteTransform(to);
            to = nullptr;
        }
    }
    cmsCloseProfile(from);
    return to;
}

std::shared_ptr<const Transform> transformFor(const QByteArray& profile) {
    if (profile.isEmpty())
        return nullptr;
    return colourtransforms::kept(colourtransforms::keyOf(profile),
                                  [&profile] { return make(profile); });
}

} // namespace

bool changesColours(const QByteArray& profile) {
    const std::shared_ptr<const Transform> transform = transformFor(profile);
    return transform && transform->to;
}

QImage toScreen(const QImage& picture, const QByteArray& profile) {
    return colourtransforms::converted(picture, transformFor(profile).get());
}

} // namespace screencolours
