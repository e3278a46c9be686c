// A WBMP begins with no signature: the folder view's thumbnail, the preview and the batch read it
// by its name, whether this program wrote it or another tool did.
#include "BatchSource.h"
#include "FolderListing.h"
#include "ImageBox.h"
#include "PreviewLoader.h"
#include "QStringPrint.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Black on the left half, white on the right: what a one-bit picture keeps of it.
QImage halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

bool showsHalves(const QImage& picture) {
    const int y = picture.height() / 2;
    return !picture.isNull() && qGray(picture.pixel(picture.width() / 4, y)) < 64 &&
           qGray(picture.pixel(picture.width() * 3 / 4, y)) > 191;
}

} // namespace

TEST(WbmpReading, AWbmpOfAnyWriterIsListedShownAndReadByTheBatch) {
    QTemporaryDir dir;
    const QImage picture = halves(64, 48);
    ImageBox writer;
    ASSERT_TRUE(writer.setBitmapHandle(picture));
    const QString ours = dir.filePath(QStringLiteral("ours.wbmp"));
    ASSERT_TRUE(writer.SaveFile(ours));
    const QString png = dir.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QString other = dir.filePath(QStringLiteral("other.wbmp"));
    testsupport::runProgram(QStringLiteral("convert"), {png, other});
    ASSERT_TRUE(QFile::exists(other)) << "ImageMagick wrote no WBMP";

    for (const QString& path : {ours, other}) {
        SCOPED_TRACE(path.toStdString());
        FolderListingRun run(dir.path(), {QFileInfo(path).fileName()},
                             FolderListing::ViewMode::Thumbnail, QSize(40, 40));
        const FolderListing::FileFacts facts = run.take(0);
        EXPECT_EQ(facts.resolution, QStringLiteral("64 x 48"));
        EXPECT_TRUE(showsHalves(facts.thumbnail.copy(0, 5, 40, 30)));

        ImageBox preview;
        PreviewLoader loader;
        ASSERT_TRUE(loader.fncReadFile(path, preview, false, {}));
        EXPECT_TRUE(showsHalves(preview.image()));

        ImageBox batch;
        LoadedSource loaded;
        QString problem;
        EXPECT_TRUE(fncLoadBatchImage(loaded, path, batch, true, &problem, nullptr))
            << problem.toStdString();
        EXPECT_EQ(QSize(batch.ImageWidth(), batch.ImageHeight()), QSize(64, 48));
        EXPECT_TRUE(showsHalves(batch.image()));
    }
}
