#pragma once
// Bounds on every image the box creates, and the one pixel format it keeps.
#include <QImage>
#include <QString>

namespace imagelimits {

inline constexpr int kMaxSide = 65535;
inline constexpr qint64 kMaxPixels = 400'000'000;

// Empty when a width x height image may be created; otherwise why not, for the user.
QString checkSize(qint64 width, qint64 height);

// Format_RGB32 for opaque images, Format_ARGB32_Premultiplied for images with alpha.
QImage toWorkingFormat(QImage image);

} // namespace imagelimits
