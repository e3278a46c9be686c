// Decoding and encoding a 12-megapixel photo through the image box, beside Qt's own JPEG codec
// as a baseline. Run from a build without sanitizers:
//   build-bench/bin/imageboxbench --benchmark_min_time=1
#include "FileSizeSignal.h"
#include "ImageBox.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A 4000 x 3000 picture with smooth gradients, hard edges and fine grain, the same every run.
QImage makeLargePhoto() {
    // The picture is drawn in three layers, a diagonal gradient, then opaque ellipses, then
    // per-pixel grain, so the codecs meet smooth areas, hard edges and noise.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(250, 180, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Each of the 150 ellipses gets its place, size and colour from i alone, so every run draws
    // the same picture; for i = 1 the ellipse starts at (389, 241) and is 87 x 73.
    for (int i = 0; i < 150; ++i) {
        painter.setBrush(QColor((i * 53) % 256, (i * 97) % 256, (i * 31) % 256));
        painter.drawEllipse((i * 389) % 4000, (i * 241) % 3000, 80 + (i * 7) % 500,
                            60 + (i * 13) % 400);
    }
    painter.end();
    // A fixed linear congruential sequence makes the grain repeatable. Its top four bits minus 8
    // give -8 to 7 (15 gives 7), and qBound keeps each channel within 0 to 255.
    std::uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                           qBound(0, qBlue(c) + grain, 255));
        }
    }
    return image;
}

// The static local is built on the first call only, so the costly drawing never falls inside a
// timed loop.
const QImage& photo() {
    static const QImage image = makeLargePhoto();
    return image;
}

// dir must stay declared before jpeg and tiff, because members are initialised in declaration
// order and both paths are taken from it.
struct Files {
    QTemporaryDir dir;
    QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    QString tiff = dir.filePath(QStringLiteral("photo.tif"));
    Files() {
        ImageBox box;
        box.setBitmapHandle(photo());
        box.JpegQuality = 85;
        box.SaveFile(jpeg);
        box.SaveFile(tiff);
    }
};

// Held in a static, the temporary folder and both files live until the program exits, so every
// decode benchmark reads the same files.
const Files& files() {
    static const Files made;
    return made;
}

void BM_DecodeJpeg_ImageBox(benchmark::State& state) {
    ImageBox box;
    for (auto _ : state)
        benchmark::DoNotOptimize(box.LoadFile(files().jpeg));
}
BENCHMARK(BM_DecodeJpeg_ImageBox)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg_QImageBaseline(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(files().jpeg);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DecodeJpeg_QImageBaseline)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg_ImageBox(benchmark::State& state) {
    ImageBox box;
    box.setBitmapHandle(photo());
    box.JpegQuality = 85;
    // state.range(0) comes from Arg(0) and Arg(1), so this benchmark runs twice, once baseline and
    // once progressive.
    box.JpegProgressive = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(box.EncodedSize(int(ImageFormatCode::Jpg)));
}
BENCHMARK(BM_EncodeJpeg_ImageBox)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("progressive")
    ->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg_QImageBaseline(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh buffer on each iteration keeps the bytes from growing across iterations and
        // keeps the baseline in memory.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo().save(&buffer, "JPEG", 85);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_EncodeJpeg_QImageBaseline)->Unit(benchmark::kMillisecond);

void BM_DecodeTiff_ImageBox(benchmark::State& state) {
    ImageBox box;
    for (auto _ : state)
        benchmark::DoNotOptimize(box.LoadFile(files().tiff));
}
BENCHMARK(BM_DecodeTiff_ImageBox)->Unit(benchmark::kMillisecond);

void BM_EncodePng_ImageBox(benchmark::State& state) {
    ImageBox box;
    box.setBitmapHandle(photo());
    for (auto _ : state)
        benchmark::DoNotOptimize(box.EncodedSize(int(ImageFormatCode::Png)));
}
BENCHMARK(BM_EncodePng_ImageBox)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QGuiApplication app(argc, argv);
    // Qt's application object has already taken its own options out of argc and argv, so the
    // benchmark library sees only the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
