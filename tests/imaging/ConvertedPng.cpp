/*
 * Builds a PNG of a picture that carries a camera JPEG's little-endian EXIF block, with the
 * block's first directory rewritten so its next-directory link points back at that same directory.
 * Any failed read, check or encode gives an empty array.
 */
#include "ConvertedPng.h"

#include "JpegSegments.h"
#include "PngExifChunk.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace fixtures {

QByteArray convertedCameraPng(const QString& cameraJpeg, const QImage& picture) {
    QFile camera(cameraJpeg);
    if (!camera.open(QIODevice::ReadOnly))
        return {};
    QByteArray block = jpegsegments::exifBlock(camera.readAll());
    if (block.size() < 8 || !block.startsWith("II*"))
        return {};
    const quint32 first = qFromLittleEndian<quint32>(block.constData() + 4);
    if (first + 2 > quint32(block.size()))
        return {};
    const quint16 entries = qFromLittleEndian<quint16>(block.constData() + first);
    // After the 2-byte count come 12 bytes per entry and then the 4-byte link; first 8 with 10
    // entries puts the link at 130, so the block needs 134 bytes.
    const quint32 next = first + 2 + 12 * entries;
    if (next + 4 > quint32(block.size()))
        return {};
    // Writing the directory's own offset here makes the chain loop back to itself.
    qToLittleEndian<quint32>(first, block.data() + next);

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return pngexifchunk::withExifBlock(png, block);
}

} // namespace fixtures
