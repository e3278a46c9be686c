#include "GameTextureFiles.h"

#include "ImagingFixtures.h"

#include <QImage>

namespace gametextures {

namespace {

using fixtures::le32;

// The quadrants' colours, in the order of their indices 0 to 3.
QList<QRgb> quadrantColours() {
    const QImage corners = fixtures::quadrants(2, 2);
    return {corners.pixel(0, 0), corners.pixel(1, 0), corners.pixel(0, 1), corners.pixel(1, 1)};
}

// The quadrants' colour indices, a byte a pixel, rows from the top, each index plus `first`.
QByteArray quadrantIndices(int width, int height, int first) {
    QByteArray pixels;
    pixels.reserve(qsizetype(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels += char(first + (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0));
    return pixels;
}

// 256 colours of `bytes` bytes each (red, green, blue, then zeros); the quadrants' from `first`.
QByteArray palette(int bytes, int first) {
    QByteArray colours(256 * bytes, '\0');
    const QList<QRgb> quadrants = quadrantColours();
    for (int i = 0; i < quadrants.size(); ++i) {
        colours[(first + i) * bytes] = char(qRed(quadrants[i]));
        colours[(first + i) * bytes + 1] = char(qGreen(quadrants[i]));
        colours[(first + i) * bytes + 2] = char(qBlue(quadrants[i]));
    }
    return colours;
}

QByteArray padded(QByteArray bytes, qsizetype size) {
    return bytes + QByteArray(size - bytes.size(), '\0');
}

} // namespace

QByteArray homeworld(int width, int height, bool withPixels) {
    // Identifier, version, flags, sides, the two checksums, where the palette lies (unused) and
    // the two team colour offsets.
    QByteArray file = QByteArray("Willy 7\0", 8) + le32(260) + le32(50) + le32(quint32(width)) +
                      le32(quint32(height)) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    if (!withPixels)
        return file;
    // Every index is stored less one: the quadrants' colours 1 to 4 are stored as 0 to 3.
    return file + quadrantIndices(width, height, 0) + palette(4, 1);
}

QByteArray quake2(int width, int height, bool withPixels) {
    constexpr int kHeader = 100;
    QByteArray file = padded("q2/quadrants", 32) + le32(quint32(width)) + le32(quint32(height));
    quint32 start = kHeader;
    for (int level = 0; level < 4; ++level) {
        file += le32(start);
        start += quint32((width >> level) * (height >> level));
    }
    file += padded({}, 32) + le32(0) + le32(0) + le32(0); // next frame, flags, contents, value
    if (!withPixels)
        return file;
    // Four colours of the game's palette, one a quadrant.
    for (int level = 0; level < 4; ++level) {
        QByteArray indices = quadrantIndices(width >> level, height >> level, 0);
        for (char& index : indices)
            index = char(0x20 + index * 0x30);
        file += indices;
    }
    return file;
}

QByteArray halfLifeModel(const QList<QSize>& textures, bool withPixels) {
    constexpr int kHeader = 244;
    constexpr int kEntry = 80;
    // Identifier and version; from byte 180 the textures' count, their table and their pixels.
    const quint32 table = kHeader;
    const quint32 pixels = table + quint32(textures.size()) * kEntry;
    QByteArray file = padded(QByteArray("IDST") + le32(10), 180) + le32(quint32(textures.size())) +
                      le32(table) + le32(pixels);
    file = padded(file, kHeader);
    QByteArray data;
    for (int i = 0; i < textures.size(); ++i) {
        const QSize side = textures[i];
        file += padded("skin.bmp", 64) + le32(0) + le32(quint32(side.width())) +
                le32(quint32(side.height())) + le32(pixels + quint32(data.size()));
        if (withPixels)
            data += (i == 0 ? quadrantIndices(side.width(), side.height(), 0)
                            : QByteArray(side.width() * side.height(), char(i % 4))) +
                    palette(3, 0);
    }
    return file + data;
}

} // namespace gametextures
