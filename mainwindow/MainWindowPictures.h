#pragma once
// The artwork of the main window: pictures of the buttons and status panels, and the task icons
// of the task chooser. Drawn here at start-up (16 x 16 logical pixels) as simple glyphs of our
// own, so the program ships no bitmap files for them and every picture has a sharp form for a
// scaled display.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace mainwindowpictures {

// Every picture by its control name ("picBatch0", "IconEditbar3", "imgQueue", ...), drawn with
// `ratio` device pixels per logical pixel (the picture's devicePixelRatio).
QList<QPair<QString, QImage>> fncAllPictures(qreal ratio = 1.0);

// The task icons by key, in the order of the task chooser's image list.
QStringList fncTaskIconKeys();
// A task icon drawn with `ratio` device pixels per logical pixel.
QImage fncTaskIcon(const QString& key, qreal ratio = 1.0);
// The task chooser's own icon (the picture "picMultiPage") with `ratio` device pixels per logical
// pixel.
QImage fncTaskChartIcon(qreal ratio);

} // namespace mainwindowpictures
