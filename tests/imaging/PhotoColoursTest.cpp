// Artwork drawn on a photo whose numbers are meant in a wide-gamut profile (a frame, a text, a
// watermark) is drawn in that profile's numbers: read through the profile it shows as the
// same artwork on an sRGB photo does, on the batch's road and the edit view's alike. A photo shown
// by its numbers (no profile, or a damaged one) takes the artwork's numbers as they are.
#include "ArtworkColours.h"
#include "ScreenColours.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modProcessTasks.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace taskfixtures;

constexpr QRgb kGold = qRgb(200, 160, 60);
const QString kGoldOle = QString::number(0x003CA0C8); // 0x00BBGGRR
const QString kMagentaOle = QString::number(0x00FF00FF);
const QRgb kGrey = qRgb(128, 128, 128);

struct Difference {
    int largest = 0;
    double mean = 0;
};

// How far the pictures' colours lie apart, channel by channel.
Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int step : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) {
                d.largest = std::max(d.largest, step);
                sum += step;
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

bool runBatch(const TaskRecord& record, ImageBox& box) {
    auto list = taskList({record});
    return modProcessTasks::subProcessPages(nullptr, *list, box, nullptr, true);
}

} // namespace

TEST(PhotoColours, ArtworkOnAWideGamutPhotoShowsAsOnAnSrgbPhoto) {
    QTemporaryDir dir;
    const QByteArray proPhoto = testsupport::proPhotoProfile(2);
    // The same grey in both photos: the wide photo holds its numbers in ProPhoto.
    QImage plain(120, 90, QImage::Format_RGB32);
    plain.fill(kGrey);
    QImage wide(plain.size(), QImage::Format_RGB32);
    wide.fill(artworkcolours::toPhoto(kGrey, proPhoto));
    wide.setColorSpace(QColorSpace::fromIccProfile(proPhoto));
    const QString plainFile = dir.filePath(QStringLiteral("plain.png"));
    const QString wideFile = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(plain.save(plainFile));
    ASSERT_TRUE(wide.save(wideFile));
    // A gold logo on a magenta ground that the row makes clear.
    QImage logo(24, 24, QImage::Format_RGB32);
    logo.fill(qRgb(255, 0, 255));
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x)
            logo.setPixel(x, y, kGold);
    const QString logoFile = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoFile));

    const struct {
        const char* what;
        TaskRecord row;
    } cases[] = {
        {"a gold border", row("13", {kGoldOle, "1", "8"})},
        {"an artwork frame", row("13", {"0", "0", "1", "1"})},
        {"a gold text", row("10", {"False", "", "True", "0", "0", "DejaVu Sans", "28", "True",
                                   "False", "False", kGoldOle, "0", "0", "9", "MW", "10", "10"})},
        {"a watermark with a clear colour", row("9", {"True", "0", "0", logoFile, kMagentaOle})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBox onPlain;
        ASSERT_TRUE(onPlain.LoadFile(plainFile));
        ImageBox onWide;
        ASSERT_TRUE(onWide.LoadFile(wideFile));
        ASSERT_TRUE(screencolours::changesColours(onWide.colourProfile()));
        const QImage wideNumbers = onWide.Picture();
        ASSERT_TRUE(runBatch(c.row, onPlain));
        ASSERT_TRUE(runBatch(c.row, onWide));
        ASSERT_EQ(onWide.image().size(), onPlain.image().size());

        const QImage shown = screencolours::toScreen(onWide.image(), onWide.colourProfile());
        const Difference apart = differenceOf(shown, onPlain.image());
        EXPECT_LE(apart.largest, 4);
        EXPECT_LT(apart.mean, 1.0);
        // The artwork's numbers are the profile's, not sRGB's.
        EXPECT_GT(differenceOf(onWide.image(), onPlain.image()).largest, 10);

        // The edit view works the row on the shown picture with the profile it is meant in.
        QImage previewed;
        QString failure;
        ASSERT_TRUE(modProcessTasks::fncApplyTaskTo(c.row, wideNumbers, previewed, &failure,
                                                    onWide.colourProfile()))
            << failure.toStdString();
        EXPECT_EQ(previewed, onWide.Picture());
    }

    // Through a profile that cannot be shown the photo is taken by its numbers, artwork included.
    ImageBox damaged;
    fill(damaged, 40, 30, kGrey);
    damaged.setShownColourProfile(proPhoto.left(proPhoto.size() / 2));
    ASSERT_TRUE(runBatch(row("13", {kGoldOle, "1", "4"}), damaged));
    EXPECT_EQ(damaged.image().pixel(0, 0), kGold);
}
