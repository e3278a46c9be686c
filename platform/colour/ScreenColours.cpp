#include "ScreenColours.h"

#include "Parallel.h"

#include <QCryptographicHash>
#include <lcms2.h>
#include <list>
#include <memory>
#include <mutex>

namespace screencolours {

namespace {

// One transform a profile, made once: making one parses the profile and builds the tables the
// conversion runs on, some milliseconds; a folder of photos from one camera shares one.
struct Transform {
    QByteArray key;             // the profile's hash
    cmsHTRANSFORM to = nullptr; // null when the profile changes no colours
    ~Transform() {
        if (to)
            cmsDeleteTransform(to);
    }
};

constexpr std::size_t kKept = 8;
std::mutex g_lock;
std::list<std::shared_ptr<const Transform>> g_transforms; // the last used first

// Whether every colour of a coarse grid comes back within a level of itself: the profile is
// sRGB's, or as good as.
bool keepsColours(cmsHTRANSFORM transform) {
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
    for (std::size_t i = 0; i < n; ++i)
        if (i % 4 != 3 && std::abs(int(in[i]) - int(out[i])) > 1)
            return false;
    return true;
}

std::shared_ptr<const Transform> make(const QByteArray& profile, const QByteArray& key) {
    auto made = std::make_shared<Transform>();
    made->key = key;
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!from)
        return made;
    if (cmsGetColorSpace(from) == cmsSigRgbData && cmsGetDeviceClass(from) != cmsSigLinkClass) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Without the one-pixel cache a transform may run on several threads at once.
        made->to = cmsCreateTransform(from, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                      cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
        cmsCloseProfile(srgb);
        if (made->to && keepsColours(made->to)) {
            cmsDeleteTransform(made->to);
            made->to = nullptr;
        }
    }
    cmsCloseProfile(from);
    return made;
}

std::shared_ptr<const Transform> transformFor(const QByteArray& profile) {
    if (profile.isEmpty())
        return nullptr;
    const QByteArray key = QCryptographicHash::hash(profile, QCryptographicHash::Sha1);
    {
        const std::lock_guard guard(g_lock);
        for (auto it = g_transforms.begin(); it != g_transforms.end(); ++it) {
            if ((*it)->key == key) {
                g_transforms.splice(g_transforms.begin(), g_transforms, it);
                return g_transforms.front();
            }
        }
    }
    // Made outside the lock: two threads may make the same one, and one of them is kept.
    std::shared_ptr<const Transform> made = make(profile, key);
    const std::lock_guard guard(g_lock);
    g_transforms.push_front(made);
    if (g_transforms.size() > kKept)
        g_transforms.pop_back();
    return made;
}

} // namespace

bool changesColours(const QByteArray& profile) {
    const std::shared_ptr<const Transform> transform = transformFor(profile);
    return transform && transform->to;
}

QImage toScreen(const QImage& picture, const QByteArray& profile) {
    const std::shared_ptr<const Transform> transform = transformFor(profile);
    if (picture.isNull() || !transform || !transform->to)
        return picture;
    // Straight alpha in memory order B, G, R, A, as the transform reads it.
    QImage shown = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                     : QImage::Format_RGB32);
    shown.detach();
    const cmsHTRANSFORM to = transform->to;
    imageops::detail::forEachRow(shown, 40, [&shown, to](QRgb* line, int) {
        cmsDoTransform(to, line, line, cmsUInt32Number(shown.width()));
    });
    if (picture.format() != shown.format())
        shown = shown.convertToFormat(picture.format());
    shown.setDevicePixelRatio(picture.devicePixelRatio());
    return shown;
}

} // namespace screencolours
