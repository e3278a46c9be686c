// The heavy pixel operations on a 12-megapixel photo, each beside the nearest QImage routine
// as a baseline. Run from a build without sanitizers:
//   build-bench/bin/imageopsbench --benchmark_min_time=1
#include "Colour.h"
#include "FileSizeSignal.h"
#include "Filters.h"
#include "Geometry.h"
#include "Merge.h"
#include "Text.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <benchmark/benchmark.h>

using namespace imageops;

namespace {

// A 4000 x 3000 photo-like image: gradients, shapes and fine noise, the same on every run.
const QImage& photo() {
    static const QImage image = [] {
        QImage made(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < made.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(made.scanLine(y));
            for (int x = 0; x < made.width(); ++x) {
                const int noise = int(random.bounded(24));
                line[x] = qRgb((x * 255) / 3999 / 2 + noise, (y * 255) / 2999 / 2 + noise,
                               ((x + y) * 127) / 7000 + 64 + noise);
            }
        }
        QPainter painter(&made);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 200; ++i) {
            painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000u));
            painter.drawEllipse(int(random.bounded(4000)), int(random.bounded(3000)),
                                int(random.bounded(600)), int(random.bounded(600)));
        }
        return made;
    }();
    return image;
}

template <typename Op> void run(benchmark::State& state, Op op) {
    const QImage& input = photo();
    for (auto _ : state) {
        QImage result = op(input);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.SetItemsProcessed(state.iterations() * qint64(input.width()) * input.height());
}

constexpr QRgb kBack = 0xFF000000u;

void Resize_Smooth_To1600x1200(benchmark::State& s) {
    run(s, [](const QImage& i) { return resize(i, 1600, 1200, Resampling::Smooth).image; });
}
void Baseline_QImageScaled_Smooth_To1600x1200(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}
void Resize_Smooth_To160x120(benchmark::State& s) {
    run(s, [](const QImage& i) { return resize(i, 160, 120, Resampling::Smooth).image; });
}
void Baseline_QImageScaled_Smooth_To160x120(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}
void Resize_Smooth_To6000x4500(benchmark::State& s) {
    run(s, [](const QImage& i) { return resize(i, 6000, 4500, Resampling::Smooth).image; });
}
void Baseline_QImageScaled_Smooth_To6000x4500(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.scaled(6000, 4500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}
void Resize_Nearest_To1600x1200(benchmark::State& s) {
    run(s, [](const QImage& i) { return resize(i, 1600, 1200, Resampling::Nearest).image; });
}
void Baseline_QImageScaled_Fast_To1600x1200(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    });
}
void Rotate_90(benchmark::State& s) {
    run(s, [](const QImage& i) { return rotate(i, 90, kBack, Resampling::Smooth).image; });
}
void Baseline_QImageTransformed_90(benchmark::State& s) {
    run(s, [](const QImage& i) { return i.transformed(QTransform().rotate(90)); });
}
void Rotate_15_Smooth(benchmark::State& s) {
    run(s, [](const QImage& i) { return rotate(i, 15, kBack, Resampling::Smooth).image; });
}
void Baseline_QImageTransformed_15_Smooth(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.transformed(QTransform().rotate(-15), Qt::SmoothTransformation);
    });
}
void Rotate_15_Nearest(benchmark::State& s) {
    run(s, [](const QImage& i) { return rotate(i, 15, kBack, Resampling::Nearest).image; });
}
void Baseline_QImageTransformed_15_Fast(benchmark::State& s) {
    run(s, [](const QImage& i) {
        return i.transformed(QTransform().rotate(-15), Qt::FastTransformation);
    });
}
void Blur(benchmark::State& s) {
    const int level = int(s.range(0));
    run(s, [level](const QImage& i) { return blur(i, level).image; });
}
void Sharpen(benchmark::State& s) {
    const int level = int(s.range(0));
    run(s, [level](const QImage& i) { return sharpen(i, level).image; });
}
void Flip_Horizontal(benchmark::State& s) {
    run(s, [](const QImage& i) { return flip(i, FlipAxis::Horizontal).image; });
}
void Contrast_75(benchmark::State& s) {
    run(s, [](const QImage& i) { return adjustContrast(i, 75, {}).image; });
}
void Brightness_75(benchmark::State& s) {
    run(s, [](const QImage& i) { return adjustBrightness(i, 75, {}).image; });
}
void Invert(benchmark::State& s) {
    run(s, [](const QImage& i) { return invert(i).image; });
}
void Canvas_Add20(benchmark::State& s) {
    run(s, [](const QImage& i) { return canvas(i, -20, -20, 4020, 3020, kBack).image; });
}
void Merge_TiledLogo_Half(benchmark::State& s) {
    QImage logo(300, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(255, 255, 255, 160));
    run(s, [&logo](const QImage& i) {
        return merge(i, logo, {MergeStyle::Tiled, {}, 50.0, std::nullopt}).image;
    });
}
void DrawText_48pt(benchmark::State& s) {
    TextStyle style;
    style.fontName = QStringLiteral("DejaVu Sans");
    style.pointSize = 48;
    run(s, [&style](const QImage& i) {
        return drawText(i, {100, 100}, QStringLiteral("Quillomar batch 2026"), style).image;
    });
}

} // namespace

BENCHMARK(Resize_Smooth_To1600x1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageScaled_Smooth_To1600x1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Resize_Smooth_To160x120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageScaled_Smooth_To160x120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Resize_Smooth_To6000x4500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageScaled_Smooth_To6000x4500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Resize_Nearest_To1600x1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageScaled_Fast_To1600x1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rotate_90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageTransformed_90)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rotate_15_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageTransformed_15_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rotate_15_Nearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_QImageTransformed_15_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Blur)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sharpen)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Flip_Horizontal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Contrast_75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Brightness_75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Invert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Canvas_Add20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Merge_TiledLogo_Half)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawText_48pt)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the text benchmark
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
