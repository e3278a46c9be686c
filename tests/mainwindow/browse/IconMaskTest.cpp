// An icon's transparency: a paletted or 24-bit icon says in its mask (one bit a pixel) which of its
// pixels are transparent, and stores black beneath them; a 32-bit icon says it in its alpha. Every
// road shows a transparent pixel as transparent (or on the thumbnail's white), never as the black
// stored beneath it.
#include "ImagingFixtures.h"
#include "RoadReadings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kSide = 16;

bool transparent(int x, int y) {
    return x + y < 5 || (kSide - 1 - x) + (kSide - 1 - y) < 5;
}

QRgb colour(int index) {
    return qRgb((index & 4 ? 170 : 0) + (index & 8 ? 85 : 0),
                (index & 2 ? 170 : 0) + (index & 8 ? 85 : 0),
                (index & 1 ? 170 : 0) + (index & 8 ? 85 : 0));
}

int colourIndex(int x, int y) {
    return (x / 4 + 4 * (y / 4)) % 15 + 1;
}

// How a 32-bit icon's pixel stands over what is behind it: a band of half transparent ones.
int alphaOf(int x, int y) {
    return transparent(x, y) ? 0 : y >= 8 && y < 10 ? 128 : 255;
}

void appendLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
}

// A 16 x 16 icon of `bits` bits a pixel (4 and 8 with a palette), black under its mask; a 32-bit
// one keeps its transparency in its alpha and leaves its mask clear, as most writers do.
QByteArray icon(int bits) {
    QByteArray image;
    appendLe(image, 40, 4);
    appendLe(image, kSide, 4);
    appendLe(image, 2 * kSide, 4); // the picture and its mask
    appendLe(image, 1, 2);
    appendLe(image, quint32(bits), 2);
    image += QByteArray(24, '\0');
    if (bits <= 8)
        for (int i = 0; i < 1 << bits; ++i) {
            const QRgb c = colour(i % 16);
            image += char(qBlue(c));
            image += char(qGreen(c));
            image += char(qRed(c));
            image += '\0';
        }
    const int rowBytes = (kSide * bits + 31) / 32 * 4;
    for (int y = kSide - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < kSide; ++x) {
            const bool masked = transparent(x, y) && bits != 32;
            const int index = masked ? 0 : colourIndex(x, y);
            const QRgb c = masked ? qRgb(0, 0, 0) : colour(index);
            if (bits == 4)
                row[x / 2] = char(quint8(row[x / 2]) | index << (x % 2 ? 0 : 4));
            else if (bits == 8)
                row[x] = char(index);
            else {
                const int at = x * bits / 8;
                row[at] = char(qBlue(c));
                row[at + 1] = char(qGreen(c));
                row[at + 2] = char(qRed(c));
                if (bits == 32)
                    row[at + 3] = char(alphaOf(x, y));
            }
        }
        image += row;
    }
    for (int y = kSide - 1; y >= 0; --y) {
        QByteArray row(4, '\0');
        for (int x = 0; x < kSide; ++x)
            if (transparent(x, y) && bits != 32)
                row[x / 8] = char(quint8(row[x / 8]) | 0x80 >> (x % 8));
        image += row;
    }
    QByteArray file;
    appendLe(file, 0, 2);
    appendLe(file, 1, 2); // an icon
    appendLe(file, 1, 2); // of one picture
    file += char(kSide);
    file += char(kSide);
    file += char(bits < 8 ? 1 << bits : 0);
    file += '\0';
    appendLe(file, 1, 2);
    appendLe(file, quint32(bits), 2);
    appendLe(file, quint32(image.size()), 4);
    appendLe(file, 22, 4);
    return file + image;
}

// The pixel as it shows over white.
QRgb overWhite(QRgb pixel) {
    const int a = qAlpha(pixel);
    const auto channel = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
    return qRgb(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
}

TEST(IconMask, TransparentPixelsOfAnIconAreTransparentOnEveryRoad) {
    QTemporaryDir dir;
    for (const int bits : {4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        const QString path = dir.filePath(QStringLiteral("icon%1.ico").arg(bits));
        fixtures::writeAll(path, icon(bits));
        for (const roads::Road& road : roads::everyRoad(roads::kWholeThumbnail)) {
            SCOPED_TRACE(road.name);
            const roads::Reading reading = road.read(path);
            ASSERT_EQ(reading.picture.size(), QSize(kSide, kSide)) << reading.why.toStdString();
            const QImage picture = reading.picture.convertToFormat(QImage::Format_ARGB32);
            int wrong = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const QRgb expected = overWhite((colour(colourIndex(x, y)) & 0xFFFFFF) |
                                                    QRgb(bits == 32          ? alphaOf(x, y)
                                                         : transparent(x, y) ? 0
                                                                             : 255)
                                                        << 24);
                    const QRgb got = overWhite(picture.pixel(x, y));
                    if (std::abs(qRed(got) - qRed(expected)) > 2 ||
                        std::abs(qGreen(got) - qGreen(expected)) > 2 ||
                        std::abs(qBlue(got) - qBlue(expected)) > 2)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

} // namespace
