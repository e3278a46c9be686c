// Runs the batch JPEG save headless on the photos named on the command line, or without any on
// the real camera photos of the corpus beside the checkout (CameraPhotos.h), and prints one line
// per image and a total:
//   batchbench [--tasks FILE.tbf] --out DIR [--quality N] [--naming 0|1|2] [--prefix TOKEN]
//              [--suffix TOKEN] [--generic NAME] [--overwrite] [--progressive] [--grey]
//              [--photos N] [--budget MIB] [--exif-template FILE.xiff]
//              [--iptc-template FILE] [PHOTO...]
// Without --tasks the photos are only re-encoded. --exif-template and --iptc-template stamp each
// photo with the template, as the batch's metadata settings do. --photos limits the photos worked
// on at once (default: one per core), --budget the memory of the photos in flight (default 1024
// MiB).
//   batchbench --kinds [PHOTO]
// times every task kind alone on the photo (the corpus's first camera photo by default) (decoded once, each kind on a copy the box owns, as
// in the batch) and prints the median wall and CPU milliseconds of five runs of each.
//   batchbench --make-photos DIR
// for a size and a count of one's own, writes a set of 23 generated camera-like JPEGs of 8 to 16 megapixels into DIR, quality 92 with a camera's
// EXIF, one of them an 18 megapixel progressive file standing late in the set, and prints their
// paths in set order.
//   batchbench --make-maker-note-pair DIR [--exif-from FILE]
// writes one 2560 x 1600 camera-like JPEG twice into DIR with the same camera EXIF: as
// "maker-note.jpg" with a maker note of some 560 entries and one large value, 44 kB in all (as the
// largest makers' notes are), and as "no-maker-note.jpg" without a maker note; prints both paths.
// The batch on the first should take little longer than on the second. With --exif-from FILE the
// pair carries that camera file's EXIF block as it stores it (maker note and all), and the same
// block without its maker note.
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "CameraPhotos.h"
#include "ExifBlock.h"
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
#include <map>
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

// A little-endian TIFF directory as a camera writes it: its entries in tag order, then the values
// longer than four bytes, each at an even offset. Offsets count from the block's header.
struct TiffField {
    std::uint16_t tag;
    std::uint16_t type; // 2 text, 3 16-bit, 4 32-bit, 5 fraction, 7 bytes
    std::uint32_t count;
    QByteArray value;
};

void putShort(QByteArray& into, std::uint16_t value) {
    into.append(char(value & 0xFF)).append(char(value >> 8));
}

void putLong(QByteArray& into, std::uint32_t value) {
    putShort(into, std::uint16_t(value & 0xFFFF));
    putShort(into, std::uint16_t(value >> 16));
}

TiffField textField(std::uint16_t tag, const char* text) {
    const QByteArray value = QByteArray(text) + '\0';
    return {tag, 2, std::uint32_t(value.size()), value};
}

TiffField shortsField(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    QByteArray value;
    for (const std::uint16_t v : values)
        putShort(value, v);
    return {tag, 3, std::uint32_t(values.size()), value};
}

TiffField longField(std::uint16_t tag, std::uint32_t number) {
    QByteArray value;
    putLong(value, number);
    return {tag, 4, 1, value};
}

TiffField fractionField(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    QByteArray value;
    putLong(value, numerator);
    putLong(value, denominator);
    return {tag, 5, 1, value};
}

