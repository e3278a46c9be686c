/*
 * Runs the exiv2 command as a second reader of what the metadata writer stored, and reads files
 * whole. It cuts a JPEG past its metadata segments so tests can compare the image data before and
 * after a write. It also builds fixture files: a writable copy of the camera JPEG, a small photo
 * with EXIF tags, and a two-page TIFF saved through an ImageBox.
 */
#include "MetadataTestSupport.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>

namespace metadatatest {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start or runs past 30 seconds yields empty text.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString exiv2Value(const QString& path, const QString& key) {
    // -K picks one key and -Pv prints only its value; trimming drops the trailing newline, so an
    // absent key gives "".
    return run(QStringLiteral("exiv2"),
               {QStringLiteral("-q"), QStringLiteral("-K"), key, QStringLiteral("-Pv"), path})
        .trimmed();
}

QString makerNoteEntries(const QString& path) {
    return run(QStringLiteral("exiv2"),
               {QStringLiteral("-q"), QStringLiteral("-g"), QStringLiteral("Exif.Canon"),
                QStringLiteral("-Pkv"), path});
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray afterMetadataSegments(const QByteArray& jpeg) {
    qsizetype at = 2; // after SOI
    // Walks the segments. Each is FF, a marker byte and a two-byte big-endian length that counts
    // itself but not the marker, so the next segment starts 2 + length further on.
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const quint8 marker = quint8(jpeg[at + 1]);
        // APP0 to APP15 (E0 to EF) and COM (FE) count as metadata; the first other marker starts
        // what is returned.
        const bool metadata = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (!metadata)
            return jpeg.mid(at);
        const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
        at += 2 + length;
    }
    // Running out of bytes, or meeting a byte other than FF before a non-metadata marker, yields
    // empty.
    return {};
}

bool copyCameraJpeg(const QString& path) {
    if (!QFile::copy(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")), path))
        return false;
    // The checked-in file may be read-only; owner read and write let the tests change the copy in
    // place.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool makePhotoFile(const QString& path, const QList<QPair<QString, QString>>& exif) {
    // The tags go in after the encode, as a camera or another program wrote them: an encode of
    // the box's pixels says they stand upright, whatever orientation the box was given.
    ImageBox box;
    if (!box.setBitmapHandle(testsupport::makePhoto(64, 48)) || !box.SaveFile(path))
        return false;
    for (const auto& [name, value] : exif)
        if (!box.ExifSetTag(name, value))
            return false;
    // With no tags the saved file stands as it is; otherwise the tags set on the box are written
    // into it.
    return exif.isEmpty() || box.WriteMetadata(path);
}

bool makeTwoPageTiff(ImageBox& box, const QString& path, QSize secondPage) {
    // Page one is 40 by 30. The second bitmap is appended to the same file, and the chain stops at
    // the first step that fails.
    return box.setBitmapHandle(testsupport::makePhoto(40, 30, 1)) && box.SaveFile(path) &&
           box.setBitmapHandle(
               testsupport::makePhoto(secondPage.width(), secondPage.height(), 2)) &&
           box.AppendTiffPage(path);
}

} // namespace metadatatest
