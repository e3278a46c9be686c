#pragma once
// The photos the batch benches work on. By default the real camera and phone photos of the
// corpus beside the checkout (../shared/corpus/camera-photos): real photos compress, decode and
// carry metadata as no generated picture does. Where a size or a count must be free, pictures
// made here that compress roughly as camera photos do: smooth light over the frame, sharp-edged
// shapes, texture at several scales down to single pixels and a little sensor noise.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace benchphotos {

// The corpus's camera photos in name order; empty when the corpus is not beside the checkout.
inline QStringList realPhotos() {
    const QDir folder(QStringLiteral(QUILLOMAR_SOURCE_DIR "/../shared/corpus/camera-photos"));
    QStringList paths;
    const QStringList names = folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")},
                                               QDir::Files, QDir::Name);
    for (const QString& name : names)
        paths << folder.absoluteFilePath(name);
    return paths;
}

namespace detail {

inline std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Smooth noise in [-1, 1] over a lattice of `cell` pixels.
inline float valueNoise(int x, int y, int cell, std::uint32_t seed) {
    const int cx = x / cell, cy = y / cell;
    const float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
    const auto at = [&](int i, int j) {
        return float(hash(std::uint32_t(cx + i), std::uint32_t(cy + j), seed) & 0xFFFF) / 32767.5f -
               1.0f;
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace detail

inline QImage cameraLike(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 29 % 360, 90, 170));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(30, 30, 30), std::max(2, width / 1500)));
        for (int i = 0; i < 60; ++i) {
            painter.setBrush(QColor::fromHsv((seed * 37 + i * 53) % 360, 60 + i * 3, 90 + i * 2));
            const int w = width / 40 + (i * 997 + seed * 31) % (width / 5);
            const int h = height / 40 + (i * 613 + seed * 17) % (height / 5);
            painter.drawEllipse(
                QPoint((i * 7919 + seed * 131) % width, (i * 4201 + seed * 71) % height), w, h);
        }
    }
    const auto s = std::uint32_t(seed);
    const auto rows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float light = 0.75f + 0.25f * detail::valueNoise(x, y, 700, s);
                const float texture = 22 * detail::valueNoise(x, y, 37, s + 1) +
                                      14 * detail::valueNoise(x, y, 9, s + 2) +
                                      9 * detail::valueNoise(x, y, 3, s + 3);
                const std::uint32_t grain = detail::hash(std::uint32_t(x), std::uint32_t(y), s);
                const auto channel = [&](int value, int shift) {
                    const float noise = float(int((grain >> shift) & 15) - 8) * 0.6f;
                    return std::clamp(int(float(value) * light + texture + noise), 0, 255);
                };
                const QRgb c = line[x];
                line[x] = qRgb(channel(qRed(c), 0), channel(qGreen(c), 4), channel(qBlue(c), 8));
            }
        }
    };
    const int bands = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int band = 0; band < bands; ++band)
        threads.emplace_back(rows, height * band / bands, height * (band + 1) / bands);
    for (std::thread& thread : threads)
        thread.join();
    return image;
}

} // namespace benchphotos
