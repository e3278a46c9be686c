#pragma once
// Colour transforms of 8-bit pixels, made once and kept: making one parses its profiles and
// builds the tables the conversion runs on, some milliseconds, and a folder of photos from one
// camera shares one. What the screen's and the artwork's conversions have in common.
#include <QByteArray>
#include <QImage>
#include <functional>
#include <lcms2.h>
#include <memory>

namespace colourtransforms {

// A transform of B, G, R, A pixels in memory order, alpha copied; none when the conversion
// changes no colours or cannot be made.
struct Transform {
    cmsHTRANSFORM to = nullptr;
    Transform() = default;
    explicit Transform(cmsHTRANSFORM made) : to(made) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

// A profile's hash: what kept transforms are known by.
QByteArray keyOf(const QByteArray& profile);

// The transform kept under `key` (the last few used are kept), made by `make` when there is none.
std::shared_ptr<const Transform> kept(const QByteArray& key,
                                      const std::function<cmsHTRANSFORM()>& make);

// A transform between the two profiles for B, G, R, A pixels, safe to run on several threads at
// once; null when it cannot be made.
cmsHTRANSFORM between(cmsHPROFILE from, cmsHPROFILE to);

// The picture with every pixel run through `transform`, its alpha, format and pixel ratio kept;
// the picture itself when there is no transform.
QImage converted(const QImage& picture, const Transform* transform);

} // namespace colourtransforms
