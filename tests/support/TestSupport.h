#pragma once
// Small helpers shared by the tests.
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace testsupport {

// Folder for rendered screenshots (build/screens); created on demand.
QString screensDir();
// Path of a checked-in fixture under tests/data.
QString dataPath(const QString& name);
// Saves an image under the test's temporary folder for inspection when a comparison fails.
QString dumpImage(const QImage& image, const QString& name);
// A photo-like test image: smooth gradients with some detail, deterministic for a given seed.
QImage makePhoto(int width, int height, unsigned seed = 1);

// Answers the next modal window from the event loop once it is up (its exec() does not return to
// the test until it is answered).
void whenModal(std::function<void(QWidget*)> answer);
// Shows a window, grabs it and saves it as name.png in the screens folder; false when not saved.
bool renderScreen(QWidget& window, const QString& name);

} // namespace testsupport
