// Loading the preview, "Original" and "Optimized".
#include "PreviewLoader.h"

#include "BrowseFixture.h"
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "JpegFixtures.h"
#include "QStringPrint.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    loader.subApplyPreviewType(box, true, flip); // chosen again over its own result
    EXPECT_EQ(box.image(), original.mirrored(false, true));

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

TEST(PreviewLoader, AJpegUnderAnotherNameJpeg2000AndPngFilesComeFromAReducedDecodeToo) {
    browsetest::PhotoFolder folder;
    const QImage upright = testsupport::quarteredPicture(QSize(1600, 1200));
    QFile jpe(folder.path(QStringLiteral("tall.jpe")));
    ASSERT_TRUE(jpe.open(QIODevice::WriteOnly));
    jpe.write(testsupport::orientedJpeg(upright, 6));
    jpe.close();
    const QString jp2 =
        fixtures::writeJpeg2000(folder.path(QStringLiteral("photo.jp2")), upright, false);
    const QString j2k =
        fixtures::writeJpeg2000(folder.path(QStringLiteral("photo.j2k")), upright, true);
    const QString png = folder.path(QStringLiteral("photo.png"));
    ASSERT_TRUE(upright.save(png));
    QImage clear(upright.size(), QImage::Format_ARGB32);
    clear.fill(qRgba(40, 80, 160, 100));
    const QString clearPng = folder.path(QStringLiteral("clear.png"));
    ASSERT_TRUE(clear.save(clearPng));
    const QString small = fixtures::writeJpeg2000(folder.path(QStringLiteral("small.jp2")),
                                                  testsupport::quarteredPicture({300, 200}), false);
    // The same files cut off halfway.
    QStringList cuts;
    for (const QString& path : {jp2, png}) {
        cuts += path + QStringLiteral(".cut.") + QFileInfo(path).suffix();
        const QByteArray whole = fixtures::readAll(path);
        fixtures::writeAll(cuts.back(), whole.left(whole.size() / 2));
    }
    const QSize pane(340, 475);

    for (const QString& path : {jpe.fileName(), jp2, j2k, png}) {
        SCOPED_TRACE(path.toStdString());
        PreviewLoader::Prepared first = PreviewLoader::fncPrepare(path, pane);
        ASSERT_TRUE(first.reduced());
        EXPECT_EQ(first.reducedFrom, QSize(1600, 1200));
        // A quarter is the smallest scale that covers the 340 x 255 the photo fills (a PNG's
        // rows shrink by blocks of 4 x 4 pixels as they are read).
        EXPECT_EQ(first.picture.size(), QSize(400, 300));
        EXPECT_EQ(testsupport::quartersWrong(first.picture), QString());
        ImageBox box;
        PreviewLoader loader;
        ASSERT_TRUE(loader.fncShowPrepared(std::move(first), box, false, {}));
        EXPECT_EQ(box.image().size(), QSize(400, 300));

        const PreviewLoader::Prepared wholePicture = PreviewLoader::fncPrepare(path);
        EXPECT_FALSE(wholePicture.reduced());
        EXPECT_EQ(wholePicture.picture.size(), QSize(1600, 1200));
        EXPECT_EQ(testsupport::quartersWrong(wholePicture.picture), QString());
    }
    // A picture the pane holds whole comes whole; a damaged file is told as the whole road tells
    // it.
    const PreviewLoader::Prepared smallFirst = PreviewLoader::fncPrepare(small, pane);
    EXPECT_FALSE(smallFirst.reduced());
    EXPECT_EQ(smallFirst.picture.size(), QSize(300, 200));
    for (const QString& cut : cuts) {
        SCOPED_TRACE(cut.toStdString());
        const PreviewLoader::Prepared cutFirst = PreviewLoader::fncPrepare(cut, pane);
        EXPECT_FALSE(cutFirst.reduced());
        EXPECT_EQ(PreviewLoader::fncUnreadableReason(cut, cutFirst),
                  PreviewLoader::fncUnreadableReason(cut, PreviewLoader::fncPrepare(cut)));
    }
    // A PNG's alpha is averaged with the colours it weighs.
    const PreviewLoader::Prepared clearFirst = PreviewLoader::fncPrepare(clearPng, pane);
    ASSERT_TRUE(clearFirst.reduced());
    const QRgb pixel = clearFirst.picture.convertToFormat(QImage::Format_ARGB32).pixel(123, 45);
    EXPECT_EQ(qAlpha(pixel), 100);
    EXPECT_NEAR(qRed(pixel), 40, 1);
    EXPECT_NEAR(qGreen(pixel), 80, 1);
    EXPECT_NEAR(qBlue(pixel), 160, 1);
}

// A file the image loader cannot read is shown with the loader's reason in the user's words: the
// check's that refused its claim, that it is empty or no regular file.
TEST(PreviewLoader, AFileTheLoaderRefusesIsToldByItsReason) {
    QTemporaryDir dir;
    const QByteArray tinyWbmp("\x00\x00\x81\x9C\x20\x81\x9C\x20\x00\x00", 10);
    QBuffer claim(const_cast<QByteArray*>(&tinyWbmp));
    ASSERT_TRUE(claim.open(QIODevice::ReadOnly));
    const QString refusedClaim = imageclaim::refusal(claim, claim.size(), u"wbmp").why;
    ASSERT_FALSE(refusedClaim.isEmpty());
    const QString pipe = dir.filePath(QStringLiteral("pipe.wbmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe), 0600), 0);
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"tiny.wbmp", tinyWbmp, refusedClaim},
        {"empty.png", {}, QStringLiteral("The file is empty.")},
        {"pipe.wbmp", {}, QStringLiteral("not a regular file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        if (!QFileInfo(path).exists())
            fixtures::writeAll(path, c.bytes);
        for (const QSize pane : {QSize(), QSize(400, 300)}) {
            const QString reason =
                PreviewLoader::fncUnreadableReason(path, PreviewLoader::fncPrepare(path, pane));
            EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
        }
    }
}
