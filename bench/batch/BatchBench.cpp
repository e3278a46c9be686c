// Runs the batch JPEG save headless on the photos named on the command line and prints one line
// per image and a total:
//   batchbench [--tasks FILE.tbf] --out DIR [--quality N] [--naming 0|1|2] [--prefix TOKEN]
//              [--suffix TOKEN] [--generic NAME] [--overwrite] [--progressive] [--grey]
//              [--photos N] [--budget MIB] PHOTO...
// Without --tasks the photos are only re-encoded. --photos limits the photos worked on at once
// (default: one per core), --budget the memory of the photos in flight (default 1024 MiB).
//   batchbench --kinds PHOTO
// times every task kind alone on the photo (decoded once, each kind on a copy the box owns, as
// in the batch) and prints the median wall and CPU milliseconds of five runs of each.
//   batchbench --make-photos DIR
// writes a set of 23 camera-like JPEGs of 8 to 16 megapixels into DIR, quality 92 with a camera's
// EXIF, one of them an 18 megapixel progressive file standing late in the set, and prints their
// paths in set order.
//   batchbench --make-maker-note-pair DIR CAMERA.jpg
// writes one 2560 x 1600 camera-like JPEG twice into DIR, both with the EXIF of CAMERA.jpg: as
// "maker-note.jpg" with its maker note grown by several hundred entries and one large value (as
// some makers' notes are), and as "no-maker-note.jpg" without any maker note; prints both paths.
// The batch on the first should take little longer than on the second.
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "CameraPhotos.h"
#include "FileSizeSignal.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "PixelMemory.h"
#include "modINI.h"
#include "modProcessTasks.h"
#include "modSaveOpenImageList.h"
#include "modVessaro.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exiv2/exiv2.hpp>
#include <set>
#include <vector>

