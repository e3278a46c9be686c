// The longest the running window goes without answering while it works for the user, case by
// case, as wall time and as the window thread's own CPU time (WindowPauses):
//   preview    the "Optimized" preview of a heavy task list (resize to 8000 wide, turn by 13
//              degrees, sharpen, frame) over 3840 x 2160 photos: the type chosen, then steps to
//              the next photos
//   slideshow  a slideshow package of a small basket, from Generate to its end
//   save       "Save Optimized" of a 6000 x 4000 picture as a PNG of about 71 MB
//   basket     a basket file of 2,015 photos opened, then sorted, all selected and removed while
//              its files are still checked
//   listing    a folder of 300 new 3000 x 2000 photos listed, its thumbnails read
//   albumcancel  a web album of a basket of 1,996 photos, cancelled half-way, until its message
//              has been shown
//   bigfolder  a folder of 10,000 small photos opened and shown, sorted by size and by name, all
//              selected, and left for another folder
//   stepping   Down pressed every 150 ms through camera photos, in the folder view and in the
//              basket, the preview following
//   copyin     300 photos copied at once into the folder shown, until every one has its row
//   batchbasket  the JPEG batch (resize 50 %, sharpen) started over a basket file of 2,005 photos
//              just opened, while its files are still checked
//   windowpausesbench [CASE]...   (every case when none is named)
#include "BenchPhotos.h"
#include "FileSizeSignal.h"
#include "FolderListing.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "WindowPauses.h"
#include "WindowPausesBatch.h"
#include "frmAlbum.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmMainMetadata.h"
#include "frmSaveAdvanced.h"
#include "frmSlideShow.h"
#include "frmStatus.h"
#include "modAppPaths.h"
#include "modINI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 10 * 60 * 1000);
}

void report(const char* what, const WindowPauses& pauses, qint64 tookMs) {
    printf("%-34s longest wait %5lld ms wall, %5lld ms window CPU; took %6lld ms\n", what,
           static_cast<long long>(pauses.longestWall()),
           static_cast<long long>(pauses.longestCpu()), static_cast<long long>(tookMs));
    fflush(stdout);
}

// Runs `act` on the window's thread with the probe on, until `done`.
void measure(
    const char* what, const std::function<void()>& act,
    const std::function<bool()>& done = [] { return true; }) {
    WindowPauses pauses;
    QElapsedTimer clock;
    pauses.start();
    clock.start();
    act();
    if (!waitFor(done))
        printf("%s: did not end\n", what);
    const qint64 took = clock.elapsed();
    pauses.stop();
    report(what, pauses, took);
}

void writeJpeg(const QImage& picture, const QString& path) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(picture);
}

// `count` photos `prefix`0000.jpg ... in `folder`: `distinct` pictures of `size` written under
// the first names, and copied under the others.
QStringList writePhotos(const QString& folder, const QString& prefix, int count, int distinct,
                        QSize size) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
        if (i < distinct)
            writeJpeg(benchphotos::photoLike(i).scaled(size), paths.last());
        else
            QFile::copy(paths[i % distinct], paths.last());
    }
    return paths;
}

// A basket file naming `paths`.
void writeBasketFile(const QString& listFile, const QStringList& paths) {
    QFile list(listFile);
    list.open(QIODevice::WriteOnly);
    for (const QString& path : paths)
        list.write("\"" + path.toUtf8() + "\"\r\n");
}

TaskRecord task(TaskType kind, std::initializer_list<const char*> params) {
    TaskRecord record;
    record.functionID = QString::number(int(kind));
    record.taskKey = QString::fromLatin1(fncFindTaskKind(int(kind))->taskKey);
    int i = 0;
    for (const char* param : params)
        record.p[i++] = QString::fromLatin1(param);
    return record;
}

void confirm(frmMain& w, const TaskRecord& record) {
    subAppendTaskRecord(w.lvEditBatch, record);
    subAppendTaskNameRow(w.lvEditModel, record, false);
    subAppendTaskNameRow(w.lvEditPreviewModel, record, false);
}

