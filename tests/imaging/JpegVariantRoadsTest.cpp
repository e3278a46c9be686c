// The JPEG variants cameras and other programs write, read the batch's fast way and the image
// box's own way: both must give the same upright pixels, whatever the first row folds into the
// decode, and a kind the fast way leaves alone must still be read by the box. Every sampling the
// standard allows is read on every road: batch, preview and thumbnail.
#include "BatchSource.h"
#include "ImageBox.h"
#include "JpegFixtures.h"
#include "TaskEngineFixtures.h"
#include "modGDIPlus.h"
#include "modProcessTasks.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <span>

namespace {

using namespace taskfixtures;

// The tables below name only the fields a variant changes; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct Variant {
    const char* name;
    J_COLOR_SPACE stored = JCS_YCbCr;
    int lumaH = 2, lumaV = 2; // sampling of the first component against the others
    bool arithmetic = false;
    bool progressive = false;
    int restartRows = 0;
    QByteArray after; // bytes behind the end of the image
    bool fastRoad = true;
    // Horizontal and vertical sampling of every component; when given, they replace lumaH/lumaV.
    std::vector<std::pair<int, int>> factors;
};

// Encodes the picture with the library's own settings, as other programs do.
QByteArray encode(const QImage& picture, const Variant& variant) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    const bool inks = variant.stored == JCS_CMYK || variant.stored == JCS_YCCK;
    cinfo.input_components = inks ? 4 : 3;
    cinfo.in_color_space = inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, variant.stored);
    jpeg_set_quality(&cinfo, 92, TRUE);
    if (!variant.factors.empty()) {
        for (std::size_t c = 0; c < variant.factors.size(); ++c) {
            cinfo.comp_info[c].h_samp_factor = variant.factors[c].first;
            cinfo.comp_info[c].v_samp_factor = variant.factors[c].second;
        }
    } else if (variant.stored != JCS_GRAYSCALE) {
        cinfo.comp_info[0].h_samp_factor = variant.lumaH;
        cinfo.comp_info[0].v_samp_factor = variant.lumaV;
    }
    cinfo.arith_code = variant.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = variant.restartRows;
    if (variant.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(rgb.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* pixels = rgb.constScanLine(int(cinfo.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!inks) {
                std::copy_n(pixels + 3 * x, 3, row.data() + 3 * x);
                continue;
            }
            // Inverted inks, as nearly every CMYK JPEG stores them: no black.
            std::copy_n(pixels + 3 * x, 3, row.data() + 4 * x);
            row[std::size_t(4 * x + 3)] = 255;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes + variant.after;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// The photo read the fast way, the first row folded as the batch folds it, the other rows run.
QImage byTheFastRoad(const QString& path, const QStandardItemModel& tasks, bool* decodedAhead) {
    LoadedSource source = BatchSourcePipeline::read(path, fncFirstRowFold(tasks));
    *decodedAhead = source.hasDecodedPixels();
    ImageBox box;
    QString problem;
    if (!source.loadInto(box, true, &problem) || !source.runTasks(tasks, box, &problem))
        return {};
    return box.image();
}

// The photo read by the box and every row run on it.
QImage byTheBox(const QString& path, const QStandardItemModel& tasks) {
    ImageBox box;
    QString failure;
    if (!box.LoadFile(path) ||
        !modProcessTasks::subProcessPages(nullptr, tasks, box, nullptr, true, &failure))
        return {};
    return box.image();
}

// The photo as a camera held the way `orientation` says writes it, in the variant.
QString writeVariant(const QTemporaryDir& dir, const QImage& upright, const Variant& variant,
                     int orientation) {
    return write(
        dir, QStringLiteral("photo.jpg"),
        testsupport::withOrientation(
            encode(testsupport::cameraPixels(upright, orientation), variant), orientation));
}

// The batch's fast read and the box's own give the same pixels after every list.
void expectTheRoadsAgree(const QString& path,
                         std::span<const std::unique_ptr<QStandardItemModel>> lists,
                         bool fastRoad) {
    for (const auto& tasks : lists) {
        bool decodedAhead = false;
        const QImage fast = byTheFastRoad(path, *tasks, &decodedAhead);
        EXPECT_EQ(decodedAhead, fastRoad);
        const QImage box = byTheBox(path, *tasks);
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(fast == box) << "first row "
                                 << fncTaskRecordAt(*tasks, 0).functionID.toStdString();
    }
}

TEST(JpegVariantRoadsTest, TheFastRoadAndTheBoxGiveTheSameUprightPixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage upright = testsupport::quarteredPicture(QSize(61, 45)); // no side a whole block
    const QByteArray second = encode(upright, {"second"});
    const Variant variants[] = {
        {"baseline 4:2:0"},
        {"4:4:4", JCS_YCbCr, 1, 1},
        {"4:2:2", JCS_YCbCr, 2, 1},
        {"4:4:0", JCS_YCbCr, 1, 2},
        {"4:1:1", JCS_YCbCr, 4, 1},
        {"arithmetic", JCS_YCbCr, 2, 2, true},
        {"progressive arithmetic", JCS_YCbCr, 2, 2, true, true},
        {"progressive", JCS_YCbCr, 2, 2, false, true},
        {"restart every row", JCS_YCbCr, 2, 2, false, false, 1},
        {"stored as RGB", JCS_RGB, 1, 1},
        {"grey", JCS_GRAYSCALE},
        {"bytes after the end", JCS_YCbCr, 2, 2, false, false, 0, QByteArray(999, '\x5A')},
        {"a second picture behind it", JCS_YCbCr, 2, 2, false, true, 0, second},
        {"CMYK", JCS_CMYK, 1, 1, false, false, 0, {}, false},
        {"YCCK", JCS_YCCK, 2, 2, false, false, 0, {}, false},
    };
    const TaskRecord unchanged = row("5", {"50", "1", "1", "1"}); // contrast 50 changes nothing
    const auto rotate = [](const char* degrees) { return row("2", {"True", degrees, "16777215"}); };
    const std::unique_ptr<QStandardItemModel> lists[] = {
        taskList({unchanged}), taskList({rotate("90")}), taskList({rotate("180")}),
        taskList({rotate("270"), unchanged})};
    for (const Variant& variant : variants) {
        for (const int orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(testing::Message() << variant.name << ", orientation " << orientation);
            const QString path = writeVariant(dir, upright, variant, orientation);
            ASSERT_FALSE(path.isEmpty());
            expectTheRoadsAgree(path, lists, variant.fastRoad);
            // Read whole, the photo stands upright, in its folder thumbnail as well.
            const QImage whole = byTheBox(path, *lists[0]);
            int w = 0, h = 0;
            const QImage thumbnail =
                modGDIPlus::fncGdipLoadScaled(path, LoadMode::Box, 30, 22, 0xFFFFFF, true, w, h);
            EXPECT_EQ(QSize(w, h), upright.size());
            if (variant.stored != JCS_GRAYSCALE) {
                EXPECT_EQ(testsupport::quartersWrong(whole).toStdString(), "");
                EXPECT_EQ(testsupport::quartersWrong(thumbnail).toStdString(), "");
            }
        }
    }
}

// Whether a second reader takes the file as a whole, valid JPEG.
bool djpegReads(const QString& path) {
    QProcess djpeg;
    djpeg.setStandardOutputFile(QProcess::nullDevice());
    djpeg.start(QStringLiteral("djpeg"), {path});
    return djpeg.waitForFinished(30000) && djpeg.exitStatus() == QProcess::NormalExit &&
           djpeg.exitCode() == 0;
}

// The samplings the standard allows (factors 1 to 4, at most ten blocks in a unit) that the
// decoder takes: each component's factor divides the largest one. The fast library call names
// only the common layouts; the others are valid photos all the same.
std::vector<Variant> everySampling() {
    std::vector<Variant> variants;
    for (int h = 1; h <= 4; ++h)
        for (int v = 1; v <= 4; ++v)
            if (h * v + 2 <= 10)
                variants.push_back({"luma factors",
                                    JCS_YCbCr,
                                    1,
                                    1,
                                    false,
                                    false,
                                    0,
                                    {},
                                    true,
                                    {{h, v}, {1, 1}, {1, 1}}});
    const std::vector<std::vector<std::pair<int, int>>> mixed = {
        {{2, 2}, {2, 1}, {1, 2}}, {{4, 1}, {2, 1}, {1, 1}}, {{1, 4}, {1, 2}, {1, 1}},
        {{1, 1}, {2, 2}, {1, 1}}, {{3, 1}, {1, 1}, {3, 1}}, {{4, 2}, {1, 1}, {1, 1}}};
    for (const auto& factors : mixed)
        variants.push_back({"mixed chroma", JCS_YCbCr, 1, 1, false, false, 0, {}, true, factors});
    variants.push_back(
        {"progressive 1x4", JCS_YCbCr, 1, 1, false, true, 0, {}, true, {{1, 4}, {1, 1}, {1, 1}}});
    for (const auto& factors : std::vector<std::vector<std::pair<int, int>>>{{{1, 1}}, {{4, 4}}})
        variants.push_back({"grey", JCS_GRAYSCALE, 1, 1, false, false, 0, {}, true, factors});
    const std::vector<std::vector<std::pair<int, int>>> inks = {{{1, 2}, {1, 1}, {1, 1}, {1, 2}},
                                                                {{2, 1}, {1, 1}, {1, 1}, {1, 1}},
                                                                {{4, 1}, {1, 1}, {1, 1}, {4, 1}},
                                                                {{1, 3}, {1, 1}, {1, 1}, {1, 3}}};
    for (const auto& factors : inks)
        variants.push_back({"CMYK", JCS_CMYK, 1, 1, false, false, 0, {}, false, factors});
    return variants;
}

TEST(JpegVariantRoadsTest, EverySamplingReadsOnEveryRoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage upright = testsupport::quarteredPicture(QSize(61, 45));
    const TaskRecord unchanged = row("5", {"50", "1", "1", "1"});
    const std::unique_ptr<QStandardItemModel> lists[] = {
        taskList({unchanged}), taskList({row("2", {"True", "90", "16777215"})})};
    for (const Variant& variant : everySampling()) {
        for (const int orientation : {1, 6}) {
            std::string factors;
            for (const auto& [h, v] : variant.factors)
                factors += std::to_string(h) + "x" + std::to_string(v) + " ";
            SCOPED_TRACE(testing::Message()
                         << variant.name << " " << factors << "orientation " << orientation);
            const QString path = writeVariant(dir, upright, variant, orientation);
            ASSERT_FALSE(path.isEmpty());
            ASSERT_TRUE(djpegReads(path));
            const bool colour = variant.stored != JCS_GRAYSCALE;
            // The batch, with and without a turn folded into its decode.
            expectTheRoadsAgree(path, lists, variant.fastRoad);
            // The preview.
            ImageBox preview;
            ImageBox::PreparedFile prepared = ImageBox::PrepareFile(path, 1);
            EXPECT_EQ(prepared.why.toStdString(), "");
            ASSERT_TRUE(preview.LoadPrepared(std::move(prepared)));
            EXPECT_FALSE(preview.LoadFailed());
            EXPECT_EQ(preview.image().size(), upright.size());
            if (colour) {
                EXPECT_EQ(testsupport::quartersWrong(preview.image()).toStdString(), "");
            }
            // The folder's thumbnail.
            int w = 0, h = 0;
            const QImage thumbnail =
                modGDIPlus::fncGdipLoadScaled(path, LoadMode::Box, 30, 22, 0xFFFFFF, true, w, h);
            EXPECT_EQ(QSize(w, h), upright.size());
            if (colour) {
                EXPECT_EQ(testsupport::quartersWrong(thumbnail).toStdString(), "");
            }
        }
    }
}

// A picture with what makes a photo sharp: hard colour edges and thin lines at many angles on a
// smooth gradient, where a shift of a fraction of a pixel shows.
QImage sharpPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(60 + 120 * y / size.height(), 110 + 100 * x / size.width(), 200);
    }
    QPainter painter(&picture);
    QRandomGenerator random(5);
    const auto anywhere = [&] {
        return QPoint(int(random.bounded(size.width())), int(random.bounded(size.height())));
    };
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 255, 220));
        const QPoint centre = anywhere();
        QPolygon corners;
        for (int k = 0; k < 5; ++k)
            corners << centre +
                           QPoint(int(random.bounded(160)) - 80, int(random.bounded(160)) - 80);
        painter.drawPolygon(corners);
    }
    for (int i = 0; i < 200; ++i) {
        painter.setPen(QPen(i % 2 ? Qt::black : Qt::white, 1 + i % 2));
        painter.drawLine(anywhere(), anywhere());
    }
    return picture;
}