namespace {

class PrintingObserver : public BatchObserver {
  public:
    void pumpEvents() override {} // nothing to keep responsive here
    void itemFinished(const BatchItemResult& item) override {
        const char* outcome = item.outcome == BatchItemResult::Outcome::Saved    ? "saved"
                              : item.outcome == BatchItemResult::Outcome::Failed ? "FAILED"
                                                                                 : "skipped";
        std::printf("%4d  %7lld ms  %-7s %s%s%s\n", item.row,
                    static_cast<long long>(item.milliseconds), outcome,
                    qPrintable(QFileInfo(item.source).fileName()),
                    item.output.isEmpty() ? "" : " -> ", qPrintable(item.output));
        if (!item.reason.isEmpty())
            std::printf("        %s\n", qPrintable(item.reason));
        std::fflush(stdout);
    }
};

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

TaskRecord taskRow(const QString& kind, const QString& key, const QStringList& params) {
    TaskRecord record;
    record.functionID = kind;
    record.taskKey = key;
    for (int i = 0; i < params.size() && i < kTaskParamCount; ++i)
        record.p[std::size_t(i)] = params[i];
    return record;
}

// A copy of the picture in memory as a decode makes it: a large photo's own memory, which a
// growing canvas extends instead of copying the photo.
QImage decodedCopy(const QImage& picture) {
    QImage copy = imageops::allocateImage(picture.width(), picture.height(), picture.format());
    std::memcpy(copy.bits(), picture.constBits(), std::size_t(picture.sizeInBytes()));
    return copy;
}

// Every kind alone on the photo; the figures the batch's per-photo time is made of.
int timeKinds(const QString& photo) {
    ImageBox loaded;
    if (!loaded.LoadFile(photo)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(photo));
        return 1;
    }
    const QImage picture = loaded.Picture();
    const QString text = QStringLiteral("Holiday 2026");
    const std::vector<TaskRecord> kinds{
        taskRow("1", "flip", {"0"}),
        taskRow("1", "flip vertical", {"1"}),
        taskRow("2", "rotate 90", {"True", "90", "0"}),
        taskRow("2", "rotate 180", {"True", "180", "0"}),
        taskRow("2", "rotate 10", {"True", "10", "0"}),
        taskRow("3", "resize 50%", {"False", "50"}),
        taskRow("4", "blur 2", {"2"}),
        taskRow("5", "contrast 70", {"70", "True", "True", "True"}),
        taskRow("5", "contrast 50 (no change)", {"50", "True", "True", "True"}),
        taskRow("6", "brightness 70", {"70", "True", "True", "True"}),
        taskRow("6", "brightness 50 (no change)", {"50", "True", "True", "True"}),
        taskRow("7", "sharpen 2", {"2"}),
        taskRow("8", "crop", {"True", "0", "100", "100", "2000", "1500", "0"}),
        taskRow("10", "text",
                {"True", "0", "True", "0", "0", "DejaVu Sans", "24", "False", "False", "False",
                 "16777215", "0", "0", "8", text}),
        taskRow("11", "invert", {}),
        taskRow("12", "canvas 20 px", {"0", "20", "20", "20", "20"}),
        taskRow("13", "frame 20 px", {"0", "1", "20"}),
        taskRow("13", "frame artwork 0", {"0", "0", "0", "1"}),
    };
    std::printf("%-28s %9s %9s   (%d x %d, median of five)\n", "kind", "wall ms", "CPU ms",
                picture.width(), picture.height());
    for (const TaskRecord& kind : kinds) {
        std::vector<double> walls, cpus;
        QString failure;
        for (int run = 0; run < 5; ++run) {
            ImageBox box;
            box.setBitmapHandle(decodedCopy(picture)); // the box's own, as after a decode
            QElapsedTimer clock;
            clock.start();
            const double cpu = cpuMilliseconds();
            if (!modProcessTasks::subApplyTask(kind, box, &failure))
                break;
            cpus.push_back(cpuMilliseconds() - cpu);
            walls.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        if (walls.size() < 5) {
            std::printf("%-28s failed: %s\n", qPrintable(kind.taskKey), qPrintable(failure));
            continue;
        }
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        std::printf("%-28s %9.1f %9.1f\n", qPrintable(kind.taskKey), walls[2], cpus[2]);
    }
    return 0;
}

// A small batch as a camera card holds it: mixed sizes, and the one large progressive photo
// near the end, where a batch that works on one photo per core finishes it alone.
int makePhotos(const QString& folder) {
    struct Shot {
        int width, height;
        bool progressive;
    };
    static const Shot kSizes[] = {{4000, 3000, false}, {4608, 3072, false}, {3264, 2448, false},
                                  {4928, 3264, false}, {4032, 3024, false}, {3000, 4000, false}};
    constexpr int kCount = 23;
    constexpr int kLarge = 18; // the 19th photo
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 2;
    }
    for (int i = 0; i < kCount; ++i) {
        const Shot shot = i == kLarge ? Shot{5184, 3456, true} : kSizes[i % std::size(kSizes)];
        ImageBox box;
        box.setBitmapHandle(benchphotos::cameraLike(shot.width, shot.height, i + 1));
        box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Canon"));
        box.ExifSetTag(QStringLiteral("Model"), QStringLiteral("EOS 7D"));
        box.JpegQuality = 92;
        box.JpegProgressive = shot.progressive;
        const QString path = QDir(folder).absoluteFilePath(
            QStringLiteral("IMG_%1.jpg").arg(4100 + i, 4, 10, QLatin1Char('0')));
        if (!box.SaveFile(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}

// A camera photo whose maker note holds about as many entries as the largest makers write, and
// the same photo without a maker note.
int makeMakerNotePair(const QString& camera, const QString& folder) {
    constexpr int kEntries = 230;
    constexpr int kFirstEntry = 0x4200;
    constexpr long kLargeValue = 30000;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 2;
    }
    const QString without = QDir(folder).absoluteFilePath(QStringLiteral("no-maker-note.jpg"));
    const QString with = QDir(folder).absoluteFilePath(QStringLiteral("maker-note.jpg"));
    ImageBox box;
    box.setBitmapHandle(benchphotos::cameraLike(2560, 1600, 7));
    box.JpegQuality = 92;
    if (!box.SaveFile(without) || !QFile::copy(without, with)) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    try {
        auto source = Exiv2::ImageFactory::open(camera.toStdString());
        source->readMetadata();
        // What lies outside the standard's directories is the maker's.
        static const std::set<std::string> standard = {"Image", "Photo", "GPSInfo", "Iop",
                                                       "Thumbnail"};
        Exiv2::ExifData plain;
        Exiv2::ExifData noted;
        for (const auto& datum : source->exifData()) {
            if (standard.count(datum.groupName()) > 0)
                plain.add(datum);
            // Where the old note lay says nothing of the new one.
            if (datum.groupName() != "MakerNote")
                noted.add(datum);
        }
        if (noted.count() == plain.count()) {
            std::fprintf(stderr, "%s holds no maker note\n", qPrintable(camera));
            return 1;
        }
        // The maker's directory grows to near the 256 entries a directory may hold; with the
        // entries read from its arrays, the note holds some hundreds.
        for (int i = 0; i < kEntries; ++i) {
            Exiv2::UShortValue value;
            value.value_ = {std::uint16_t(i), std::uint16_t(i + 1)};
            noted.add(Exiv2::ExifKey(kFirstEntry + i, "Canon"), &value);
        }
        Exiv2::DataValue large(Exiv2::undefined);
        std::vector<Exiv2::byte> bytes(kLargeValue);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = Exiv2::byte(i * 31);
        large.read(bytes.data(), long(bytes.size()));
        noted.add(Exiv2::ExifKey(0x4100, "Canon"), &large);
        for (const auto& [path, exif] : {std::pair{without, &plain}, std::pair{with, &noted}}) {
            auto image = Exiv2::ImageFactory::open(path.toStdString());
            image->readMetadata();
            image->setExifData(*exif);
            image->writeMetadata();
        }
    } catch (const Exiv2::AnyError& e) {
        std::fprintf(stderr, "cannot write the EXIF: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(with), qPrintable(without));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tasks(QStringLiteral("tasks"), QStringLiteral("Task list (.tbf)."),
                                   QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("dir"));
    const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("JPEG quality."),
                                     QStringLiteral("n"), QStringLiteral("85"));
    const QCommandLineOption naming(QStringLiteral("naming"),
                                    QStringLiteral("Naming mode 0, 1, 2."), QStringLiteral("mode"),
                                    QStringLiteral("0"));
    const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("Prefix token."),
                                    QStringLiteral("token"), QStringLiteral("[No Prefix]"));
    const QCommandLineOption suffix(QStringLiteral("suffix"), QStringLiteral("Suffix token."),
                                    QStringLiteral("token"), QStringLiteral("[No Prefix]"));
    const QCommandLineOption generic(QStringLiteral("generic"), QStringLiteral("Generic name."),
                                     QStringLiteral("name"), QStringLiteral("Image"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("Replace existing outputs."));
    const QCommandLineOption progressive(QStringLiteral("progressive"),
                                         QStringLiteral("Progressive JPEG."));
    const QCommandLineOption grey(QStringLiteral("grey"), QStringLiteral("8-bit grey output."));
    const QCommandLineOption photos(QStringLiteral("photos"),
                                    QStringLiteral("Photos worked on at once (0: per core)."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption budget(QStringLiteral("budget"),
                                    QStringLiteral("Decoded pixels in flight, in MiB."),
                                    QStringLiteral("mib"), QStringLiteral("1024"));
    const QCommandLineOption kinds(QStringLiteral("kinds"),
                                   QStringLiteral("Time every task kind alone on the photo."));
    const QCommandLineOption makeSet(QStringLiteral("make-photos"),
                                     QStringLiteral("Write a set of camera-like photos."),
                                     QStringLiteral("dir"));
    const QCommandLineOption makePair(
        QStringLiteral("make-maker-note-pair"),
        QStringLiteral("Write a photo with a large maker note and without one."),
        QStringLiteral("dir"));
    parser.addOptions({tasks, out, quality, naming, prefix, suffix, generic, overwrite, progressive,
                       grey, photos, budget, kinds, makeSet, makePair});
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("Photos to process."));
    parser.process(app);
    if (parser.isSet(makeSet))
        return makePhotos(parser.value(makeSet));
    if (parser.isSet(makePair) && !parser.positionalArguments().isEmpty())
        return makeMakerNotePair(parser.positionalArguments().constFirst(), parser.value(makePair));
    if (parser.isSet(kinds) && !parser.positionalArguments().isEmpty())
        return timeKinds(parser.positionalArguments().constFirst());
    if (!parser.isSet(out) || parser.positionalArguments().isEmpty()) {
        parser.showHelp(2);
    }

    QStandardItemModel lvEdit, lvEditPreview, lvEditBatch;
    if (parser.isSet(tasks) &&
        !modSaveOpenImageList::fncOpenTaskBasket(parser.value(tasks), lvEdit, lvEditPreview,
                                                 lvEditBatch, false)) {
        std::fprintf(stderr, "cannot read the task list %s\n", qPrintable(parser.value(tasks)));
        return 2;
    }
    QStandardItemModel basket;
    for (const QString& photo : parser.positionalArguments()) {
        const QFileInfo info(photo);
        QList<QStandardItem*> row;
        for (int c = 0; c < BasketItem::ColumnCount; ++c)
            row << new QStandardItem();
        row[0]->setText(info.completeBaseName());
        row[0]->setData(info.absoluteFilePath(), kTagRole);
        row[BasketItem::Path]->setText(info.absoluteFilePath());
        basket.appendRow(row);
    }

    auto& s = modINI::gSetup.BatchSaveSettings;
    s.JPEGQuality = qint16(parser.value(quality).toInt());
    s.Progressive = parser.isSet(progressive) ? 1 : 0;
    s.Grayscale = parser.isSet(grey) ? 1 : 0;
    s.NamingMode = qint16(parser.value(naming).toInt());
    s.PrefixToken = parser.value(prefix);
    s.SuffixToken = parser.value(suffix);
    s.Separator1 = QStringLiteral("_");
    s.Separator2 = QStringLiteral("_");
    s.GenericName = parser.value(generic);
    s.CounterStart = QStringLiteral("[Starting 1]");
    s.UseDestinationFolder = 1;
    s.DestinationFolder = QDir(parser.value(out)).absolutePath();
    s.Overwrite = parser.isSet(overwrite) ? 1 : 0;
    s.ProcessTasks = lvEditBatch.rowCount() > 0 ? 1 : 0;
    QDir().mkpath(s.DestinationFolder);

    batchpipeline::gLimits().photos = parser.value(photos).toInt();
    batchpipeline::gLimits().budgetBytes = parser.value(budget).toLongLong() << 20;

    ImageBox box;
    PrintingObserver observer;
    BatchSummary summary;
    QElapsedTimer clock;
    clock.start();
    const bool ok =
        modVessaro::fncSaveSinglePage(basket, lvEditBatch, box, &observer, nullptr, &summary);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("total %.3f s  %d images  saved %d  skipped %d  failed %d\n", seconds,
                basket.rowCount(), summary.saved, summary.skipped, summary.failed);
    return ok ? 0 : 1;
}