class Bench {
  public:
    Bench() {
        qputenv("QUILLOMAR_HOME", home.path().toUtf8());
        modAppPaths::subResetForTests();
    }

    frmMain& start() {
        window = std::make_unique<frmMain>();
        window->resize(1280, 900);
        window->show();
        subPlugOutputCommands(*window);
        subPlugMetadataPanel(*window);
        frmMainBrowse* b = window->browse();
        waitFor([&] { return !b->fncListing() && !b->fncListingDue(); });
        return *window;
    }
    void list(const QString& folder) {
        frmMainBrowse* b = window->browse();
        b->ftvBrowse_FolderSelected(folder);
        waitFor([&] {
            return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == folder;
        });
    }
    void stop() {
        window->close();
        window.reset();
    }

    QTemporaryDir home;
    QTemporaryDir files;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
};

// A basket file `name`.ibf among the bench's files, naming `count` photos of `size` written into
// the folder `name` under `prefix` and a number (eight distinct pictures, copied under the rest).
QString writeBasketOfPhotos(Bench& bench, const QString& name, const QString& prefix, int count,
                            QSize size) {
    const QString listFile = bench.files.filePath(name + QStringLiteral(".ibf"));
    writeBasketFile(listFile, writePhotos(bench.files.filePath(name), prefix, count, 8, size));
    return listFile;
}

void previewCase() {
    Bench bench;
    const QString folder = bench.files.filePath(QStringLiteral("uhd"));
    QDir().mkpath(folder);
    for (int i = 0; i < 4; ++i)
        writeJpeg(benchphotos::photoLike(i).scaled(3840, 2160),
                  folder + QStringLiteral("/uhd%1.jpg").arg(i));
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    w.mnuPreviewType[0]->trigger();
    bench.list(folder);
    confirm(w, task(TaskType::Resize, {"True", "8000", "4500", "True"}));
    confirm(w, task(TaskType::Rotate, {"False", "13", "0"}));
    confirm(w, task(TaskType::Sharpen, {"3"}));
    confirm(w, task(TaskType::Frame, {"0", "0", "2", "1"}));
    b->subShowClickedRow(w.lvFolderModel, 0);
    waitFor([&] { return b->fncPreviewSettled(); });
    w.lvFolder->setCurrentIndex(w.lvFolderModel.index(0, 0));
    measure("preview: Optimized chosen", [&] { w.mnuPreviewType[1]->trigger(); });
    for (int step = 1; step <= 2; ++step)
        measure(
            "preview: next photo, Optimized", [&] { w.cmdPreviewNext->click(); },
            [&] { return b->fncPreviewSettled() && w.ibMainBox.ImageWidth() > 8000; });
    bench.stop();
}

void slideshowCase() {
    Bench bench;
    const QString folder = bench.files.filePath(QStringLiteral("small"));
    QDir().mkpath(folder);
    for (int i = 0; i < 12; ++i)
        writeJpeg(benchphotos::photoLike(i).scaled(1024, 683),
                  folder + QStringLiteral("/slide%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    frmMain& w = bench.start();
    bench.list(folder);
    w.lvFolder->selectAll();
    w.Commands.addToBasket();
    waitFor([&] { return w.lvPagesModel.rowCount() == 12; });
    bench.dialogs.answerSave(bench.files.filePath(QStringLiteral("show.exe")));
    bool ended = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = w.findChild<frmSlideShow*>();
        if (!dialog)
            return;
        measure(
            "slideshow: Generate", [&] { dialog->cmdCreate->click(); },
            [&] { return !dialog->isVisible(); });
        ended = true;
    });
    w.Commands.slideShow();
    if (!ended)
        printf("slideshow: the dialog was not found\n");
    bench.stop();
}

