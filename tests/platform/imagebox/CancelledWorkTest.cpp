// Work whose token asks it to stop ends on every road a batch photo takes, the JPEG, PNG and TIFF
// decoders, the pixel operations and the JPEG encoder: each throws Cancelled and frees what it
// held (the sanitizers' leak check sees to that), where the same work without a token is done.
// The JPEG encoder, which looks at the token as it goes, writes the file the TurboJPEG call
// writes for the same pixels and settings, on one thread or with its rows shared out among
// several.
#include "Cancellation.h"
#include "ImageBox.h"
#include "JpegCodec.h"
#include "JpegSplitCompress.h"
#include "PngDirect.h"
#include "TestSupport.h"
#include "TiffCodec.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <turbojpeg.h>

namespace {

QByteArray saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray turboJpeg(const QImage& image, const jpegcodec::EncodeOptions& options) {
    const QImage pixels = options.grey ? image.convertToFormat(QImage::Format_Grayscale8)
                                       : image.convertToFormat(QImage::Format_RGB32);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(
        handle, pixels.constBits(), pixels.width(), int(pixels.bytesPerLine()), pixels.height(),
        options.grey ? TJPF_GRAY : TJPF_BGRX, &out, &size, options.grey ? TJSAMP_GRAY : TJSAMP_420,
        options.quality, options.progressive ? TJFLAG_PROGRESSIVE : 0);
    QByteArray bytes =
        status == 0 ? QByteArray(reinterpret_cast<char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

jpegcompress::Input inputOf(const QImage& image) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    return {image.constBits(), std::size_t(image.bytesPerLine()), image.width(), image.height(),
            grey ? jpegcompress::Layout::Grey8 : jpegcompress::Layout::Rgb32};
}

struct Road {
    const char* name;
    std::function<bool()> work; // true when it did its work
};

} // namespace

TEST(CancelledWorkTest, EveryRoadOfAPhotoStopsWhenItsWorkIsCancelled) {
    const QImage photo = testsupport::makePhoto(640, 480, 7);
    QString error;
    const QByteArray jpeg = jpegcodec::encode(photo, {90, false, false}, &error);
    const QByteArray progressive = jpegcodec::encode(photo, {90, true, false}, &error);
    const QByteArray png = saved(photo, "PNG");
    QTemporaryDir dir;
    ImageBox writer;
    ASSERT_TRUE(writer.setBitmapHandle(photo));
    const QString tiffPath = dir.filePath(QStringLiteral("photo.tif"));
    ASSERT_TRUE(writer.SaveFile(tiffPath));
    QFile tiffFile(tiffPath);
    ASSERT_TRUE(tiffFile.open(QIODevice::ReadOnly));
    const QByteArray tiff = tiffFile.readAll();
    ASSERT_FALSE(jpeg.isEmpty() || progressive.isEmpty() || png.isEmpty() || tiff.isEmpty());

    int writes = 0;
    const auto boxWith = [&](const std::function<bool(ImageBox&)>& edit) {
        return [&photo, edit] {
            ImageBox box;
            return box.setBitmapHandle(photo) && edit(box);
        };
    };
    const std::vector<Road> roads{
        {"JPEG decode", [&] { return jpegcodec::decode(jpeg).ok(); }},
        {"progressive JPEG decode", [&] { return jpegcodec::decode(progressive).ok(); }},
        {"PNG decode", [&] { return pngdirect::decode(png).has_value(); }},
        {"TIFF decode", [&] { return tiffcodec::decodePage(tiff, 1).ok(); }},
        {"resize", boxWith([](ImageBox& box) { return box.ResizeResampled(1500, 1100); })},
        {"rotate", boxWith([](ImageBox& box) { return box.Rotate(13); })},
        {"sharpen", boxWith([](ImageBox& box) { return box.Sharpen(3); })},
        {"JPEG encode",
         [&] {
             return !jpegcodec::encode(photo, {90, true, false}, &error).isEmpty();
         }},
        {"JPEG encode over several threads",
         [&] {
             return !jpegcompress::compressSplit(inputOf(photo), {90, false}, 2, &error).isEmpty();
         }},
        {"file write", boxWith([&](ImageBox& box) {
             return box.WriteEncodedFile(
                 dir.filePath(QStringLiteral("written%1.jpg").arg(++writes)), jpeg);
         })},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        EXPECT_TRUE(road.work()) << "without a token";
        cancellation::Token token;
        token.request();
        const cancellation::Scope scope(&token);
        EXPECT_THROW(road.work(), cancellation::Cancelled);
    }
    // The cancelled write left neither its file nor the copy it was writing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("photo.tif"), QStringLiteral("written1.jpg")}));
}

TEST(CancelledWorkTest, TheEncoderWritesWhatTheTurboJpegCallWrites) {
    const QImage photo = testsupport::makePhoto(333, 251, 3);
    for (const int quality : {75, 96})
        for (const bool progressive : {false, true})
            for (const bool grey : {false, true}) {
                SCOPED_TRACE(testing::Message() << "quality " << quality << " progressive "
                                                << progressive << " grey " << grey);
                QString error;
                const QByteArray ours =
                    jpegcodec::encode(photo, {quality, progressive, grey}, &error);
                ASSERT_FALSE(ours.isEmpty()) << error.toStdString();
                EXPECT_TRUE(ours == turboJpeg(photo, {quality, progressive, grey}));
            }
}

// A large picture's encode shares its rows out among threads that make the blocks, and one that
// writes them: the file is the one a single thread writes, byte for byte, whatever the number of
// threads, with bands that fill the writer's ring over and over (the tall one), a last row of
// blocks cut by the picture's edge, and a picture of a single row of blocks.
TEST(CancelledWorkTest, AnEncodeSharedOutAmongThreadsWritesWhatOneThreadWrites) {
    struct Case {
        QSize size;
        int quality;
        bool progressive;
        bool grey;
        int workers;
    };
    const std::vector<Case> cases{
        {{2000, 1600}, 75, false, false, 1}, {{2000, 1600}, 75, false, false, 3},
        {{2000, 1600}, 96, true, false, 2},  {{1001, 1203}, 85, false, true, 2},
        {{333, 251}, 75, true, true, 3},     {{97, 13}, 96, false, false, 2},
        {{5000, 7}, 75, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height() << " quality "
                                        << c.quality << " progressive " << c.progressive << " grey "
                                        << c.grey << " workers " << c.workers);
        QImage photo = testsupport::makePhoto(c.size.width(), c.size.height(), 11);
        photo = photo.convertToFormat(c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        QString error;
        const QByteArray single =
            jpegcompress::compressSplit(inputOf(photo), {c.quality, c.progressive}, 0, &error);
        ASSERT_FALSE(single.isEmpty()) << error.toStdString();
        const QByteArray shared = jpegcompress::compressSplit(
            inputOf(photo), {c.quality, c.progressive}, c.workers, &error);
        ASSERT_FALSE(shared.isEmpty()) << error.toStdString();
        EXPECT_TRUE(shared == single) << shared.size() << " bytes against " << single.size();
    }
}
