#pragma once
// Small packages for the window tests: JPEG bytes made in code, written behind a stand-in
// template and opened with the reader.
#include "PackageReader.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <optional>

namespace packagefixtures {

QByteArray fncJpeg(const QImage& image);
// A photo-like JPEG of that size (testsupport::makePhoto).
QByteArray fncPhotoJpeg(QSize size, unsigned seed = 1);

// A package of the images (any bytes), opened; a slideshow options record is written unless
// none is asked for.
struct TestPackage {
    explicit TestPackage(
        const QList<QByteArray>& images,
        std::optional<package::SlideShowOptions> options = package::SlideShowOptions{});
    QTemporaryDir dir;
    QString path;
    package::PackageReader reader;
};

} // namespace packagefixtures
