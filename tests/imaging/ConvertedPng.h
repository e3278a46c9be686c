#pragma once
// A camera photo turned into a PNG as a common converter does it: the camera's EXIF, maker note
// included, goes into an eXIf chunk whose main directory's chain leads back to itself.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace fixtures {

// A PNG of `picture` carrying the EXIF of the camera JPEG at `cameraJpeg` so; empty when that
// file holds no little-endian EXIF block.
QByteArray convertedCameraPng(const QString& cameraJpeg, const QImage& picture);

} // namespace fixtures
