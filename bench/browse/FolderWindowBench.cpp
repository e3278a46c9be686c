// A big folder of small photos listed in the running window's folder view, as a folder chosen in
// the tree is listed, then every row added to the basket with the add command: the time until the
// view holds every row, until the basket holds every row, until the basket's thumbnails are all
// in, and the longest the GUI thread went without answering while listing and while adding (wall
// time, and the GUI thread's own CPU time, which a busy machine does not stretch).
//   folderwindowbench [--folder=DIR] [--photos=N]
// DIR is listed; when it holds no photo, N photos (10000 by default; 640 x 480 JPEG files) are
// made there first. Without --folder they are made in a temporary folder. Compare with
// `folderlistbench --folder=DIR --benchmark_filter=ListingRun`, which reads the same thumbnails
// without a window.
#include "BenchPhotos.h"
#include "FileSizeSignal.h"
#include "FolderListing.h"
#include "MainWindowWidgets.h"
#include "ScriptedDialogService.h"
#include "WindowPauses.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "modAppPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

// Photos of a phone's small size; a few distinct ones, written under every name.
void makePhotos(const QString& folder, int count) {
    constexpr int kDistinct = 16;
    QList<QByteArray> bytes;
    for (int i = 0; i < kDistinct; ++i) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(benchphotos::photoLike(i).scaled(640, 480));
        bytes << buffer.data();
    }
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes[i % kDistinct]);
    }
}

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 30 * 60 * 1000);
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString folder;
    int count = 10000;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--folder="))) {
            folder = arg.mid(9);
        } else if (arg.startsWith(QLatin1String("--photos="))) {
            count = arg.mid(9).toInt();
        } else {
            fprintf(stderr, "usage: %s [--folder=DIR] [--photos=N]\n", argv[0]);
            return 2;
        }
    }
    // The window's settings and Temp folder are the bench's own.
    QTemporaryDir home;
    qputenv("QUILLOMAR_HOME", home.path().toUtf8());
    modAppPaths::subResetForTests();
    QApplication app(argc, argv);
    shell::ScriptedDialogService dialogs;

    QTemporaryDir made;
    if (folder.isEmpty())
        folder = made.path();
    QDir().mkpath(folder);
    if (FolderListing::fncListFiles(folder).isEmpty())
        makePhotos(folder, count);
    count = int(FolderListing::fncListFiles(folder).size());

    frmMain w;
    w.resize(1024, 768);
    w.show();
    frmMainBrowse* b = w.browse();
    if (!waitFor([&] { return !b->fncListing() && !b->fncListingDue(); }))
        return 1;

    WindowPauses pauses;
    pauses.start();
    QElapsedTimer clock;
    clock.start();
    b->ftvBrowse_FolderSelected(folder);
    if (!waitFor([&] {
            return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == folder;
        }))
        return 1;
    const qint64 listed = clock.elapsed();
    const int rows = w.lvFolderModel.rowCount();
    pauses.stop();
    const qint64 listingWall = pauses.longestWall();
    const qint64 listingCpu = pauses.longestCpu();

    WindowPauses addPauses;
    addPauses.start();
    w.lvFolder->selectAll();
    clock.restart();
    w.Commands.addToBasket();
    if (!waitFor([&] { return w.lvPagesModel.rowCount() >= rows; }))
        return 1;
    const qint64 added = clock.elapsed();
    if (!waitFor([&] { return b->basket().fncThumbnailsPending() == 0; }))
        return 1;
    const qint64 thumbnailed = clock.elapsed();
    addPauses.stop();

    printf("photos in folder:           %d\n", count);
    printf("folder view filled:         %d rows in %.2f s (%.0f a second)\n", rows, listed / 1e3,
           rows * 1e3 / std::max<qint64>(listed, 1));
    printf("basket rows added:          %d rows in %.2f s\n", int(w.lvPagesModel.rowCount()),
           added / 1e3);
    printf("basket thumbnails in:       %.2f s after the add began\n", thumbnailed / 1e3);
    printf("longest GUI wait listing:   %lld ms wall, %lld ms GUI CPU\n",
           static_cast<long long>(listingWall), static_cast<long long>(listingCpu));
    printf("longest GUI wait adding:    %lld ms wall, %lld ms GUI CPU\n",
           static_cast<long long>(addPauses.longestWall()),
           static_cast<long long>(addPauses.longestCpu()));
    w.close();
    return 0;
}
