// windowpausesbench batch: the JPEG batch of the running window over 14 real camera photos, as
// the user starts it (the basket's first button, the options window, Save), from the click on
// Save to the summary's answer. Two task lists: a watermark and a text each placed with the mouse
// on a preview (their points kept at their share of every photo), and a heavy list of eight rows
// (resize, a typed and a drawn crop, a turn by 17 degrees, sharpen, text, watermark, frame).
// Beside the wall and CPU figures, the longest stretch of wall time less the time the window's
// thread waited for a core: what the window spent working or blocked (on the disk, a lock), which
// a machine crowded by other work does not stretch.
// The photos come from the corpus of real files beside the checkout (QUILLOMAR_CORPUS names
// another folder); the batch writes into a temporary folder.
#include "WindowPausesBatch.h"

#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "ScriptedDialogService.h"
#include "TaskListRows.h"
#include "WindowPauses.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "modAppPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPhotos = 14;

// How long the calling thread has waited for a core, in ms.
qint64 coreWaitMs() {
    std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "re");
    unsigned long long running = 0, waiting = 0;
    if (stat) {
        if (std::fscanf(stat, "%llu %llu", &running, &waiting) != 2)
            waiting = 0;
        std::fclose(stat);
    }
    return qint64(waiting / 1000000);
}

// The longest stretch between two ticks of a short timer, less the thread's waits for a core.
class OwnPauses {
  public:
    OwnPauses() {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        mWall.start();
        mWaitAtTick = coreWaitMs();
        mTimer.start();
    }
    void stop() {
        tick();
        mTimer.stop();
    }
    qint64 longest() const { return mLongest; }

  private:
    void tick() {
        const qint64 wait = coreWaitMs();
        mLongest = std::max(mLongest, mWall.restart() - (wait - mWaitAtTick));
        mWaitAtTick = wait;
    }
    QTimer mTimer;
    QElapsedTimer mWall;
    qint64 mWaitAtTick = 0;
    qint64 mLongest = 0;
};

QString corpusFolder() {
    const QString named = qEnvironmentVariable("QUILLOMAR_CORPUS");
    return named.isEmpty() ? QStringLiteral(QUILLOMAR_CORPUS_DIR) : named;
}

TaskRecord row(TaskType kind, std::initializer_list<QString> params) {
    TaskRecord record;
    record.functionID = QString::number(int(kind));
    record.taskKey = QString::fromLatin1(fncFindTaskKind(int(kind))->taskKey);
    int i = 0;
    for (const QString& param : params)
        record.p[i++] = param;
    return record;
}

// A logo as a user's watermark: shapes and lettering over a background of the transparent colour.
QString writeLogo(const QString& folder) {
    QImage logo(900, 420, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QRect(20, 20, 380, 380));
    painter.setPen(QColor(20, 20, 120));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(QRect(300, 0, 600, 420), Qt::AlignCenter, QStringLiteral("Q 2026"));
    painter.end();
    const QString path = folder + QStringLiteral("/logo.png");
    logo.save(path);
    return path;
}

// Placed with the mouse on a fitted preview of a 4000 x 3000 photo.
const QString kPickedOn = QStringLiteral("4000x3000");

std::vector<TaskRecord> markedList(const QString& logo) {
    return {
        row(TaskType::Watermark,
            {"True", "30", "1", logo, "16777215", "2400", "2900", "True", kPickedOn}),
        row(TaskType::Text,
            {"True", kPickedOn, "True", "0", "0", "DejaVu Sans", "36", "True", "False", "False",
             "16777215", "0", "0", "9", "Holiday 2026", "180", "2650"}),
    };
}

std::vector<TaskRecord> heavyList(const QString& logo) {
    return {
        row(TaskType::Resize, {"False", "80"}),
        row(TaskType::Crop, {"True", "0", "40", "30", "2400", "1800"}),
        row(TaskType::Crop, {"False", "20", "10", "480", "390", "500", "400", "500", "400"}),
        row(TaskType::Rotate, {"False", "17", "0"}),
        row(TaskType::Sharpen, {"3"}),
        row(TaskType::Text,
            {"True", kPickedOn, "False", "0", "0", "DejaVu Sans", "28", "True", "False", "False",
             "16777215", "0", "0", "9", "Trip 2026", "300", "2400"}),
        row(TaskType::Watermark,
            {"True", "40", "1", logo, "16777215", "200", "300", "True", kPickedOn}),
        row(TaskType::Frame, {"0", "0", "2", "1"}),
    };
}

