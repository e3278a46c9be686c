// The task engine: parameter conversions, the run's limits, each kind's edge cases, the mouse
// co-ordinates of a fitted preview, and the bounds a stored task list cannot pass.
#include "modProcessTasks.h"

#include "FrameArtwork.h"
#include "TaskEngineFixtures.h"
#include "TaskParamText.h"
#include "TestSupport.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace taskfixtures;
using modProcessTasks::subProcessPages;
// Pure red is the marker colour; the filled test images read qRgb(40, 90, 160) in the checks
// below, so a red pixel can only come from a task.
const QRgb kRed = qRgb(255, 0, 0);

// Packs width and height into one QSize so a single EXPECT_EQ compares and prints both.
QSize sizeOf(const ImageBox& box) {
    return {box.ImageWidth(), box.ImageHeight()};
}

// Runs the list with no controlling list and no preview list, in batch mode; the preview-limit
// test shows that batch mode applies every row.
bool runBatch(const QAbstractItemModel& list, ImageBox& box) {
    return subProcessPages(nullptr, list, box, nullptr, true);
}

TEST(TaskParamTextTest, ConversionsFollowTheirTextForms) {
    namespace pt = taskparamtext;
    EXPECT_EQ(pt::flag(QStringLiteral("True")), true);
    EXPECT_EQ(pt::flag(QStringLiteral(" false ")), false);
    EXPECT_EQ(pt::flag(QStringLiteral("0")), false);
    // Any nonzero number reads as true, so "-1" is true and "0" is false.
    EXPECT_EQ(pt::flag(QStringLiteral("-1")), true);
    // Text that is neither a truth word nor a number gives no value rather than a default.
    EXPECT_EQ(pt::flag(QStringLiteral("yes")), std::nullopt);
    // Halves round to even: 2.5 gives 2, while "3,5" is read as 3.5 and gives 4.
    EXPECT_EQ(pt::whole(QStringLiteral("2.5")), 2);
    EXPECT_EQ(pt::whole(QStringLiteral("3,5")), 4);
    EXPECT_EQ(pt::whole(QString()), std::nullopt);
    // The small form keeps the signed 16-bit range: 32767.4 rounds into it, while 40000 lies
    // outside and gives no value.
    EXPECT_EQ(pt::small(QStringLiteral("32767.4")), 32767);
    EXPECT_EQ(pt::small(QStringLiteral("40000")), std::nullopt);
    // A byte takes only 0..255; both 256 and -1 are refused rather than wrapped.
    EXPECT_EQ(pt::byte(QStringLiteral("256")), std::nullopt);
    EXPECT_EQ(pt::byte(QStringLiteral("-1")), std::nullopt);
    EXPECT_EQ(pt::colour(QStringLiteral("255")), 0xFFu);
    // A negative value keeps its 32-bit pattern: -2147483634 + 4294967296 = 2147483662 =
    // 0x8000000E.
    EXPECT_EQ(pt::colour(QStringLiteral("-2147483634")), 0x8000000Eu);
    EXPECT_EQ(pt::real(QStringLiteral("14.25")), 14.25);
}

// Walks the table of task kinds and checks that each used parameter has a meaning and an ordered
// range.
TEST(TaskRecordLayoutTest, EveryRecordedKindDescribesTheParametersItUses) {
    // Kinds with parameters name each used one; the rest stay unused and empty.
    for (const TaskKind& kind : kTaskKinds) {
        for (const TaskParam& p : kind.params) {
            if (p.type == TaskParamType::Unused)
                continue;
            // A kind with any used parameter must also be a recorded kind.
            EXPECT_TRUE(kind.recorded) << kind.taskKey;
            EXPECT_STRNE(p.meaning, "") << kind.taskKey;
            EXPECT_LE(p.min, p.max) << kind.taskKey << " " << p.meaning;
        }
    }
    // Index 16 of the text kind must read as a whole number.
    EXPECT_EQ(kTaskKinds[int(TaskType::Text)].params[16].type, TaskParamType::Whole);
    EXPECT_EQ(kTaskKinds[int(TaskType::Invert)].params[0].type, TaskParamType::Unused);
}

