// Time to make the folder view's thumbnails of a folder of large JPEG photos.
//
// LoadPic (box mode, white back colour) decodes each file at the smallest DCT scale that still
// covers the thumbnail; the other two cases decode the same files with Qt's reader, once at full
// size and once with its own scaled-size option, and draw the same thumbnail. Arguments: the
// thumbnail side (40 is the folder view's default, 300 the largest the settings allow).
#include "FileSizeSignal.h"
#include "modGDIPlus.h"
#include "modKindrel.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPhotoCount = 6;
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr modConvert::OleColor kWhite = 0xFFFFFF;

QImage photoLike(int seed) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x)
            line[x] =
                qRgb((x * 255) / kPhotoWidth, (y * 255) / kPhotoHeight, (x ^ y ^ seed) & 0xFF);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv((seed * 37 + i * 53) % 360, 200, 220));
        painter.drawEllipse(
            QPoint((i * 997 + seed * 131) % kPhotoWidth, (i * 613 + seed * 71) % kPhotoHeight),
            50 + i * 7, 40 + i * 5);
    }
    return image;
}

// The folder of photos, written once per run.
const QStringList& photoFolder() {
    static QTemporaryDir dir;
    static const QStringList files = [] {
        QStringList paths;
        for (int i = 0; i < kPhotoCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90);
            if (!writer.write(photoLike(i))) {
                // A full disk or a file size limit is the machine's state, not a fault to dump.
                std::fprintf(stderr, "The bench photo %s cannot be written.\n", qPrintable(path));
                std::exit(1);
            }
            paths << path;
        }
        return paths;
    }();
    return files;
}

void runOverFolder(benchmark::State& state,
                   const std::function<QImage(const QString&, int)>& make) {
    const QStringList& files = photoFolder();
    const int side = int(state.range(0));
    for (auto _ : state) {
        for (const QString& path : files) {
            QImage thumbnail = make(path, side);
            if (thumbnail.size() != QSize(side, side))
                state.SkipWithError("no thumbnail");
            benchmark::DoNotOptimize(thumbnail);
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

void BM_LoadPicThumbnails(benchmark::State& state) {
    runOverFolder(state, [](const QString& path, int side) {
        int w = 0;
        int h = 0;
        return modKindrel::LoadPic(path, LoadMode::Box, side, side, kWhite, w, h);
    });
}

void BM_QtFullDecodeThumbnails(benchmark::State& state) {
    runOverFolder(state, [](const QString& path, int side) {
        QImageReader reader(path);
        return modGDIPlus::fncScaleImage(reader.read(), LoadMode::Box, QSize(side, side), kWhite,
                                         true);
    });
}

void BM_QtScaledSizeThumbnails(benchmark::State& state) {
    runOverFolder(state, [](const QString& path, int side) {
        QImageReader reader(path);
        const QSize full = reader.size();
        const QRect drawn = modGDIPlus::fncScaledRect(full, QSize(side, side), true);
        reader.setScaledSize(drawn.size());
        return modGDIPlus::fncDrawOnCanvas(reader.read(), full, QSize(side, side), kWhite, true);
    });
}

BENCHMARK(BM_LoadPicThumbnails)->Arg(40)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFullDecodeThumbnails)->Arg(40)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtScaledSizeThumbnails)->Arg(40)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    photoFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
