// Opening a basket file of many camera-sized photos, as the window opens one: the time until
// every row is shown, the time until every thumbnail is filled in, and the longest the event loop
// waited meanwhile; beside it, the folder listing of the same photos. Argument: the number of
// photos (3000 x 2000 JPEG files: eight distinct photos made here, copied under new names).
// ReadList reads large list files as opening them does, before any row is made, in processor
// time: a basket file of a million rows with descriptions, a list of a million paths (56 MB), and
// a basket file of one 16 MB line.
#include "BenchPhotos.h"
#include "FileSizeSignal.h"
#include "FolderListing.h"
#include "ImageBasket.h"
#include "modSaveOpenImageList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kDistinctPhotos = 8;

using benchphotos::photoLike;

// The photos, and a basket description file listing them all.
struct Photos {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("photos"));
    QString basketFile = dir.filePath(QStringLiteral("all.ibd"));

    explicit Photos(int count) {
        QDir().mkpath(folder);
        QFile list(basketFile);
        list.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            const QString path =
                folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            if (i < kDistinctPhotos) {
                QImageWriter writer(path, "jpeg");
                writer.setQuality(90);
                writer.write(photoLike(i));
            } else {
                QFile::copy(folder + QStringLiteral("/photo%1.jpg")
                                         .arg(i % kDistinctPhotos, 4, 10, QLatin1Char('0')),
                            path);
            }
            list.write(QStringLiteral("\"%1\",\"photo number %2\"\r\n")
                           .arg(path, QString::number(i))
                           .toUtf8());
        }
    }
};

const Photos& photos(int count) {
    static Photos made(count);
    return made;
}

// The longest stretch between two moments the event loop could run.
struct Pauses {
    QElapsedTimer sinceLast;
    qint64 longest = 0;
    Pauses() { sinceLast.start(); }
    void pumped() { longest = std::max(longest, sinceLast.restart()); }
};

void OpenBasket(benchmark::State& state) {
    const Photos& made = photos(int(state.range(0)));
    QStandardItemModel rows;
    ImageBasket basket(rows);
    for (auto _ : state) {
        Pauses pauses;
        QElapsedTimer clock;
        clock.start();
        ImageBasketFileTarget target(basket);
        modSaveOpenImageList::fncOpenImageBasket(made.basketFile, target);
        const qint64 rowsShown = clock.elapsed();
        pauses.pumped();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { pauses.pumped(); });
        tick.start(5);
        while (basket.fncThumbnailsPending() > 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            pauses.pumped();
        }
        state.counters["rows_ms"] = double(rowsShown);
        state.counters["thumbnails_ms"] = double(clock.elapsed());
        state.counters["longest_pause_ms"] = double(pauses.longest);
        state.counters["rows"] = rows.rowCount();
        basket.subClearRows();
    }
}

void ListFolder(benchmark::State& state) {
    const Photos& made = photos(int(state.range(0)));
    for (auto _ : state) {
        FolderListingRun run(made.folder, FolderListing::fncListFiles(made.folder),
                             FolderListing::ViewMode::Thumbnail, QSize(40, 40));
        for (int i = 0; i < run.count(); ++i)
            benchmark::DoNotOptimize(run.take(i));
    }
}

// The large list files, written once.
struct BigLists {
    QTemporaryDir dir;
    QString millionRows = dir.filePath(QStringLiteral("million.ibd"));
    QString millionPaths = dir.filePath(QStringLiteral("million.ibf"));
    QString longLine = dir.filePath(QStringLiteral("long.ibd"));

    BigLists() {
        QFile rows(millionRows);
        rows.open(QIODevice::WriteOnly);
        QFile paths(millionPaths);
        paths.open(QIODevice::WriteOnly);
        for (int i = 0; i < 1000000; ++i) {
            rows.write(QByteArray("\"/home/someone/photos/photo") + QByteArray::number(i) +
                       ".jpg\",\"photo number " + QByteArray::number(i) + "\"\r\n");
            paths.write("\"/home/someone/Pictures/2024/summer/IMG_" +
                        QByteArray::number(i).rightJustified(7, '0') + ".jpg\"\r\n");
        }
        QFile line(longLine);
        line.open(QIODevice::WriteOnly);
        line.write("\"/home/someone/photos/a.jpg\",\"" +
                   QByteArray("a \"quoted\" word, ").repeated(16 * 1024 * 1024 / 18) + "\"\r\n");
    }
    QString file(int which) const {
        return which == 0 ? millionRows : which == 1 ? millionPaths : longLine;
    }
};

void ReadList(benchmark::State& state) {
    static const BigLists lists;
    const QString file = lists.file(int(state.range(0)));
    for (auto _ : state) {
        const auto entries = modSaveOpenImageList::fncReadImageBasket(file);
        state.counters["rows"] = entries ? double(entries->size()) : -1;
        state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
    }
}

BENCHMARK(ReadList)
    ->ArgName("list")
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(OpenBasket)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListFolder)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
