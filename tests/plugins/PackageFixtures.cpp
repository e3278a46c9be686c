/*
 * Helpers that encode JPEG bytes in memory and build a small package on disk, already opened with
 * the reader. TestPackage relies on its member order: dir is built before path, which takes its
 * file name from dir.
 */
#include "PackageFixtures.h"

#include "TestSupport.h"

#include <QBuffer>

namespace packagefixtures {

QByteArray fncJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 90; a failed save leaves the returned bytes empty.
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray fncPhotoJpeg(QSize size, unsigned seed) {
    return fncJpeg(testsupport::makePhoto(size.width(), size.height(), seed));
}

TestPackage::TestPackage(const QList<QByteArray>& images,
                         std::optional<package::SlideShowOptions> options)
    : path(dir.filePath(QStringLiteral("package"))) {
    QList<package::PackageImage> entries;
    for (const QByteArray& bytes : images)
        entries.append({QStringLiteral("photo.jpg"), bytes});
    package::writePackageFile(path, "template", entries, options);
    // A package built with options is opened as a slideshow, so the reader insists on finding its
    // options record.
    reader.open(path, options.has_value()); // a package with options is a slideshow
}

} // namespace packagefixtures
