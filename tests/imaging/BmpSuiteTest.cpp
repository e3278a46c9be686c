// The BMP Suite's files (../shared/corpus/bmpsuite), read as the box reads a BMP: every good file
// gives its reference rendering exactly, every bad one is refused with a cause or read safely, and
// the questionable ones read as the suite's own page describes (or are refused with a cause where
// the page allows a reader to decline).
#include "FreeImageCodec.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString suite(const QString& name) {
    return testsupport::corpusPath(QStringLiteral("bmpsuite/") + name);
}

DecodedImage readBmp(const QString& name) {
    QFile file(suite(name));
    if (!file.open(QIODevice::ReadOnly))
        return DecodedImage::failure(QStringLiteral("missing"));
    return freeimagecodec::decodeInProcess(file.readAll(), name);
}

// The largest difference of any premultiplied channel; -1 when the sizes differ.
int maxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(
                    worst, std::abs(int((p[col] >> shift) & 0xFF) - int((q[col] >> shift) & 0xFF)));
        }
    }
    return worst;
}

// The smallest difference from any of the references the page gives for a file.
int bestDifference(const QImage& image, const QStringList& references) {
    int best = -1;
    for (const QString& reference : references) {
        const int difference = maxDifference(image, QImage(suite("html/" + reference)));
        if (difference >= 0 && (best < 0 || difference < best))
            best = difference;
    }
    return best;
}

class BmpSuiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFile::exists(suite("html/bmpsuite.html")))
            GTEST_SKIP() << "the BMP Suite is not beside the checkout";
    }
};

// What a file gives: one of its reference renderings (within `tolerance` levels a channel), a
// refusal with a cause, or a picture read safely, whatever it shows.
const QStringList kRefused;
const QStringList kReadSafely{QStringLiteral("any")};

struct Case {
    const char* file;
    QStringList references;
    int tolerance = 0;
};

void check(const Case& c) {
    SCOPED_TRACE(c.file);
    const DecodedImage read = readBmp(QLatin1String(c.file));
    if (c.references.isEmpty()) {
        EXPECT_FALSE(read.ok());
        // The cause, not the general decoder's "Invalid file format".
        EXPECT_FALSE(read.error.isEmpty());
        EXPECT_FALSE(read.error.contains(QLatin1String("Invalid"))) << read.error.toStdString();
        return;
    }
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    if (c.references == kReadSafely)
        return;
    const int difference = bestDifference(read.image, c.references);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance)
        << testsupport::dumpImage(read.image, QString::fromLatin1(c.file).section('/', 1))
               .toStdString();
}

