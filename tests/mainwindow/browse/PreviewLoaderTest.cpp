// Loading the preview, "Original" and "Optimized".
#include "PreviewLoader.h"

#include "BrowseFixture.h"
#include "JpegFixtures.h"
#include "QStringPrint.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PreviewLoader, OptimizedAppliesTheTasksToTheFileAsLoadedAndOriginalRestoresIt) {
    browsetest::PhotoFolder folder;
    ImageBox box;
    PreviewLoader loader;
    int replays = 0;
    const PreviewLoader::TaskReplay flip = [&](ImageBox& b) {
        ++replays;
        return b.Flip(1);
    };
    const QString beach = folder.path(QStringLiteral("beach.jpg"));
    ASSERT_TRUE(loader.fncReadFile(beach, box, false, flip));
    const QImage original = box.image();
    EXPECT_EQ(replays, 0);

    loader.subApplyPreviewType(box, true, flip);
    EXPECT_EQ(box.image(), original.mirrored(false, true));
    loader.subApplyPreviewType(box, false, flip);
    EXPECT_EQ(box.image(), original);
    loader.subApplyPreviewType(box, true, flip);
    EXPECT_EQ(box.image(), original.mirrored(false, true)); // never flipped twice

    // A file shown while "Optimized" is chosen comes flipped; the kept copy is unflipped.
    ASSERT_TRUE(loader.fncReadFile(folder.path(QStringLiteral("dunes.png")), box, true, flip));
    const QImage dunes = loader.gOriginalImage.image;
    EXPECT_EQ(dunes.size(), QSize(640, 480));
    EXPECT_EQ(box.image(), dunes.mirrored(false, true));

    // A file nothing reads leaves the box empty and the kept copy as it was.
    EXPECT_FALSE(loader.fncReadFile(folder.path(QStringLiteral("broken.jpg")), box, true, flip));
    EXPECT_FALSE(box.HasImage());
    EXPECT_EQ(loader.gOriginalImage.image, dunes);

    // A multipage TIFF shows its first page.
    ASSERT_TRUE(loader.fncReadFile(folder.path(QStringLiteral("scan.tif")), box, false, flip));
    EXPECT_EQ(box.image().size(), QSize(64, 48));
}

TEST(PreviewLoader, APhotoLargerThanThePaneComesFromAReducedDecodeUprightAndOtherFilesWhole) {
    browsetest::PhotoFolder folder;
    // A camera photo held upright at 1600 x 1200, stored turned a quarter.
    const QString tall = folder.path(QStringLiteral("tall.jpg"));
    const QByteArray jpeg =
        testsupport::orientedJpeg(testsupport::quarteredPicture(QSize(1600, 1200)), 6);
    QFile file(tall);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    // The same photo cut off halfway: the whole road refuses the damage.
    const QString cut = folder.path(QStringLiteral("cut.jpg"));
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(jpeg.left(jpeg.size() / 2));
    cutFile.close();
    const QSize pane(340, 475);

    PreviewLoader::Prepared first = PreviewLoader::fncPrepare(tall, pane);
    ASSERT_TRUE(first.reduced());
    EXPECT_EQ(first.reducedFrom, QSize(1600, 1200));
    // The smallest decoder scale (a quarter) that still covers the 340 x 255 it fills.
    EXPECT_EQ(first.file.image.size(), QSize(400, 300));
    EXPECT_EQ(testsupport::quartersWrong(first.file.image), QString());
    ImageBox box;
    PreviewLoader loader;
    ASSERT_TRUE(loader.fncShowPrepared(std::move(first), box, false, {}));
    EXPECT_EQ(box.image().size(), QSize(400, 300));
    EXPECT_EQ(box.BitsPerPixel(), 24);

    const PreviewLoader::Prepared whole = PreviewLoader::fncPrepare(tall);
    EXPECT_FALSE(whole.reduced());
    EXPECT_EQ(whole.file.image.size(), QSize(1600, 1200));
    EXPECT_EQ(testsupport::quartersWrong(whole.file.image), QString());

    // Whole: a pane the photo fits, a JPEG no smaller scale fills the pane with, and formats
    // without a reduced decode.
    const struct {
        const char* name;
        QSize pane;
    } wholeCases[] = {{"tall.jpg", {1600, 1600}},
                      {"beach.jpg", {600, 600}},
                      {"dunes.png", pane},
                      {"scan.tif", {10, 10}}};
    for (const auto& c : wholeCases)
        EXPECT_FALSE(
            PreviewLoader::fncPrepare(folder.path(QString::fromLatin1(c.name)), c.pane).reduced())
            << c.name;
    // A damaged or false JPEG is told as the whole road tells it.
    for (const QString& path : {cut, folder.path(QStringLiteral("broken.jpg"))}) {
        const PreviewLoader::Prepared reduced = PreviewLoader::fncPrepare(path, pane);
        const QString reason = PreviewLoader::fncUnreadableReason(path, reduced);
        EXPECT_FALSE(reason.isEmpty()) << path.toStdString();
        EXPECT_EQ(reason,
                  PreviewLoader::fncUnreadableReason(path, PreviewLoader::fncPrepare(path)));
    }
}