// How far two pictures of one size are apart, as a percentage of the full scale.
double rmsePercent(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    return 100.0 * std::sqrt(sum / (3.0 * a.width() * a.height())) / 255.0;
}

TEST(JpegVariantRoadsTest, AReducedDecodesRoundedUpEdgeDoesNotStretchTheShrunkPhoto) {
    // The reduced decode rounds its sides up to whole pixels; a photo whose sides are no multiple
    // of the scale's step must come out of the fold as close to the whole road as one whose sides
    // are, whichever way the camera was held.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = sharpPicture(QSize(1000, 752));            // 3/8 of it is whole pixels
    const auto shrink = taskList({row("3", {"True", "360", "270"})}); // 2.78 times smaller
    const auto fromWholeRoad = [&](const QImage& upright, int orientation) {
        const QString path = writeVariant(dir, upright, {"camera"}, orientation);
        bool decodedAhead = false;
        const QImage fast = byTheFastRoad(path, *shrink, &decodedAhead);
        EXPECT_TRUE(decodedAhead);
        return rmsePercent(fast, byTheBox(path, *shrink));
    };
    for (const int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const bool sideways = orientation >= 5;
        const QSize whole = sideways ? QSize(752, 1000) : QSize(1000, 752);
        const QSize ragged = whole - QSize(3, 3);
        const double wholeBlocks = fromWholeRoad(picture.copy(QRect(QPoint(), whole)), orientation);
        const double raggedEdge = fromWholeRoad(picture.copy(QRect(QPoint(), ragged)), orientation);
        EXPECT_LE(raggedEdge, wholeBlocks + 0.3) << "whole blocks " << wholeBlocks << " %";
    }
}

} // namespace