TEST_F(BmpSuiteTest, GoodFilesGiveTheirReferenceRenderingsExactly) {
    const Case cases[] = {
        {"g/pal1.bmp", {"pal1.png"}},
        {"g/pal1wb.bmp", {"pal1.png"}},
        {"g/pal1bg.bmp", {"pal1bg.png"}},
        {"g/pal4.bmp", {"pal4.png"}},
        {"g/pal4gs.bmp", {"pal4gs.png"}},
        {"g/pal4rle.bmp", {"pal4.png"}},
        {"g/pal8.bmp", {"pal8.png"}},
        {"g/pal8-0.bmp", {"pal8.png"}},
        {"g/pal8gs.bmp", {"pal8gs.png"}},
        {"g/pal8rle.bmp", {"pal8.png"}},
        {"g/pal8w126.bmp", {"pal8w126.png"}},
        {"g/pal8w125.bmp", {"pal8w125.png"}},
        {"g/pal8w124.bmp", {"pal8w124.png"}},
        {"g/pal8topdown.bmp", {"pal8.png"}},
        // Kept squashed, as an editor keeps it.
        {"g/pal8nonsquare.bmp", {"pal8nonsquare-e.png"}},
        {"g/pal8os2.bmp", {"pal8.png"}},
        {"g/pal8v4.bmp", {"pal8.png"}},
        {"g/pal8v5.bmp", {"pal8.png"}},
        {"g/rgb16.bmp", {"rgb16.png"}},
        {"g/rgb16bfdef.bmp", {"rgb16.png"}},
        {"g/rgb16-565.bmp", {"rgb16-565.png"}},
        {"g/rgb16-565pal.bmp", {"rgb16-565.png"}},
        {"g/rgb24.bmp", {"rgb24.png"}},
        {"g/rgb24pal.bmp", {"rgb24.png"}},
        {"g/rgb32.bmp", {"rgb24.png"}},
        {"g/rgb32bfdef.bmp", {"rgb24.png"}},
        {"g/rgb32bf.bmp", {"rgb24.png"}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(BmpSuiteTest, QuestionableFilesReadAsThePageDescribes) {
    const Case cases[] = {
        {"q/pal1p1.bmp", {"pal1p1.png"}},
        // Two bits a pixel: legal on handheld devices only.
        {"q/pal2.bmp", kRefused},
        {"q/pal2color.bmp", kRefused},
        {"q/pal4rletrns.bmp", {"pal4rletrns-0.png"}},
        {"q/pal4rlecut.bmp", {"pal4rlecut-0.png"}},
        {"q/pal8rletrns.bmp", {"pal8rletrns-0.png"}},
        {"q/pal8rlecut.bmp", {"pal8rlecut-0.png"}},
        {"q/pal8offs.bmp", {"pal8.png"}},
        {"q/pal8oversizepal.bmp", {"pal8.png"}},
        {"q/pal8os2-sz.bmp", {"pal8.png"}},
        {"q/pal8os2-hs.bmp", {"pal8.png"}},
        {"q/pal8os2sp.bmp", {"pal8.png"}},
        // OS/2 2.x bitmaps, and the pictures meant for printers, are not read.
        {"q/pal8os2v2.bmp", kRefused},
        {"q/pal8os2v2-16.bmp", kRefused},
        {"q/pal8os2v2-sz.bmp", kRefused},
        {"q/pal8os2v2-40sz.bmp", {"pal8.png"}},
        {"q/rgb24rle24.bmp", kRefused},
        {"q/pal1huffmsb.bmp", kRefused},
        {"q/rgb16faketrns.bmp", {"rgb16.png", "rgb16faketrns.png"}},
        {"q/rgb16-231.bmp", {"rgb16-231.png"}},
        {"q/rgb16-3103.bmp", {"rgb16-3103.png"}},
        {"q/rgba16-4444.bmp", {"rgba16-4444.png"}},
        {"q/rgba16-5551.bmp", {"rgba16-5551.png"}},
        {"q/rgba16-1924.bmp", {"rgba16-1924.png"}},
        {"q/rgb24largepal.bmp", {"rgb24.png"}},
        {"q/rgb24prof.bmp", {"rgb24.png"}},
        // Its profile is not applied: the colours stay as stored.
        {"q/rgb24prof2.bmp", kReadSafely},
        {"q/rgb24lprof.bmp", {"rgb24.png"}},
        {"q/rgb24jpeg.bmp", kRefused},
        {"q/rgb24png.bmp", kRefused},
        {"q/rgb32h52.bmp", {"rgb24.png"}},
        {"q/rgb32-xbgr.bmp", {"rgb24.png"}},
        {"q/rgb32fakealpha.bmp", {"rgb24.png", "fakealpha.png"}},
        {"q/rgb32-111110.bmp", {"rgb24.png"}, 1},
        {"q/rgb32-7187.bmp", {"rgb32-7187.png"}},
        {"q/rgba32-1.bmp", {"rgba32.png"}},
        {"q/rgba32-2.bmp", {"rgba32.png"}},
        {"q/rgba32-1010102.bmp", {"rgba32-1010102.png"}},
        {"q/rgba32-81284.bmp", {"rgba32-81284.png"}},
        {"q/rgba32-61754.bmp", {"rgba32-61754.png"}},
        {"q/rgba32abf.bmp", {"rgba32.png"}},
        {"q/rgba32h56.bmp", {"rgba32.png"}},
        {"q/rgba64.bmp", kRefused},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(BmpSuiteTest, BadFilesAreRefusedWithACauseOrReadSafely) {
    const Case cases[] = {
        {"b/badbitcount.bmp", kRefused},
        {"b/badbitssize.bmp", kReadSafely},
        {"b/baddens1.bmp", kReadSafely},
        {"b/baddens2.bmp", kReadSafely},
        {"b/badfilesize.bmp", kReadSafely},
        {"b/badheadersize.bmp", kRefused},
        {"b/badpalettesize.bmp", kReadSafely},
        {"b/badplanes.bmp", kRefused},
        {"b/badrle4.bmp", kRefused},
        {"b/badrle4bis.bmp", kRefused},
        {"b/badrle4ter.bmp", kRefused},
        {"b/badrle.bmp", kRefused},
        {"b/badrlebis.bmp", kRefused},
        {"b/badrleter.bmp", kRefused},
        {"b/badwidth.bmp", kRefused},
        {"b/pal8badindex.bmp", kReadSafely},
        {"b/reallybig.bmp", kRefused},
        {"b/rletopdown.bmp", kRefused},
        {"b/shortfile.bmp", kRefused},
        // Sixteen bits of red and green, no blue: its masks describe it well enough to read.
        {"b/rgb16-880.bmp", {"rgb16-880.png"}},
    };
    for (const Case& c : cases)
        check(c);
}

} // namespace
