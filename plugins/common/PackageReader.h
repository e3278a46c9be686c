#pragma once
// Reads a package from its file: the trailer, the index and, one at a time, the images (and the
// slideshow's options record).
//
// Every offset and length found in the file is checked against the file before anything is read
// or allocated, so a damaged or hostile package ends with a message and never with a crash or
// an allocation of the size it claims. A file without a numeric trailer is no package at all
// (the template program started on its own), which callers treat as a quiet end.
#include "PackageFile.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace package {

// A package's picture decoded from memory; a JPEG with more progressive scans than the decoder's
// limit is refused before decoding. A null image with the reason in *why when it cannot be.
QImage decodeImage(const QByteArray& bytes, QString* why);

class PackageReader {
  public:
    enum class Status {
        Ok,
        NotAPackage, // no numeric trailer: a plain template program
        Damaged,     // a trailer, but the index or its numbers do not fit the file
    };

    // Reads the trailer and the index of the file. A slideshow package (requireOptions) must
    // carry its options line, which ends its list of images; in the other packages no line is
    // special, so a picture once named "OPTIONS" is an image like any other.
    Status open(const QString& path, bool requireOptions = false);

    const QList<PackageEntry>& images() const { return images_; }
    std::optional<qint64> optionsOffset() const { return optionsOffset_; }
    QString errorString() const { return error_; }

    // The bytes of image `index` read again from the file; nullopt (with errorString) when the
    // file can no longer be read or has changed under us.
    std::optional<QByteArray> imageBytes(int index);
    // The image decoded from memory; a null image (with errorString) when it cannot be.
    QImage loadImage(int index);
    std::optional<SlideShowOptions> readOptions();

  private:
    Status damaged(const QString& message);
    std::optional<QByteArray> readAt(qint64 offset, qint64 length);

    QString path_;
    qint64 fileSize_ = 0;
    qint64 indexOffset_ = 0;
    QList<PackageEntry> images_;
    std::optional<qint64> optionsOffset_;
    QString error_;
};

} // namespace package
