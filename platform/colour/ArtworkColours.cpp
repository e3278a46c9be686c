#include "ArtworkColours.h"

#include "ColourTransforms.h"
#include "ScreenColours.h"

namespace artworkcolours {

namespace {

std::shared_ptr<const colourtransforms::Transform> transformFor(const QByteArray& profile,
                                                                const QByteArray& from) {
    if (!screencolours::changesColours(profile))
        return nullptr;
    const QByteArray source = screencolours::changesColours(from) ? from : QByteArray();
    if (source == profile)
        return nullptr;
    // Kept apart from the screen's transforms of the same profiles, which run the other way.
    const QByteArray key =
        "artwork" + colourtransforms::keyOf(source) + colourtransforms::keyOf(profile);
    return colourtransforms::kept(key, [&profile, &source]() -> cmsHTRANSFORM {
        cmsHPROFILE photo =
            cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
        cmsHPROFILE art = source.isEmpty() ? cmsCreate_sRGBProfile()
                                           : cmsOpenProfileFromMem(source.constData(),
                                                                   cmsUInt32Number(source.size()));
        const cmsHTRANSFORM made = photo && art ? colourtransforms::between(art, photo) : nullptr;
        if (art)
            cmsCloseProfile(art);
        if (photo)
            cmsCloseProfile(photo);
        return made;
    });
}

} // namespace

QRgb toPhoto(QRgb colour, const QByteArray& profile) {
    const auto transform = transformFor(profile, {});
    if (!transform || !transform->to)
        return colour;
    std::uint8_t pixel[4] = {std::uint8_t(qBlue(colour)), std::uint8_t(qGreen(colour)),
                             std::uint8_t(qRed(colour)), std::uint8_t(qAlpha(colour))};
    cmsDoTransform(transform->to, pixel, pixel, 1);
    return qRgba(pixel[2], pixel[1], pixel[0], pixel[3]);
}

QImage toPhoto(const QImage& artwork, const QByteArray& profile, const QByteArray& from) {
    return colourtransforms::converted(artwork, transformFor(profile, from).get());
}

} // namespace artworkcolours