void saveCase() {
    Bench bench;
    QImage noise(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    frmSaveAdvanced dialog(noise);
    dialog.show();
    const int png = dialog.cboFormat->findText(QStringLiteral("PNG"));
    dialog.cboFormat->setCurrentIndex(png);
    Q_EMIT dialog.cboFormat->activated(png);
    waitFor([&] { return dialog.cmdSave->isEnabled(); });
    const QString name = bench.files.filePath(QStringLiteral("big"));
    bench.dialogs.answerSave(name);
    measure(
        "save: Save Optimized, PNG", [&] { dialog.cmdSave->click(); },
        [&] { return QFileInfo::exists(name + QStringLiteral(".png")); });
    printf("%-34s %lld bytes\n", "save: written",
           static_cast<long long>(QFileInfo(name + QStringLiteral(".png")).size()));
}

void basketCase() {
    Bench bench;
    const QString listFile = writeBasketOfPhotos(bench, QStringLiteral("many"), QStringLiteral("p"),
                                                 2015, QSize(1600, 1067));
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    bench.dialogs.answerOpen(listFile);
    measure("basket: opened", [&] { b->cmdPagesOpen_Click(); });
    measure("basket: sorted by name", [&] { b->lvPages_ColumnClick(0); });
    measure("basket: sorted by size", [&] { b->lvPages_ColumnClick(2); });
    measure("basket: all selected", [&] { w.lvPages->selectAll(); });
    measure("basket: all removed", [&] { b->cmdPagesDelete_Click(); });
    bench.dialogs.answerMessage(shell::MsgAnswer::No);
    bench.dialogs.answerOpen(listFile);
    measure(
        "basket: opened again, checks in", [&] { b->cmdPagesOpen_Click(); },
        [&] { return b->basket().fncThumbnailsPending() == 0; });
    bench.stop();
}

void listingCase() {
    Bench bench;
    const QString folder = bench.files.filePath(QStringLiteral("new"));
    writePhotos(folder, QStringLiteral("n"), 300, 16, QSize(3000, 2000));
    bench.start();
    modINI::gSetup.FolderViewSettings.ViewMode = 0;
    measure(
        "listing: 300 new photos",
        [&] { bench.window->browse()->ftvBrowse_FolderSelected(folder); },
        [&] {
            frmMainBrowse* b = bench.window->browse();
            return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == folder;
        });
    bench.stop();
}

// An album of a basket of nearly 2,000 photos, cancelled once half of them are in: the window
// answers while the photos are converted, and while what was made is written and told.
void albumCancelCase() {
    Bench bench;
    constexpr int kPhotos = 1996;
    const QString listFile = writeBasketOfPhotos(bench, QStringLiteral("photos"),
                                                 QStringLiteral("a"), kPhotos, QSize(800, 533));
    const QString albumFolder = bench.files.filePath(QStringLiteral("album"));
    QDir().mkpath(albumFolder);
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    bench.dialogs.answerOpen(listFile);
    b->cmdPagesOpen_Click();
    waitFor([&] { return b->basket().fncThumbnailsPending() == 0; });
    if (w.lvPagesModel.rowCount() != kPhotos)
        printf("albumcancel: the basket holds %d photos\n", w.lvPagesModel.rowCount());
    w.Commands.webAlbum();
    auto* album = w.findChild<frmAlbum*>();
    if (!album) {
        printf("albumcancel: the album dialog was not found\n");
        return;
    }
    album->txtFolder->setText(albumFolder);
    album->chkOpenWhenOver->setChecked(false);
    const int messagesBefore = int(bench.dialogs.messages.size());
    bench.dialogs.answerMessage(shell::MsgAnswer::OK);
    // The user presses Cancel once half of the photos are in.
    WindowPauses afterCancel;
    QElapsedTimer sinceCancel;
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* status = w.findChild<frmStatus*>();
        if (!status || status->pbQueue->value() < kPhotos / 2)
            return;
        cancel.stop();
        afterCancel.start();
        sinceCancel.start();
        status->cmdCancel->click();
    });
    cancel.start();
    measure("albumcancel: Generate to the message", [&] { album->cmdGenerate->click(); });
    afterCancel.stop();
    report("albumcancel: Cancel to the message", afterCancel, sinceCancel.elapsed());
    if (bench.dialogs.messages.size() != messagesBefore + 1)
        printf("albumcancel: %d messages told\n", int(bench.dialogs.messages.size()));
    bench.stop();
}

