// The preview takes a first shrink by the batch's road exactly where the batch folds it into its
// decode, and keeps its own road for every other row and picture.
#include "FirstRowPreview.h"

#include "BatchSource.h"
#include "ImageBox.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace taskfixtures;

// What the batch writes of the photo after the list's rows: its own read, fold and rows.
QImage byTheBatch(const QString& path, const QStandardItemModel& tasks) {
    // The fold taken from the list is handed to the read itself, as the batch does, before the
    // rows run on the loaded box.
    LoadedSource source = BatchSourcePipeline::read(path, fncFirstRowFold(tasks));
    ImageBox box;
    QString problem;
    EXPECT_TRUE(source.hasDecodedPixels());
    // A failed load or row run returns an empty image, which each caller's size or equality check
    // then rejects.
    if (!source.loadInto(box, true, &problem) || !source.runTasks(tasks, box, &problem))
        return {};
    return box.Picture();
}

TEST(FirstRowPreviewTest, AFirstShrinkIsTheBatchsOnlyWhereTheBatchFoldsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage photo = testsupport::makePhoto(400, 300, 5);
    const auto saved = [&](const QString& name, const char* format) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(photo.save(path, format, 92));
        return path;
    };
    const QString jpeg = saved(QStringLiteral("photo.jpg"), "JPEG");
    // Row 3 with True and 150 x 112 shrinks the 400 x 300 photo; from a JPEG the batch folds this
    // shrink into its decode.
    const TaskRecord shrink = row("3", {"True", "150", "112"});
    const auto batch = taskList({shrink});
    const QImage folded = byTheBatch(jpeg, *batch);
    ASSERT_EQ(folded.size(), QSize(150, 112));

    const std::optional<QImage> fromJpeg = fncBatchFirstRowPicture(jpeg, shrink, photo.size());
    ASSERT_TRUE(fromJpeg);
    EXPECT_TRUE(*fromJpeg == folded);
    // With False and 30 the row scales by percent: 400 x 300 at 30 per cent gives 120 x 90, and
    // the JPEG road still takes it.
    const std::optional<QImage> byPercent =
        fncBatchFirstRowPicture(jpeg, row("3", {"False", "30"}), photo.size());
    ASSERT_TRUE(byPercent);
    EXPECT_EQ(byPercent->size(), QSize(120, 90));

    struct Case {
        const char* what;
        QString path;
        TaskRecord first;
        QSize shown;
    };
    // Each case differs from the folded one in a single respect: no file, a format other than
    // JPEG, an enlargement, a quarter turn, or a shown size of 500 x 300 unlike the file's 400 x
    // 300. Each must get no picture, which leaves the preview its own road.
    const Case ownRoad[] = {
        {"no file (a capture)", QString(), shrink, photo.size()},
        {"a PNG file", saved(QStringLiteral("photo.png"), "PNG"), shrink, photo.size()},
        {"a BMP file", saved(QStringLiteral("photo.bmp"), "BMP"), shrink, photo.size()},
        {"an enlargement", jpeg, row("3", {"True", "800", "600"}), photo.size()},
        {"a quarter turn", jpeg, row("2", {"True", "90", "16777215"}), photo.size()},
        {"a file that no longer holds the picture shown", jpeg, shrink, QSize(500, 300)},
    };
    for (const Case& c : ownRoad)
        EXPECT_FALSE(fncBatchFirstRowPicture(c.path, c.first, c.shown)) << c.what;
}

TEST(FirstRowPreviewTest, AReplayTakesTheFoldedRowAndStopsWhereTheListIsSelected) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage photo = testsupport::makePhoto(400, 300, 6);
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG", 92));
    const TaskRecord shrink = row("3", {"True", "150", "112"});
    const auto tasks = taskList({shrink, row("1", {"1"})});
    const QImage batch = byTheBatch(path, *tasks);
    const QImage shrunk = byTheBatch(path, *taskList({shrink}));
    // Row 1 must change the shrunk picture, or the selection check below could not tell a one-row
    // run from a two-row run.
    ASSERT_FALSE(batch == shrunk);
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(path));
    // Slot 7 keeps the loaded picture so the second replay can start from it again.
    const ImageSnapshot original = box.ImageData(7);

    // Without a selection the replay runs the whole list, folded first row included, and must
    // equal the batch's output.
    ASSERT_TRUE(fncReplayTaskList(path, nullptr, *tasks, box, nullptr));
    EXPECT_TRUE(box.Picture() == batch);

    QItemSelectionModel selection(tasks.get());
    // Selecting only the first row makes the replay stop after it.
    selection.select(tasks->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(box.LoadImageData(7, original));
    ASSERT_TRUE(fncReplayTaskList(path, &selection, *tasks, box, nullptr));
    EXPECT_TRUE(box.Picture() == shrunk) << "the run stops after the selected first row";
}

} // namespace
