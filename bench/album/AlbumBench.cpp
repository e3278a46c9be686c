// Builds a web album with the dialog's default settings from the photos named on the command line
// and prints how long it took and how many pages it wrote:
//   albumbench --out FOLDER [--title TEXT] [--photos N] [--budget MIB] [--same-as FOLDER] PHOTO...
// The album folder is made when missing. No task list runs. --photos limits the photos converted
// at once (default: one per core; 1 gives the one-at-a-time time to compare with), --budget the
// run's memory (default 1024 MiB). --same-as compares the album, file by file and byte for byte,
// with one built before (by a one-at-a-time run, or another build): any difference fails the run.
#include "AlbumGenerator.h"
#include "BatchPipeline.h"
#include "FileSizeSignal.h"
#include "ImageBox.h"
#include "modINI.h"
#include "modMetadata.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <cstdio>

namespace {

class Progress : public albumgenerator::AlbumObserver {
  public:
    void pumpEvents() override {} // nothing to keep responsive here
};

// The files of the album folder, by path within it.
QStringList albumFiles(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files that differ between the two albums, or are in one only.
QStringList differences(const QString& album, const QString& reference) {
    const QStringList files = albumFiles(album);
    const QStringList referenceFiles = albumFiles(reference);
    QStringList differing;
    for (const QString& file : referenceFiles)
        if (!files.contains(file))
            differing << file + QStringLiteral(" (missing)");
    for (const QString& file : files) {
        if (!referenceFiles.contains(file))
            differing << file + QStringLiteral(" (not in the reference)");
        else if (contents(album + QLatin1Char('/') + file) !=
                 contents(reference + QLatin1Char('/') + file))
            differing << file;
    }
    return differing;
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    // The minimal platform sets up no font database: the offscreen one reads the system's font
    // configuration as the program ends, a fixed cost that is no part of the work timed.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Album folder."),
                                 QStringLiteral("folder"));
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("Album title."),
                                   QStringLiteral("text"), QStringLiteral("My Album"));
    const QCommandLineOption photos(QStringLiteral("photos"),
                                    QStringLiteral("Photos converted at once (0: per core)."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption budget(QStringLiteral("budget"),
                                    QStringLiteral("The run's memory at its peak, in MiB."),
                                    QStringLiteral("mib"), QStringLiteral("1024"));
    const QCommandLineOption sameAs(
        QStringLiteral("same-as"), QStringLiteral("An album the new one must equal byte for byte."),
        QStringLiteral("folder"));
    parser.addOptions({out, title, photos, budget, sameAs});
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("Photos, in order."));
    parser.process(app);
    if (!parser.isSet(out) || parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "usage: albumbench --out FOLDER [--title TEXT] [--photos N] [--budget MIB] "
                     "[--same-as FOLDER] PHOTO...\n");
        return 2;
    }
    const QString folder = QFileInfo(parser.value(out)).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    batchpipeline::gLimits().photos = parser.value(photos).toInt();
    batchpipeline::gLimits().budgetBytes = parser.value(budget).toLongLong() << 20;
    modMetadata::subInitMetadata();
    setup::AlbumSettings settings =
        modINI::fncDefaultSetup(modINI::fncDefaultsContext()).AlbumSettings;
    settings.Output.Folder = folder;
    settings.Output.Title = parser.value(title);

    std::vector<albumgenerator::AlbumSource> sources;
    for (const QString& photo : parser.positionalArguments()) {
        const QFileInfo info(photo);
        sources.push_back({info.fileName(), info.absoluteFilePath(), QString()});
    }
    const QStandardItemModel noTasks;
    ImageBox workBox;
    ImageBox metadataBox;
    Progress progress;
    QElapsedTimer clock;
    clock.start();
    const albumgenerator::AlbumOutcome outcome = albumgenerator::fncGenerateAlbum(
        settings, {}, sources, noTasks, workBox, metadataBox, &progress);
    const qint64 ms = clock.elapsed();
    for (const QString& failure : outcome.failures)
        std::printf("left out: %s\n", qPrintable(failure));
    std::printf("%d photos, %d pages and %s in %lld ms (%.1f ms a photo)\n", int(sources.size()),
                outcome.pages, outcome.indexWritten ? "the index" : "NO index",
                static_cast<long long>(ms),
                sources.empty() ? 0.0 : double(ms) / double(sources.size()));
    if (!outcome.indexWritten)
        return 1;
    if (parser.isSet(sameAs)) {
        const QStringList differing =
            differences(folder, QFileInfo(parser.value(sameAs)).absoluteFilePath());
        for (const QString& file : differing)
            std::printf("differs: %s\n", qPrintable(file));
        std::printf("%s\n", differing.isEmpty() ? "the same as the reference, byte for byte"
                                                : "NOT the same as the reference");
        return differing.isEmpty() ? 0 : 1;
    }
    return 0;
}
