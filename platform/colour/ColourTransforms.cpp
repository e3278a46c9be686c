#include "ColourTransforms.h"

#include "Parallel.h"

#include <QCryptographicHash>
#include <list>
#include <mutex>

namespace colourtransforms {

namespace {

struct Entry {
    QByteArray key;
    std::shared_ptr<const Transform> transform;
};

constexpr std::size_t kKept = 8;
std::mutex g_lock;
std::list<Entry> g_kept; // the last used first

} // namespace

Transform::~Transform() {
    if (to)
        cmsDeleteTransform(to);
}

QByteArray keyOf(const QByteArray& profile) {
    return QCryptographicHash::hash(profile, QCryptographicHash::Sha1);
}

std::shared_ptr<const Transform> kept(const QByteArray& key,
                                      const std::function<cmsHTRANSFORM()>& make) {
    {
        const std::lock_guard guard(g_lock);
        for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
            if (it->key == key) {
                g_kept.splice(g_kept.begin(), g_kept, it);
                return g_kept.front().transform;
            }
        }
    }
    // Made outside the lock: two threads may make the same one, and one of them is kept.
    auto made = std::make_shared<const Transform>(make());
    const std::lock_guard guard(g_lock);
    g_kept.push_front({key, made});
    if (g_kept.size() > kKept)
        g_kept.pop_back();
    return made;
}

cmsHTRANSFORM between(cmsHPROFILE from, cmsHPROFILE to) {
    // Without the one-pixel cache a transform may run on several threads at once.
    return cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                              cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
}

QImage converted(const QImage& picture, const Transform* transform) {
    if (picture.isNull() || !transform || !transform->to)
        return picture;
    // Straight alpha in memory order B, G, R, A, as the transform reads it.
    QImage result = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                      : QImage::Format_RGB32);
    result.detach();
    const cmsHTRANSFORM to = transform->to;
    imageops::detail::forEachRow(result, 40, [&result, to](QRgb* line, int) {
        cmsDoTransform(to, line, line, cmsUInt32Number(result.width()));
    });
    if (picture.format() != result.format())
        result = result.convertToFormat(picture.format());
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

} // namespace colourtransforms
