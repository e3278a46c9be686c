// Loading the preview, "Original" and "Optimized".
#include "PreviewLoader.h"

#include "BrowseFixture.h"
#include "QStringPrint.h"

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