// Five rows that each add one pixel on every side, so the size tells how many ran.
std::unique_ptr<QStandardItemModel> fiveGrowingRows() {
    // Function "12" with these parameters grows a 10 x 10 image to 12 x 12, so the width after a
    // run is 10 + 2 × rows applied.
    const TaskRecord grow = row(QStringLiteral("12"), {"0", "1", "1", "1", "1"});
    return taskList({grow, grow, grow, grow, grow});
}

TEST(TaskEngineTest, APreviewRunStopsAtTheSelectedRowOfTheControllingList) {
    auto batch = fiveGrowingRows();
    // The two five-row models only supply row indexes for the selection models; the rows that run
    // come from `batch`.
    QStandardItemModel visible(5, 1), otherVisible(5, 1);
    QItemSelectionModel lvEdit(&visible), lvEditPreview(&otherVisible);
    // The edit list stops after its third row (index 2) and the preview list after its second
    // (index 1).
    lvEdit.select(visible.index(2, 0), QItemSelectionModel::Select);
    lvEditPreview.select(otherVisible.index(1, 0), QItemSelectionModel::Select);

    struct Case {
        int listMode;
        bool batchMode;
        int rowsApplied;
    };
    // Mode 0 follows lvEdit (3 rows, width 16), mode 1 follows lvEditPreview (2 rows), batch mode
    // ignores both (5), and mode 7 follows neither (5).
    for (const Case c :
         {Case{0, false, 3}, Case{1, false, 2}, Case{0, true, 5}, Case{7, false, 5}}) {
        // gPreviewListMode is global state read by subProcessPages, so each case sets it before
        // the run; the test leaves it at 0 afterwards.
        modProcessTasks::gPreviewListMode = c.listMode;
        // A fresh box for each case keeps the growth from one run out of the next.
        ImageBox box;
        fill(box, 10, 10);
        EXPECT_TRUE(subProcessPages(&lvEdit, *batch, box, &lvEditPreview, c.batchMode));
        EXPECT_EQ(box.ImageWidth(), 10 + 2 * c.rowsApplied)
            << "list mode " << c.listMode << " batch " << c.batchMode;
    }
    // The controlling list without a selection does not limit the run.
    lvEdit.clearSelection();
    modProcessTasks::gPreviewListMode = 0;
    ImageBox box;
    fill(box, 10, 10);
    // With nothing selected all five rows run: 10 + 2 × 5 = 20.
    EXPECT_TRUE(subProcessPages(&lvEdit, *batch, box, &lvEditPreview, false));
    EXPECT_EQ(box.ImageWidth(), 20);
}