// A folder of 10,000 photos opened in the thumbnail view, then sorted by size and back by name.
void bigFolderCase() {
    Bench bench;
    const QString folder = bench.files.filePath(QStringLiteral("big"));
    writePhotos(folder, QStringLiteral("IMG_"), 10000, 16, QSize(320, 213));
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    modINI::gSetup.FolderViewSettings.ViewMode = 0;
    measure(
        "bigfolder: 10,000 photos opened", [&] { b->ftvBrowse_FolderSelected(folder); },
        [&] { return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == folder; });
    if (w.lvFolderModel.rowCount() != 10000)
        printf("bigfolder: %d rows\n", w.lvFolderModel.rowCount());
    measure("bigfolder: sorted by size", [&] { b->lvFolder_ColumnClick(2); });
    measure("bigfolder: sorted by name", [&] { b->lvFolder_ColumnClick(0); });
    measure("bigfolder: all selected", [&] { w.lvFolder->selectAll(); });
    const QString small = bench.files.filePath(QStringLiteral("small"));
    writePhotos(small, QStringLiteral("s"), 4, 4, QSize(320, 213));
    measure(
        "bigfolder: another folder chosen", [&] { b->ftvBrowse_FolderSelected(small); },
        [&] { return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == small; });
    bench.stop();
}

