#pragma once
// The artwork of the main window: pictures of the buttons and status panels, and the task icons
// of the task chooser. Drawn here at start-up (16 x 16) from the style's standard pictures and
// simple glyphs of our own, so the program ships no bitmap files for them.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace mainwindowpictures {

// Every picture by its control name ("picBatch0", "IconEditbar3", "imgQueue", ...).
QList<QPair<QString, QImage>> fncAllPictures();

// The task icons by key, in the order of the task chooser's image list.
QStringList fncTaskIconKeys();
QImage fncTaskIcon(const QString& key);

} // namespace mainwindowpictures
