#pragma once
// The pictures of the sixteen edit tasks and of the task chooser, drawn as SVG (in this folder)
// and compiled into the program. Keys are those of the task icon list: "crop", "resize",
// "rotate", "flip", "canvas", "invert", "contrast", "sharpen", "blur", "brightness", "text",
// "watermark", "mask", "shadow", "frame" and "RedEye"; "taskschart" is the chooser's own picture.
#include <QImage>
#include <QString>
#include <QStringList>

namespace taskicons {

// The sixteen task keys, in the order of the task chooser.
QStringList fncTaskIconKeys();
// The picture of `key` rendered at size x size pixels; a null image for an unknown key.
QImage fncTaskIcon(const QString& key, int size = 16);

} // namespace taskicons
