// A resize made row by row as a decoder hands the rows over must give the whole-picture resize's
// bytes, and the filters' wide vector loops the narrow loops' bytes.
#include "Filters.h"
#include "Geometry.h"
#include "OpsTestHelpers.h"
#include "SeparableFilter.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// A photo with noise and, for alpha, partly transparent premultiplied pixels: every byte counts.
QImage noisy(QSize size, bool alpha) {
    QImage image = opstest::photo(size.width(), size.height());
    QRandomGenerator random(11);
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 r = random.generate();
            line[x] = qRgba(qRed(line[x]) ^ int(r & 31), qGreen(line[x]) ^ int((r >> 5) & 31),
                            qBlue(line[x]), alpha ? int(r >> 24) : 255);
        }
    }
    return imageops::toWorkingFormat(image);
}

struct Case {
    QSize source;
    QSize target;
    bool alpha;
};

// Cubic alone, block averages first (a reduction of four and more, each axis apart), odd sides,
// one axis kept, and a picture with alpha.
const Case kCases[] = {
    {{301, 203}, {150, 101}, false}, {{640, 480}, {97, 61}, false}, {{513, 97}, {100, 97}, false},
    {{257, 333}, {41, 300}, false},  {{300, 200}, {149, 47}, true}, {{123, 77}, {123, 77}, false},
};

TEST(RowStreamsTest, AResizeMadeRowByRowGivesTheWholeResizesBytes) {
    for (const Case& c : kCases) {
        const QImage source = noisy(c.source, c.alpha);
        const imageops::ImageResult whole = imageops::resize(
            source, c.target.width(), c.target.height(), imageops::Resampling::Smooth);
        ASSERT_TRUE(whole.ok());
        QImage streamed(c.target, source.format());
        int rows = 0;
        imageops::ResizeStream stream(c.source, c.target, !c.alpha, [&](const QRgb* line, int y) {
            ASSERT_EQ(y, rows++) << "rows come in order";
            std::memcpy(streamed.scanLine(y), line, std::size_t(c.target.width()) * 4);
        });
        for (int y = 0; y < source.height(); ++y)
            stream.push(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
        EXPECT_EQ(rows, c.target.height());
        EXPECT_EQ(streamed, whole.image) << c.source.width() << "x" << c.source.height() << " to "
                                         << c.target.width() << "x" << c.target.height();
    }
}

TEST(RowStreamsTest, TheWideVectorLoopsGiveTheNarrowLoopsBytes) {
    for (const bool alpha : {false, true}) {
        // 77 pixels: the wide loop, the narrow loop and the pixel tail each take part of a row.
        const QImage source = noisy({77, 45}, alpha);
        const auto all = [&] {
            return std::vector<QImage>{
                imageops::sharpen(source, 3).image, imageops::blur(source, 2).image,
                imageops::resize(source, 31, 29, imageops::Resampling::Smooth).image};
        };
        imageops::detail::useNarrowRowsOnly(true);
        const std::vector<QImage> narrow = all();
        imageops::detail::useNarrowRowsOnly(false);
        const std::vector<QImage> wide = all();
        for (std::size_t i = 0; i < narrow.size(); ++i) {
            ASSERT_FALSE(narrow[i].isNull());
            EXPECT_EQ(wide[i], narrow[i]) << "operation " << i << (alpha ? " with alpha" : "");
        }
    }
}

} // namespace