void confirmList(frmMain& w, const std::vector<TaskRecord>& records) {
    w.lvEditBatch.removeRows(0, w.lvEditBatch.rowCount());
    w.lvEditModel.removeRows(0, w.lvEditModel.rowCount());
    w.lvEditPreviewModel.removeRows(0, w.lvEditPreviewModel.rowCount());
    for (const TaskRecord& record : records) {
        subAppendTaskRecord(w.lvEditBatch, record);
        subAppendTaskNameRow(w.lvEditModel, record, false);
        subAppendTaskNameRow(w.lvEditPreviewModel, record, false);
    }
}

} // namespace

void windowPausesBatchCase() {
    QTemporaryDir home;
    QTemporaryDir files;
    qputenv("QUILLOMAR_HOME", home.path().toUtf8());
    modAppPaths::subResetForTests();
    shell::ScriptedDialogService dialogs;

    const QString photos = files.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    const QDir corpus(corpusFolder() + QStringLiteral("/camera-photos"));
    const QStringList names = corpus.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (names.size() < kPhotos) {
        printf("batch: fewer than %d photos in %s\n", kPhotos, qPrintable(corpus.path()));
        return;
    }
    for (int i = 0; i < kPhotos; ++i)
        QFile::copy(corpus.filePath(names[i]), photos + QLatin1Char('/') + names[i]);
    const QString logo = writeLogo(files.path());

    auto window = std::make_unique<frmMain>();
    frmMain& w = *window;
    w.resize(1280, 900);
    w.show();
    subPlugOutputCommands(w);
    frmMainBrowse* b = w.browse();
    const auto waitFor = [](const std::function<bool()>& done) {
        return QTest::qWaitFor(done, 10 * 60 * 1000);
    };
    waitFor([&] { return !b->fncListing() && !b->fncListingDue(); });
    b->ftvBrowse_FolderSelected(photos);
    waitFor(
        [&] { return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == photos; });
    w.lvFolder->selectAll();
    w.Commands.addToBasket();
    waitFor([&] { return w.lvPagesModel.rowCount() == kPhotos; });

    confirmList(w, markedList(logo));
    subRunMeasuredBatch(w, dialogs, files.filePath(QStringLiteral("marked")),
                        "batch: mouse-placed marks");
    confirmList(w, heavyList(logo));
    subRunMeasuredBatch(w, dialogs, files.filePath(QStringLiteral("heavy")),
                        "batch: heavy list of 8 rows");
    window->close();
}

void subRunMeasuredBatch(frmMain& w, shell::ScriptedDialogService& dialogs, const QString& out,
                         const char* what) {
    WindowPauses pauses;
    OwnPauses own;
    QElapsedTimer clock;
    dialogs.answerFolder(out);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTimer::singleShot(0, [&] {
        auto* options = qobject_cast<frmSaveSinglePage*>(QApplication::activeModalWidget());
        if (!options)
            return;
        options->optDestinationFolder[1]->click();
        options->cmdBrowseFolder->click();
        options->chkProcessEditingList->setChecked(true);
        pauses.start();
        own.start();
        clock.start();
        options->cmdStarConversion->click();
    });
    const qsizetype messagesBefore = dialogs.messages.size();
    w.cmdBatch[0]->click();
    const qint64 took = clock.elapsed();
    pauses.stop();
    own.stop();
    printf("%-34s longest wait %5lld ms wall, %5lld ms window CPU; took %6lld ms\n", what,
           static_cast<long long>(pauses.longestWall()),
           static_cast<long long>(pauses.longestCpu()), static_cast<long long>(took));
    printf("%-34s longest wait %5lld ms wall less waits for a core\n", "",
           static_cast<long long>(own.longest()));
    const QString summary = dialogs.messages.size() > messagesBefore
                                ? dialogs.messages.last().text.section(QLatin1Char('\n'), 0, 0)
                                : QStringLiteral("no summary");
    printf("%-34s %s\n", "", qPrintable(summary));
    fflush(stdout);
}
