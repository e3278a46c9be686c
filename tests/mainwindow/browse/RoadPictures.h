#pragma once
// The roads a photo's file is read on, each as a call that gives its picture or the reason there
// is none: the folder view's thumbnail (at the picture's own size), the preview (the whole
// picture), the image box of the edit view and the batch's reading. For tests that hold one file
// to the same picture on all of them.
#include <QImage>
#include <QString>
#include <functional>
#include <span>

namespace roadpictures {

struct Reading {
    QImage picture;
    QString why;
};

struct Road {
    const char* name;
    std::function<Reading(const QString& path)> read;
};

std::span<const Road> everyRoad();

} // namespace roadpictures
