#pragma once
// A small image folder made by the tests: two 640 x 480 photos (JPEG and PNG), a three-page
// TIFF, a damaged JPEG and a file the folder view does not list.
#include "ImageBox.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
namespace browsetest {

struct PhotoFolder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    PhotoFolder() {
        testsupport::makePhoto(640, 480, 1).save(path(QStringLiteral("beach.jpg")), "JPEG", 90);
        testsupport::makePhoto(640, 480, 2)
            .convertToFormat(QImage::Format_RGB888)
            .save(path(QStringLiteral("dunes.png")), "PNG");
        ImageBox box;
        const QSize sizes[] = {{64, 48}, {48, 64}, {80, 40}};
        for (unsigned page = 0; page < 3; ++page) {
            box.setBitmapHandle(
                testsupport::makePhoto(sizes[page].width(), sizes[page].height(), page + 3));
            box.AppendTiffPage(path(QStringLiteral("scan.tif")));
        }
        QFile broken(path(QStringLiteral("broken.jpg")));
        broken.open(QIODevice::WriteOnly);
        broken.write("not a photo at all, only its name is");
        QFile notes(path(QStringLiteral("notes.txt")));
        notes.open(QIODevice::WriteOnly);
        notes.write("hello");
    }
};

} // namespace browsetest
