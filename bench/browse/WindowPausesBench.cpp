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
//   windowpausesbench [CASE]...   (every case when none is named)
#include "BenchPhotos.h"
#include "FileSizeSignal.h"
#include "FolderListing.h"
#include "ImageBox.h"
#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "WindowPauses.h"
#include "WindowPausesBatch.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveAdvanced.h"
#include "frmSlideShow.h"
#include "modAppPaths.h"
#include "modINI.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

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
    const QString folder = bench.files.filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    const QString listFile = bench.files.filePath(QStringLiteral("many.ibf"));
    QFile list(listFile);
    list.open(QIODevice::WriteOnly);
    constexpr int kEntries = 2015;
    for (int i = 0; i < kEntries; ++i) {
        const QString path = folder + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (i < 8)
            writeJpeg(benchphotos::photoLike(i).scaled(1600, 1067), path);
        else
            QFile::copy(folder + QStringLiteral("/p%1.jpg").arg(i % 8, 4, 10, QLatin1Char('0')),
                        path);
        list.write("\"" + path.toUtf8() + "\"\r\n");
    }
    list.close();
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
    QDir().mkpath(folder);
    constexpr int kDistinct = 16;
    for (int i = 0; i < 300; ++i) {
        const QString path = folder + QStringLiteral("/n%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (i < kDistinct)
            writeJpeg(benchphotos::photoLike(i), path);
        else
            QFile::copy(folder +
                            QStringLiteral("/n%1.jpg").arg(i % kDistinct, 3, 10, QLatin1Char('0')),
                        path);
    }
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

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::map<QString, std::function<void()>> cases{
        {QStringLiteral("preview"), previewCase}, {QStringLiteral("slideshow"), slideshowCase},
        {QStringLiteral("save"), saveCase},       {QStringLiteral("basket"), basketCase},
        {QStringLiteral("listing"), listingCase},
        {QStringLiteral("batch"), windowPausesBatchCase},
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
            fprintf(stderr, "usage: %s [preview|slideshow|save|basket|listing]...\n", argv[0]);
            return 2;
        }
        found->second();
    }
    return 0;
}