// The camera photos of the sample corpus, copied `rounds` times into `folder` under names in
// their order; generated ones of a camera's size where the corpus is not there.
void copyCameraPhotos(const QString& folder, int rounds) {
    QDir().mkpath(folder);
    const QDir corpus(QString::fromLocal8Bit(qgetenv("QUILLOMAR_CAMERA_PHOTOS").isEmpty()
                                                 ? QByteArray(QUILLOMAR_CAMERA_PHOTOS)
                                                 : qgetenv("QUILLOMAR_CAMERA_PHOTOS")));
    QStringList photos;
    for (const QString& name : corpus.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        photos << corpus.filePath(name);
    if (photos.isEmpty()) {
        printf("stepping: no photos in %s; generated ones are used\n", qPrintable(corpus.path()));
        for (int i = 0; i < 8; ++i) {
            photos << folder + QStringLiteral("/made%1.jpg").arg(i);
            writeJpeg(benchphotos::photoLike(i).scaled(4000, 3000), photos.last());
        }
    }
    int n = 0;
    for (int round = 0; round < rounds; ++round)
        for (const QString& photo : photos)
            QFile::copy(photo,
                        folder + QStringLiteral("/c%1.jpg").arg(n++, 3, 10, QLatin1Char('0')));
}

// Down pressed every 150 ms over `steps` rows of `list`, from its first row shown.
void stepDown(Bench& bench, QTreeView* list, QStandardItemModel& model, const char* what,
              int steps) {
    frmMain& w = *bench.window;
    frmMainBrowse* b = w.browse();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(model.index(0, 0));
    b->subShowClickedRow(model, 0);
    waitFor([&] { return b->fncPreviewSettled(); });
    QTimer presses;
    presses.setInterval(150);
    int pressed = 0;
    QObject::connect(&presses, &QTimer::timeout, [&] {
        QTest::keyClick(list, Qt::Key_Down);
        if (++pressed == steps)
            presses.stop();
    });
    const QString last = model.index(steps, 0).data(kTagRole).toString();
    measure(
        what, [&] { presses.start(); },
        [&] { return pressed == steps && b->fncPreviewSettled() && b->fncShownFile() == last; });
}

void steppingCase() {
    Bench bench;
    const QString folder = bench.files.filePath(QStringLiteral("camera"));
    copyCameraPhotos(folder, 3);
    frmMain& w = bench.start();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        printf("stepping: the window is not active; the arrows may show nothing\n");
    bench.list(folder);
    const int steps = w.lvFolderModel.rowCount() - 1;
    stepDown(bench, w.lvFolder, w.lvFolderModel, "stepping: Down in the folder view", steps);
    w.lvFolder->selectAll();
    w.Commands.addToBasket();
    waitFor([&] { return w.lvPagesModel.rowCount() == steps + 1; });
    stepDown(bench, w.lvPages, w.lvPagesModel, "stepping: Down in the basket", steps);
    bench.stop();
}

// 300 camera-sized photos copied at once, by another program, into the folder shown: the follower
// reads them on the folder view's pool while the view paints.
void copyInCase() {
    Bench bench;
    const QString source = bench.files.filePath(QStringLiteral("source"));
    constexpr int kCopied = 300;
    const QStringList photos =
        writePhotos(source, QStringLiteral("n"), kCopied, 16, QSize(3000, 2000));
    const QString folder = bench.files.filePath(QStringLiteral("shown"));
    writePhotos(folder, QStringLiteral("old"), 20, 4, QSize(3000, 2000));
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    modINI::gSetup.FolderViewSettings.ViewMode = 0;
    bench.list(folder);
    const int before = w.lvFolderModel.rowCount();
    std::thread copier;
    measure(
        "copyin: 300 photos copied in",
        [&] {
            copier = std::thread([&] {
                for (const QString& photo : photos)
                    QFile::copy(photo, folder + QLatin1Char('/') + QFileInfo(photo).fileName());
            });
        },
        [&] {
            return w.lvFolderModel.rowCount() == before + kCopied && !b->fncFollowingChanges();
        });
    copier.join();
    bench.stop();
}

// The batch of a basket of 2,005 photos started at once after the basket file was opened: the
// window checks the listed files on its pool while the batch reads and writes the photos.
void batchBasketCase() {
    Bench bench;
    constexpr int kPhotos = 2005;
    const QString listFile = writeBasketOfPhotos(bench, QStringLiteral("many"), QStringLiteral("p"),
                                                 kPhotos, QSize(1600, 1067));
    frmMain& w = bench.start();
    frmMainBrowse* b = w.browse();
    confirm(w, task(TaskType::Resize, {"False", "50"}));
    confirm(w, task(TaskType::Sharpen, {"3"}));
    bench.dialogs.answerOpen(listFile);
    b->cmdPagesOpen_Click();
    printf("%-34s %d rows, %d checks still to come\n", "batchbasket: basket opened",
           w.lvPagesModel.rowCount(), b->basket().fncThumbnailsPending());
    subRunMeasuredBatch(w, bench.dialogs, bench.files.filePath(QStringLiteral("out")),
                        "batchbasket: batch during the checks");
    waitFor([&] { return b->basket().fncThumbnailsPending() == 0; });
    bench.stop();
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::map<QString, std::function<void()>> cases{
        {QStringLiteral("preview"), previewCase},
        {QStringLiteral("slideshow"), slideshowCase},
        {QStringLiteral("save"), saveCase},
        {QStringLiteral("basket"), basketCase},
        {QStringLiteral("listing"), listingCase},
        {QStringLiteral("batch"), windowPausesBatchCase},
        {QStringLiteral("albumcancel"), albumCancelCase},
        {QStringLiteral("bigfolder"), bigFolderCase},
        {QStringLiteral("stepping"), steppingCase},
        {QStringLiteral("copyin"), copyInCase},
        {QStringLiteral("batchbasket"), batchBasketCase},
    };
    QStringList chosen;
    for (int i = 1; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    if (chosen.isEmpty())
        for (const auto& [name, run] : cases)
            chosen << name;
    for (const QString& name : chosen) {
        const auto found = cases.find(name);
        if (found == cases.end()) {
            QStringList names;
            for (const auto& [known, run] : cases)
                names << known;
            fprintf(stderr, "usage: %s [%s]...\n", argv[0],
                    qPrintable(names.join(QLatin1Char('|'))));
            return 2;
        }
        found->second();
    }
    return 0;
}
