#pragma once
// Small helpers shared by the tests.
#include <QImage>
#include <QString>

namespace testsupport {

// Folder for rendered screenshots (build/screens); created on demand.
QString screensDir();
// Path of a checked-in fixture under tests/data.
QString dataPath(const QString& name);
// Saves an image under the test's temporary folder for inspection when a comparison fails.
QString dumpImage(const QImage& image, const QString& name);
// A photo-like test image: smooth gradients with some detail, deterministic for a given seed.
QImage makePhoto(int width, int height, unsigned seed = 1);

} // namespace testsupport
