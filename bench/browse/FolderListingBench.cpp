// Time to list a folder of photos in the folder view's thumbnail mode: each file's facts read one
// after another on the calling thread, against the listing run that reads them on the thread
// pool ahead of the rows. Arguments: the number of photos (3000 x 2000 JPEG files made here), or
// --folder=DIR to list the photos of DIR instead (every file the listing shows), and --ratio=R for
// a display scaled R times (thumbnails of R times the pixels on each side; 1 by default). The PSD
// and PCX run lists a folder of 1500 x 1000 pictures in those formats, whose decoders run apart
// from the program.
#include "BenchPhotos.h"
#include "FileSizeSignal.h"
#include "FolderListing.h"
#include "ImageBox.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using benchphotos::photoLike;

// Set by --folder: a folder of the user's photos listed instead of made ones.
QString gGivenFolder;
// Set by --ratio: the screen's pixels to each of Qt's where the thumbnails are shown.
double gPixelRatio = 1.0;

int photoCount(const benchmark::State& state) {
    if (!gGivenFolder.isEmpty())
        return int(FolderListing::fncListFiles(gGivenFolder).size());
    return int(state.range(0));
}

const QString& photoFolder(int count) {
    if (!gGivenFolder.isEmpty())
        return gGivenFolder;
    static QTemporaryDir dir;
    static int written = 0;
    for (; written < count; ++written) {
        QImageWriter writer(
            dir.filePath(QStringLiteral("photo%1.jpg").arg(written, 4, 10, QLatin1Char('0'))),
            "jpeg");
        writer.setQuality(90);
        writer.write(photoLike(written));
    }
    static const QString path = dir.path();
    return path;
}

void OneByOne(benchmark::State& state) {
    const int count = photoCount(state);
    const QString folder = photoFolder(count);
    for (auto _ : state) {
        const QStringList names = FolderListing::fncListFiles(folder);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(FolderListing::fncReadFacts(
                FolderListing::fncFullPath(folder, names[i]), FolderListing::ViewMode::Thumbnail,
                QSize(40, 40), gPixelRatio));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The folder listed as the window lists it, ahead of the rows on the thread pool.
void listFolder(benchmark::State& state, const QString& folder, int count) {
    for (auto _ : state) {
        const QStringList names = FolderListing::fncListFiles(folder);
        FolderListingRun run(folder, names.mid(0, count), FolderListing::ViewMode::Thumbnail,
                             QSize(40, 40), gPixelRatio);
        for (int i = 0; i < run.count(); ++i)
            benchmark::DoNotOptimize(run.take(i));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void ListingRun(benchmark::State& state) {
    const int count = photoCount(state);
    listFolder(state, photoFolder(count), count);
}

const QString& psdPcxFolder(int count) {
    static QTemporaryDir dir;
    static int written = 0;
    for (; written < count; ++written) {
        ImageBox box;
        box.LoadDecoded(QStringLiteral("picture"), {}, photoLike(written).scaled(1500, 1000));
        box.SaveFile(
            dir.filePath(QStringLiteral("picture%1.%2")
                             .arg(written, 4, 10, QLatin1Char('0'))
                             .arg(written % 2 ? QStringLiteral("pcx") : QStringLiteral("psd"))));
    }
    static const QString path = dir.path();
    return path;
}

void PsdPcxListingRun(benchmark::State& state) {
    listFolder(state, psdPcxFolder(int(state.range(0))), int(state.range(0)));
}

// The listing runs read on the thread pool and in decoder helpers while the calling thread mostly
// waits: its own CPU time says nothing of the work. Rates count files per second of wall time, and
// the CPU column is the whole process's (the helpers' own processes are not in it).
BENCHMARK(OneByOne)->Arg(48)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ListingRun)
    ->Arg(48)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(PsdPcxListingRun)
    ->Arg(24)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QCoreApplication app(argc, argv);
    // --folder=DIR and --ratio=R are ours; every other argument is the benchmark library's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--folder="))) {
            gGivenFolder = arg.mid(9);
        } else if (arg.startsWith(QLatin1String("--ratio="))) {
            bool ok = false;
            gPixelRatio = arg.mid(8).toDouble(&ok);
            if (!ok || gPixelRatio <= 0) {
                fprintf(stderr, "--ratio wants a number above 0, not %s\n", argv[i] + 8);
                return 2;
            }
        } else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