TEST(TaskEngineTest, KindsOutsideTheRecordedOnesAreSkippedAndATextKindEndsTheRun) {
    ReportRecorder recorder;
    const TaskRecord grow = row(QStringLiteral("12"), {"0", "1", "1", "1", "1"});
    // Rows "0", "16" and "99" are passed over without error, so only the two grow rows apply: 10 →
    // 14.
    auto skipped = taskList({row("0"), grow, row("16"), row("99"), grow});
    ImageBox box;
    fill(box, 10, 10);
    EXPECT_TRUE(runBatch(*skipped, box));
    EXPECT_EQ(box.ImageWidth(), 14);
    // Skipped kinds raise no report.
    EXPECT_TRUE(recorder.reports.empty());

    // A function id that is not a number fails the run at its row, after the first grow row has
    // been applied.
    auto broken = taskList({grow, row("a%3bc"), grow});
    fill(box, 10, 10);
    EXPECT_FALSE(runBatch(*broken, box));
    EXPECT_EQ(box.ImageWidth(), 12) << "the rows before the failure stay applied";
    ASSERT_EQ(recorder.reports.size(), 1u);
    // The single report names subProcessPages as the routine that failed.
    EXPECT_EQ(recorder.reports[0].routine, QStringLiteral("subProcessPages"));

    // A batch gathers the failure instead of reporting it.
    QString failure;
    fill(box, 10, 10);
    // When a failure string is passed, the message is written into it and no new report is raised,
    // so the count stays at 1.
    EXPECT_FALSE(subProcessPages(nullptr, *broken, box, nullptr, true, &failure));
    // The message begins with the task id and counts rows from 1, so the bad second row reads "row
    // 2".
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Task a%3bc (")) && failure.contains("row 2"))
        << failure.toStdString();
    EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST(TaskEngineTest, FlipIsHorizontalOnlyForExactlyZero) {
    // Only the exact text "0" flips horizontally; "1", empty text and words all flip vertically.
    for (const char* p1 : {"0", "1", "", "up"}) {
        ImageBox box;
        fill(box, 4, 4);
        QImage marked = box.Picture();
        marked.setPixel(0, 0, kRed);
        // The red marker is drawn on a copy of the picture and loaded back, so the box holds the
        // marked image.
        box.setBitmapHandle(marked);
        auto list = taskList({row("1", {QString::fromLatin1(p1)})});
        EXPECT_TRUE(runBatch(*list, box));
        // On a 4 x 4 image a horizontal flip moves (0, 0) to (3, 0) and a vertical flip moves it
        // to (0, 3).
        const QPoint expected = QByteArray(p1) == "0" ? QPoint(3, 0) : QPoint(0, 3);
        EXPECT_EQ(box.image().pixel(expected), kRed) << "p1 \"" << p1 << "\"";
    }
}

TEST(TaskEngineTest, ScalePercentRoundsHalvesToEven) {
    struct Case {
        const char* percent;
        QSize expected;
    };
    // The percent itself rounds half to even before scaling: 50.5 becomes 50 (200 × 100 → 100 ×
    // 50) and 51.5 becomes 52 (→ 104 × 52).
    for (const Case c : {Case{"50.5", {100, 50}}, Case{"51.5", {104, 52}}, Case{"50", {100, 50}}}) {
        ImageBox box;
        fill(box, 200, 100);
        auto list = taskList({row("3", {"False", c.percent})});
        EXPECT_TRUE(runBatch(*list, box));
        EXPECT_EQ(sizeOf(box), c.expected) << c.percent;
    }
}

// A picture whose every pixel tells where it stands, so a cut of it shows which part it kept.
QImage charted(QSize size) {
    // Red holds x mod 256, green holds y mod 256 and blue the high parts of both, so every pixel
    // is distinct for sizes below 4096; comparing against photo.copy(kept) then proves exactly
    // which rectangle survived.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return picture;
}

TEST(TaskEngineTest, AMouseCropCutsEveryPhotoAtTheSameFractionsAndNeverAddsFill) {
    // Drawn on a 6000 x 4000 photo shown 1316 x 877 in a preview box of 1316 x 878: 300..1100
    // across and 136..736 down, so 22.8 % to 83.6 % of the width and 15.5 % to 83.9 % of the
    // height of every photo. A row written before the shown size was recorded converts by each
    // photo fitted into the box, which holds for the drawn photo's shape and is kept to the photo
    // for the others; one drawn at actual size is in pixels and kept to the photo likewise.
    const QStringList drawn{"False", "300", "136", "1100", "736", "1316", "878", "1316", "877"};
    const QStringList before{"False", "300", "136", "1100", "736", "1316", "878"};
    const QStringList actualSize{"False", "300", "136", "1100", "736", "", ""};
    struct Case {
        const char* what;
        QStringList params;
        QSize photo;
        QRect kept;
    };
    // Landscape traced: 600 × 300 / 1316 = 136.8 → left 137 and 600 × 1100 / 1316 = 501.5 → right
    // 502, so the width is 365; 400 × 136 / 877 = 62.0 → top 62 and 400 × 736 / 877 = 335.7 →
    // bottom 336, so the height is 274.
    const Case cases[] = {
        {"landscape", drawn, {600, 400}, {137, 62, 365, 274}},
        {"portrait", drawn, {400, 640}, {91, 99, 243, 438}},
        {"square", drawn, {640, 640}, {146, 99, 389, 438}},
        {"panorama 4:1", drawn, {1280, 320}, {292, 50, 778, 219}},
        {"drawn from the end corner back",
         {"False", "1100", "736", "300", "136", "1316", "878", "1316", "877"},
         {400, 640},
         {91, 99, 243, 438}},
        {"old row, landscape", before, {600, 400}, {137, 62, 365, 274}},
        {"old row, portrait", before, {400, 640}, {219, 99, 181, 437}},
        {"old row, panorama 4:1", before, {1280, 320}, {292, 132, 778, 188}},
        {"actual size", actualSize, {1600, 1200}, {300, 136, 800, 600}},
        {"actual size, narrower photo", actualSize, {1000, 1600}, {300, 136, 700, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage photo = charted(c.photo);
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(photo));
        TaskRecord crop = row("8");
        // The case's parameters overwrite the record's slots from index 0 upward; slots past the
        // list keep what row() gave them.
        for (int i = 0; i < c.params.size(); ++i)
            crop.p[std::size_t(i)] = c.params[i];
        auto list = taskList({crop});
        EXPECT_TRUE(runBatch(*list, box));
        // On a mismatch the kept size is printed and the cut is dumped, so its pixel values show
        // which part was taken.
        EXPECT_TRUE(box.image() == photo.copy(c.kept))
            << sizeOf(box).width() << " x " << sizeOf(box).height() << " "
            << testsupport::dumpImage(box.image(), "cut").toStdString();
    }

    // A region that misses the photo altogether leaves nothing to keep: the row fails and says so.
    ReportRecorder reports;
    ImageBox box;
    fill(box, 1000, 1600);
    // The region 1200..1300 across lies wholly right of a 1000-wide photo.
    auto outside = taskList({row("8", {"False", "1200", "10", "1300", "50", "", ""})});
    EXPECT_FALSE(runBatch(*outside, box));
    // The failed row leaves the photo at its full size.
    EXPECT_EQ(sizeOf(box), QSize(1000, 1600));
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_TRUE(reports.reports.front().description.contains(QStringLiteral("leaves nothing")))
        << reports.reports.front().description.toStdString();
}

// A 2 x 2 red watermark picture in `dir`.
QString redDot(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(kRed);
    EXPECT_TRUE(dot.save(path));
    return path;
}

TEST(TaskEngineTest, PickedPointsAreImagePixelsEvenWhenTheWorkingBoxIsFitted) {
    QTemporaryDir dir;
    const QString logo = redDot(dir);

    ImageBox box;
    fill(box, 400, 200);
    // Box size 100 × 50 with auto-zoom shows the 400 × 200 image at a quarter scale.
    box.setBoxSize(100, 50); // a box showing the image at a quarter of its size
    box.setAutoZoom(true);
    ASSERT_EQ(box.ViewWidth(), 100);
    // Watermark at the picked point y 20 (p6), x 30 (p7).
    auto list = taskList({row("9", {"False", "0", "1", logo, "0", "20", "30", "True"})});
    EXPECT_TRUE(runBatch(*list, box));
    // The logo lands at image pixel (30, 20), not at the scaled point (120, 80), so picked points
    // are not rescaled by the view's zoom.
    EXPECT_EQ(box.image().pixel(30, 20), kRed);
    EXPECT_NE(box.image().pixel(120, 80), kRed);
}

TEST(TaskEngineTest, AWatermarkWhosePictureCannotBeReadFailsTheRowWithItsReason) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    // A named pipe, a link to a device and a folder all carry a .png name, but none is a regular
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("device.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString picture;
        const char* reason;
    };
    // An empty path is its own case with its own reason, and a missing path reports the system's
    // "No such file".
    const Case cases[] = {{QStringLiteral("/nonexistent/logo.png"), "No such file"},
                          {folder, "not a regular file"},
                          {pipe, "not a regular file"},
                          {device, "not a regular file"},
                          {QString(), "No watermark picture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        ReportRecorder recorder;
        ImageBox box;
        fill(box, 50, 40);
        // The picture is copied before the run so the check can show that a failed watermark
        // changes no pixel.
        const QImage before = box.Picture();
        auto list = taskList({row("9", {"False", "30", "0", c.picture, "0"})});
        EXPECT_FALSE(runBatch(*list, box));
        EXPECT_EQ(box.image(), before);
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_TRUE(recorder.reports[0].description.contains(QLatin1String(c.reason)))
            << recorder.reports[0].description.toStdString();
    }
}

TEST(TaskEngineTest, AWatermarkFlagThatIsNoTruthValueCountsAsFalse) {
    QTemporaryDir dir;
    const QString logo = redDot(dir);
    ReportRecorder recorder;
    ImageBox box;
    fill(box, 50, 40);
    // "maybe" is not a truth value; the row still runs without a report and treats it as false.
    auto list = taskList({row("9", {"maybe", "0", "0", logo, "0"})});
    EXPECT_TRUE(runBatch(*list, box));
    EXPECT_FALSE(box.MergeTransparent);
    // The logo lands at the middle of the 50 × 40 photo.
    EXPECT_EQ(box.image().pixel(25, 20), kRed);
    EXPECT_TRUE(recorder.reports.empty());
}

TEST(TaskEngineTest, MaskIsStretchedToTheImageUnlessBothSidesAlreadyMatch) {
    // Mask 0 covers the corners in white and leaves the middle clear.
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(800, 700), QSize(640, 600)}) {
        ImageBox box;
        fill(box, size.width(), size.height());
        auto list = taskList({row("14", {"False", "0", "0"})});
        EXPECT_TRUE(runBatch(*list, box));
        const QImage& image = box.image();
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(image.pixel(corner), qRgb(255, 255, 255))
                << size.width() << "x" << size.height();
        EXPECT_EQ(image.pixel(size.width() / 2, size.height() / 2), qRgb(40, 90, 160));
    }
}

TEST(TaskEngineTest, AColourFrameGrowsTheCanvasOnEverySide) {
    ImageBox box;
    fill(box, 100, 80);
    // Colour 255 draws pure red, and the frame width of 20 is added on every side: 100 + 40 = 140
    // and 80 + 40 = 120.
    auto list = taskList({row("13", {"255", "1", "20"})});
    EXPECT_TRUE(runBatch(*list, box));
    EXPECT_EQ(sizeOf(box), QSize(140, 120));
    EXPECT_EQ(box.image().pixel(0, 0), kRed);
    EXPECT_EQ(box.image().pixel(139, 119), kRed);
    // Pixel (20, 20) is the photo's first pixel inside the frame.
    EXPECT_EQ(box.image().pixel(20, 20), qRgb(40, 90, 160));
}

TEST(TaskEngineTest, SizesFromAStoredListAreBoundedBeforeAnythingIsAllocated) {
    ReportRecorder recorder;
    // Each row asks for a size, percent, width, style or shadow that the engine refuses to build.
    const TaskRecord rows[] = {
        row("3", {"True", "100000", "100000"}),
        row("3", {"False", "0"}),
        row("12", {"0", "70000", "0", "0", "0"}),
        row("13", {"0", "1", "5000"}),
        row("13", {"0", "0", "12"}),
        row("15", {"9"}),
        row("14", {"False", "0", "8"}),
    };
    for (const TaskRecord& bad : rows) {
        ImageBox box;
        fill(box, 20, 20);
        auto list = taskList({bad});
        EXPECT_FALSE(runBatch(*list, box))
            << bad.functionID.toStdString() << " " << bad.p[1].toStdString();
        // Every refused row leaves the 20 × 20 image as it was.
        EXPECT_EQ(sizeOf(box), QSize(20, 20));
    }
    // Exactly one report for each refused row.
    EXPECT_EQ(recorder.reports.size(), std::size(rows));
}

TEST(TaskEngineTest, TextAtAPickedPointIsDrawnThereOnAFittedBox) {
    ImageBox box;
    fill(box, 400, 200, qRgb(255, 255, 255));
    box.setBoxSize(100, 50);
    box.setAutoZoom(true);
    // Black, opaque background box, position 9 at image pixels (300, 150).
    auto list =
        taskList({row("10", {"False", "True", "False", "0", "0", "DejaVu Sans", "10", "False",
                             "False", "False", "0", "0", "0", "9", "MM", "300", "150"})});
    EXPECT_TRUE(runBatch(*list, box));
    // The black background box covers the picked point (300, 150) in image pixels.
    EXPECT_EQ(box.image().pixel(302, 152), qRgb(0, 0, 0));
    // (75, 37) is where the point would fall if it were divided by the view's quarter scale, and
    // it stays white.
    EXPECT_EQ(box.image().pixel(75, 37), qRgb(255, 255, 255));
}

// The smallest rectangle of the picture's pixels of this colour.
QRect boundsOf(const QImage& image, QRgb colour) {
    // Grows a 1 × 1 rectangle per matching pixel; with no match the result stays a null QRect.
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

TEST(TaskEngineTest, MarksPickedWithTheMouseKeepTheirShareOfEveryPhotoAndOldRowsTheirPixels) {
    QTemporaryDir dir;
    const QString logo = redDot(dir);
    // Picked on an 834 x 635 picture: a logo's corner at x 565, y 68, and a line of text (an
    // opaque black box around "MM") whose left end is at x 162 with its top at y 574.
    const auto mark = [&](const QString& pickedOn) {
        // Parameter 8 carries the size the point was picked on, as "834x635"; empty text marks an
        // older row whose point is in pixels.
        return row("9", {"False", "0", "1", logo, "0", "68", "565", "True", pickedOn});
    };
    const auto text = [](const QString& pickedOn) {
        // The text kind carries the picked-on size in its second parameter; "True" there marks an
        // older row.
        return row("10", {"False", pickedOn, "False", "0", "0", "DejaVu Sans", "10", "False",
                          "False", "False", "0", "0", "0", "9", "MM", "162", "574"});
    };
    ImageBox measure;
    measure.TextFont.Name = QStringLiteral("DejaVu Sans");
    measure.TextFont.Size = 10;
    // The expected middle of the text line uses the same font's measured height, so the test
    // follows the installed font.
    const double middle = 574 + measure.TextHeight(QStringLiteral("MM")) / 2.0;
    struct Case {
        const char* name;
        TaskRecord record;
        QSize photo;
        QPointF at; // the logo's corner; the text's left end and the middle of its line
    };
    // Panorama traced: 565 × 1712 / 834 = 1159.8 → 1160 and 68 × 428 / 635 = 45.8 → 46; for the
    // portrait 565 × 456 / 834 = 308.9 → 309.
    const Case cases[] = {
        {"logo on a 4:1 panorama", mark("834x635"), {1712, 428}, {1160, 46}},
        {"logo on a portrait", mark("834x635"), {456, 608}, {309, 65}},
        {"logo on the picture it was picked on", mark("834x635"), {834, 635}, {565, 68}},
        {"logo of a row written before", mark(""), {1712, 1270}, {565, 68}},
        {"text on a 4:1 panorama", text("834x635"), {1712, 428}, {333, 428 * middle / 635}},
        {"text on a portrait", text("834x635"), {456, 608}, {89, 608 * middle / 635}},
        {"text of a row written before", text("True"), {1712, 1270}, {162, middle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportRecorder recorder;
        ImageBox box;
        fill(box, c.photo.width(), c.photo.height(), qRgb(255, 255, 255));
        auto list = taskList({c.record});
        ASSERT_TRUE(runBatch(*list, box));
        EXPECT_TRUE(recorder.reports.empty());
        const bool logoRow = c.record.functionID == QLatin1String("9");
        const QRect drawn = boundsOf(box.image(), logoRow ? kRed : qRgb(0, 0, 0));
        // A logo's top must match exactly; for text the centre of the black rows, (top + bottom +
        // 1) / 2, may differ by one pixel.
        EXPECT_EQ(drawn.left(), c.at.x());
        EXPECT_NEAR(logoRow ? drawn.top() : (drawn.top() + drawn.bottom() + 1) / 2.0, c.at.y(),
                    logoRow ? 0.0 : 1.0);
    }
}

TEST(TaskEngineTest, ATextOrLogoThatFallsOutsideThePhotoIsNotedWhileRowsAreRun) {
    QTemporaryDir dir;
    const QString logo = redDot(dir);
    struct Case {
        const char* name;
        TaskRecord record;
        QString note; // empty: nothing to tell
    };
    // Position "9" places the text at the given x and y; the grid test shows that position 9 lies
    // outside the 0..8 grid.
    const auto text = [](const char* x, const char* y, const char* position = "9") {
        return row("10", {"False", "False", "False", "0", "0", "DejaVu Sans", "10", "False",
                          "False", "False", "0", "0", "0", position, "Sample text", x, y});
    };
    const Case cases[] = {
        {"text inside", text("10", "10"), {}},
        {"text on the grid", text("0", "0", "8"), {}},
        {"text below the photo", text("20", "300"),
         "the text \"Sample text\" of task 1 falls outside the photo (beyond its bottom edge) "
         "and does not show"},
        {"text past the right and bottom edges", text("150", "190"),
         "the text \"Sample text\" of task 1 is cut by the photo's right and bottom edges"},
        {"logo inside", row("9", {"False", "0", "1", logo, "0", "198", "198"}), {}},
        {"logo cut on the left", row("9", {"False", "0", "1", logo, "0", "20", "-1"}),
         "the watermark \"logo.png\" of task 1 is cut by the photo's left edge"},
        {"logo tiled", row("9", {"False", "0", "2", logo, "0"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBox box;
        fill(box, 200, 200);
        auto list = taskList({c.record});
        // The notes object collects the notes of the rows run while it exists; it is made before
        // the run so the run's notes land in it.
        modProcessTasks::PlacementNotes notes;
        ASSERT_TRUE(runBatch(*list, box));
        EXPECT_EQ(notes.lines(), c.note.isEmpty() ? QStringList() : QStringList{c.note});
    }
    // Without a collector the rows run as ever and nothing is kept.
    ImageBox box;
    fill(box, 200, 200);
    auto list = taskList({text("20", "300")});
    EXPECT_TRUE(runBatch(*list, box));
}

TEST(TextPositionTest, TheGridPlacesTextForBothOrientations) {
    struct Case {
        int orientation, position, layout;
        qint64 W, H, TW, TH;
        qint32 x, y;
    };
    // Upright, the centre cell gives x = (1000 - 100) / 2 = 450 and y = (700 - 40) / 2 = 330;
    // layouts 1 and 2 move x by half and by a whole text width, to 500 and 550.
    const Case cases[] = {
        {0, 4, 0, 1000, 700, 100, 40, 450, 330},
        {0, 4, 1, 1000, 700, 100, 40, 500, 330},
        {0, 4, 2, 1000, 700, 100, 40, 550, 330},
        {0, 0, 0, 1000, 700, 100, 40, 0, 0},
        {0, 2, 0, 1000, 700, 100, 40, 900, 0},
        {0, 6, 1, 1000, 700, 100, 40, 50, 660},
        {0, 8, 1, 1000, 700, 101, 40, 950, 660}, // 1000 - 50.5 rounds to even
        {0, 3, 2, 1000, 700, 100, 40, 100, 330},
        {0, 4, 0, 100, 100, 21, 21, 40, 40}, // half of 79 is 39.5, which gives 40
        {1, 8, 0, 1000, 700, 100, 40, 1000, 600},
        {1, 0, 2, 1000, 700, 100, 40, 40, 0},
        {1, 4, 1, 1000, 700, 100, 40, 520, 300},
    };
    for (const Case& c : cases) {
        qint32 x = -1, y = -1;
        EXPECT_TRUE(modProcessTasks::fncTextGridPoint(c.orientation, c.position, c.layout, c.W, c.H,
                                                      c.TW, c.TH, x, y));
        EXPECT_EQ(QPoint(x, y), QPoint(c.x, c.y)) << "orientation " << c.orientation << " position "
                                                  << c.position << " layout " << c.layout;
    }
    qint32 x = 7, y = 8;
    // Position 9 still returns true but leaves x and y at the values passed in.
    EXPECT_TRUE(modProcessTasks::fncTextGridPoint(0, 9, 0, 1000, 700, 100, 40, x, y));
    EXPECT_EQ(QPoint(x, y), QPoint(7, 8)) << "a position outside the grid leaves the point";
}

TEST(FrameArtworkTest, EveryPictureHasTheSizeOfItsTable) {
    using frameartwork::Piece;
    // Checks that every mask, piece and extra picture in the shared artwork has the size its table
    // gives.
    const frameartwork::Holder& art = frameartwork::frmFrameDummy();
    for (int i = 0; i < frameartwork::kMaskCount; ++i)
        EXPECT_EQ(art.mask(i).size(), frameartwork::kMaskSize) << "mask " << i;
    for (int s = 0; s < frameartwork::kStyleCount; ++s)
        for (int p = 0; p < frameartwork::kPieceCount; ++p)
            EXPECT_EQ(art.piece(s, Piece(p)).size(), frameartwork::pieceSize(s, Piece(p)))
                << "style " << s << " piece " << p;
    for (int e = 0; e < frameartwork::kExtraCount; ++e)
        EXPECT_EQ(art.extra(frameartwork::ExtraPiece(e)).size(), QSize(18, 27));
    // Spot values pin two table entries, so a change to the size table shows up here.
    EXPECT_EQ(frameartwork::pieceSize(5, Piece::TopRight), QSize(17, 45));
    EXPECT_EQ(frameartwork::pieceSize(13, Piece::Left), QSize(12, 18));
}

TEST(FrameArtworkTest, PictureFramesAndShadowsEnlargeTheCanvasByTheirPieces) {
    using frameartwork::Piece;
    for (int style = 0; style < 8; ++style) {
        const QSize tl = frameartwork::pieceSize(style, Piece::TopLeft);
        const QSize bl = frameartwork::pieceSize(style, Piece::BottomLeft);
        const int side = frameartwork::pieceSize(style, Piece::Left).width();
        ImageBox box;
        fill(box, 100, 80);
        // With last parameter "1" the frame enlarges the canvas by twice the left piece's width
        // across, and by the top-left and bottom-left heights down.
        auto frame = taskList({row("13", {"0", "0", QString::number(style), "1"})});
        EXPECT_TRUE(runBatch(*frame, box));
        EXPECT_EQ(sizeOf(box), QSize(100 + 2 * side, 80 + tl.height() + bl.height()))
            << "frame " << style;

        fill(box, 300, 240);
        // With "0" the frame is drawn over the image, keeping its size: the corner changes while
        // the centre keeps the fill colour.
        auto inside = taskList({row("13", {"0", "0", QString::number(style), "0"})});
        EXPECT_TRUE(runBatch(*inside, box));
        EXPECT_EQ(sizeOf(box), QSize(300, 240)) << "frame " << style << " inside the image";
        EXPECT_NE(box.image().pixel(1, 1), qRgb(40, 90, 160)) << "frame " << style;
        EXPECT_EQ(box.image().pixel(150, 120), qRgb(40, 90, 160)) << "frame " << style;

        fill(box, 100, 80);
        auto shadow = taskList({row("15", {QString::number(style)})});
        EXPECT_TRUE(runBatch(*shadow, box));
        // Shadow style s reads its pieces from table entry s + 8 and adds 12 pixels above and 12
        // below.
        const int shadowSide = frameartwork::pieceSize(style + 8, Piece::Left).width();
        EXPECT_EQ(sizeOf(box), QSize(100 + 2 * shadowSide, 80 + 12 + 12)) << "shadow " << style;
    }
}

TEST(FrameArtworkTest, AnEnlargingFrameLiesAroundTheWholePhoto) {
    // Every photo pixel survives, framed by equal margins left and right.
    using frameartwork::Piece;
    const QSize photos[] = {{100, 80}, {1, 1}, {37, 211}, {640, 33}};
    for (const QSize photo : photos) {
        QImage pattern(photo, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                pattern.setPixel(x, y, qRgb(x % 251, y % 241, (x + y) % 7 * 30));
        for (int style = 0; style < frameartwork::kStyleCount; ++style) {
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(pattern));
            // Draws the frame directly; the extras are turned on only for style 4.
            EXPECT_TRUE(modProcessTasks::subDrawFrame(box, style, 1, style == 4));
            const int side = frameartwork::pieceSize(style, Piece::Left).width();
            const int top = frameartwork::pieceSize(style, Piece::TopLeft).height();
            const int bottom = frameartwork::pieceSize(style, Piece::BottomLeft).height();
            EXPECT_EQ(sizeOf(box), photo + QSize(2 * side, top + bottom))
                << "style " << style << " on " << photo.width() << "x" << photo.height();
            // The photo sits unchanged at (side, top); the conversion lets a frame result in
            // another pixel format still compare equal.
            EXPECT_EQ(box.image()
                          .copy(QRect(QPoint(side, top), photo))
                          .convertToFormat(QImage::Format_RGB32),
                      pattern)
                << "style " << style << " on " << photo.width() << "x" << photo.height();
        }
    }
}

TEST(FrameArtworkTest, StyleFourPutsItsExtraPiecesUnderTheCorners) {
    // The extra pieces are drawn last on each side: a gilt block right under the top corner.
    ImageBox box;
    fill(box, 200, 200);
    box.BackColor = 0;
    // Style 4 is drawn inside a 200 × 200 image, with its extras, on a zero background colour.
    EXPECT_TRUE(modProcessTasks::subDrawFrame(box, 4, 0, true));
    const QImage extra = frameartwork::frmFrameDummy().extra(frameartwork::ExtraPiece::LeftTop);
    // Row 13 of the top-left extra must appear 15 rows down the left edge, so the extra is drawn
    // over the frame there.
    EXPECT_EQ(box.image().pixel(9, 15 + 13), extra.pixel(9, 13));
    const QImage bottomExtra =
        frameartwork::frmFrameDummy().extra(frameartwork::ExtraPiece::LeftBottom);
    // The bottom extra is checked the same way, 42 rows above the bottom edge.
    EXPECT_EQ(box.image().pixel(9, 200 - 42 + 13), bottomExtra.pixel(9, 13));
}

} // namespace
