#pragma once
// Small helpers shared by the tests.
#include "TaskRecord.h"

#include <QImage>
#include <QString>
#include <functional>
#include <initializer_list>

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
// Shows the window, lets it lay itself out and saves a picture of it as screens/<name>.png; a
// test failure when it cannot be saved or is too small to be a window.
void subRenderScreen(QWidget& window, const QString& name);
// A task record of the kind with its first parameters.
TaskRecord fncTask(TaskType kind, std::initializer_list<QString> params);

// Answers the next modal window from the event loop once it is up (its exec() does not return to
// the test until it is answered).
void whenModal(std::function<void(QWidget*)> answer);
// Shows a window, grabs it and saves it as name.png in the screens folder; false when not saved.
bool renderScreen(QWidget& window, const QString& name);

} // namespace testsupport