// The directory laid out at `at`; `valueAt` receives where each long value lies.
QByteArray tiffDirectory(std::vector<TiffField> fields, std::uint32_t at,
                         std::map<std::uint16_t, std::uint32_t>* valueAt = nullptr) {
    std::sort(fields.begin(), fields.end(),
              [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
    QByteArray directory;
    QByteArray values;
    const auto valuesAt = std::uint32_t(at + 2 + 12 * fields.size() + 4);
    putShort(directory, std::uint16_t(fields.size()));
    for (const TiffField& field : fields) {
        putShort(directory, field.tag);
        putShort(directory, field.type);
        putLong(directory, field.count);
        if (field.value.size() <= 4) {
            directory.append(field.value.leftJustified(4, '\0'));
            continue;
        }
        const auto offset = std::uint32_t(valuesAt + values.size());
        putLong(directory, offset);
        if (valueAt)
            (*valueAt)[field.tag] = offset;
        values.append(field.value);
        if (values.size() % 2 != 0)
            values.append('\0');
    }
    putLong(directory, 0);
    return directory + values;
}

// The EXIF block of a camera JPEG, after "Exif\0\0": the main directory with the camera's name,
// the photo's directory and, when asked, a maker note as large as the largest makers write. The
// maker's main directory holds nearly the 256 entries a reader takes from one directory, and four
// of its entries are arrays read as directories of their own, one entry for each element.
QByteArray cameraExif(int width, int height, bool withMakerNote) {
    constexpr int kPlainEntries = 200;
    constexpr int kLargeValue = 40000;
    std::vector<TiffField> maker{
        shortsField(0x0002, {0, 4100, 36, 24}),
        textField(0x0006, "Canon EOS 5D Mark IV JPEG"),
        textField(0x0007, "Firmware Version 1.3.3"),
        longField(0x0008, 1234567),
        longField(0x000c, 0x2F0E1D3C),
        textField(0x0095, "EF24-105mm f/4L IS II USM"),
    };
    // The arrays start with their own length in bytes.
    for (const auto& [tag, elements] : std::initializer_list<std::pair<std::uint16_t, int>>{
             {0x0001, 120}, {0x0004, 100}, {0x0093, 80}, {0x00a0, 60}}) {
        std::vector<std::uint16_t> values(std::size_t(elements), 0);
        values[0] = std::uint16_t(2 * elements);
        for (int i = 1; i < elements; ++i)
            values[std::size_t(i)] = std::uint16_t((i * 37 + tag) % 1000);
        maker.push_back(shortsField(tag, values));
    }
    for (int i = 0; i < kPlainEntries; ++i)
        maker.push_back(shortsField(std::uint16_t(0x4200 + i), {std::uint16_t(i), 1}));
    QByteArray large(kLargeValue, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31);
    maker.push_back({0x4100, 7, std::uint32_t(large.size()), large});

    std::vector<TiffField> photo{
        fractionField(0x829a, 1, 250),
        fractionField(0x829d, 56, 10),
        shortsField(0x8827, {400}),
        {0x9000, 7, 4, QByteArrayLiteral("0231")},
        {0x9101, 7, 4, QByteArray("\1\2\3\0", 4)},
        textField(0x9003, "2026:06:14 10:21:07"),
        textField(0x9004, "2026:06:14 10:21:07"),
        fractionField(0x920a, 50, 1),
        shortsField(0x9209, {16}),
        {0xa000, 7, 4, QByteArrayLiteral("0100")},
        shortsField(0xa001, {1}),
        longField(0xa002, std::uint32_t(width)),
        longField(0xa003, std::uint32_t(height)),
    };
    const std::vector<TiffField> main{
        textField(0x010f, "Canon"),
        textField(0x0110, "Canon EOS 5D Mark IV"),
        shortsField(0x0112, {1}),
        fractionField(0x011a, 72, 1),
        fractionField(0x011b, 72, 1),
        shortsField(0x0128, {2}),
        textField(0x0132, "2026:06:14 10:21:07"),
        shortsField(0x0213, {1}),
        longField(0x8769, 0),
    };
    QByteArray block = QByteArray("II*\0\x08\0\0\0", 8);
    QByteArray mainDirectory = tiffDirectory(main, 8);
    const auto photoAt = std::uint32_t(block.size() + mainDirectory.size());
    std::vector<TiffField> withPointer = main;
    withPointer.back() = longField(0x8769, photoAt);
    block += tiffDirectory(withPointer, 8);
    if (withMakerNote) {
        // The maker's offsets count from the block's header too: its directory is laid out where
        // the photo's directory puts it.
        const auto makerSize = std::uint32_t(tiffDirectory(maker, 0).size());
        photo.push_back({0x927c, 7, makerSize, QByteArray(int(makerSize), '\0')});
        std::map<std::uint16_t, std::uint32_t> valueAt;
        QByteArray photoDirectory = tiffDirectory(photo, photoAt, &valueAt);
        const std::uint32_t makerAt = valueAt.at(0x927c);
        const QByteArray makerNote = tiffDirectory(maker, makerAt);
        photoDirectory.replace(int(makerAt - photoAt), makerNote.size(), makerNote);
        block += photoDirectory;
    } else {
        block += tiffDirectory(photo, photoAt);
    }
    return block;
}

// The EXIF block a camera file stores in its EXIF segment, wherever the segment stands (a file
// of the library's test data starts with a damaged marker); empty when it has none.
QByteArray storedExifBlock(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(1 << 20);
    const QByteArray signature("Exif\0\0", 6);
    for (qsizetype at = head.indexOf(signature); at >= 4; at = head.indexOf(signature, at + 1)) {
        if (quint8(head[at - 4]) != 0xFF || quint8(head[at - 3]) != 0xE1)
            continue;
        const int length = quint8(head[at - 2]) << 8 | quint8(head[at - 1]);
        return head.mid(at + signature.size(), length - 2 - signature.size());
    }
    return {};
}

// The same block without its maker note, laid out anew.
QByteArray withoutMakerNote(const QByteArray& block) {
    const auto layout = exifblock::read(block);
    if (!layout)
        return {};
    exifblock::Contents contents;
    contents.bigEndian = layout->bigEndian;
    contents.directories = layout->directories;
    auto& photo = contents.directories[std::size_t(exifblock::Directory::Photo)];
    photo.removeIf([](const exifblock::Entry& e) { return e.tag == exifblock::kMakerNote; });
    if (layout->thumbnail)
        contents.thumbnail = block.mid(layout->thumbnail->offset, layout->thumbnail->size);
    QString why;
    return exifblock::write(contents, &why);
}

// A camera photo whose maker note holds as many entries as the largest makers write, and the same
// photo with the same EXIF but no maker note. With `exifFrom`, the EXIF is that camera file's, as
// it stores it, and the same block without its maker note.
int makeMakerNotePair(const QString& folder, const QString& exifFrom) {
    constexpr int kWidth = 2560, kHeight = 1600;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 2;
    }
    const QString without = QDir(folder).absoluteFilePath(QStringLiteral("no-maker-note.jpg"));
    const QString with = QDir(folder).absoluteFilePath(QStringLiteral("maker-note.jpg"));
    ImageBox box;
    box.setBitmapHandle(benchphotos::cameraLike(kWidth, kHeight, 7));
    box.JpegQuality = 92;
    QFile encoded(without);
    if (!box.SaveFile(without) || !encoded.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    const QByteArray jpeg = encoded.readAll();
    encoded.close();
    // The EXIF segment follows the start of the file and the JFIF segment, as a camera writes it.
    int at = 2;
    if (jpeg.size() > 6 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        at += 2 + (quint8(jpeg[4]) << 8 | quint8(jpeg[5]));
    const QByteArray stored = exifFrom.isEmpty() ? QByteArray() : storedExifBlock(exifFrom);
    const QByteArray storedWithout = withoutMakerNote(stored);
    if (!exifFrom.isEmpty() && (!exifblock::read(stored) || storedWithout.isEmpty())) {
        std::fprintf(stderr, "no EXIF block to take from %s\n", qPrintable(exifFrom));
        return 2;
    }
    for (const auto& [path, makerNote] : {std::pair{without, false}, std::pair{with, true}}) {
        const QByteArray block = exifFrom.isEmpty() ? cameraExif(kWidth, kHeight, makerNote)
                                 : makerNote        ? stored
                                                    : storedWithout;
        const QByteArray exif = QByteArray("Exif\0\0", 6) + block;
        QByteArray segment = QByteArrayLiteral("\xFF\xE1");
        segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(jpeg.left(at) + segment + exif + jpeg.mid(at)) !=
                jpeg.size() + 4 + exif.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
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
    const QCommandLineOption exifFrom(
        QStringLiteral("exif-from"),
        QStringLiteral("With --make-maker-note-pair: the camera file whose EXIF the pair carries."),
        QStringLiteral("file"));
    const QCommandLineOption exifTemplate(QStringLiteral("exif-template"),
                                          QStringLiteral("EXIF template applied to every photo."),
                                          QStringLiteral("file"));
    const QCommandLineOption iptcTemplate(QStringLiteral("iptc-template"),
                                          QStringLiteral("IPTC template applied to every photo."),
                                          QStringLiteral("file"));
    parser.addOptions({tasks, out, quality, naming, prefix, suffix, generic, overwrite, progressive,
                       grey, photos, budget, kinds, makeSet, makePair, exifFrom, exifTemplate,
                       iptcTemplate});
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("Photos to process."));
    parser.process(app);
    if (parser.isSet(makeSet))
        return makePhotos(parser.value(makeSet));
    if (parser.isSet(makePair))
        return makeMakerNotePair(parser.value(makePair), parser.value(exifFrom));
    QStringList photoPaths = parser.positionalArguments();
    if (photoPaths.isEmpty())
        photoPaths = benchphotos::realPhotos();
    if (photoPaths.isEmpty()) {
        std::fprintf(stderr, "no photos named and no camera photos in the corpus\n");
        return 2;
    }
    if (parser.isSet(kinds))
        return timeKinds(photoPaths.constFirst());
    if (!parser.isSet(out)) {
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
    for (const QString& photo : photoPaths) {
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
    const auto stamp = [&parser](const QCommandLineOption& option, setup::Byte& import,
                                 QString& path) {
        import = parser.isSet(option) ? 1 : 0;
        path = import ? QFileInfo(parser.value(option)).absoluteFilePath() : QString();
    };
    stamp(exifTemplate, s.ImportEXIF, s.EXIFTemplate);
    stamp(iptcTemplate, s.ImportIPTC, s.IPTCTemplate);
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
