// What a task row makes depends on its record and the picture it gets, and on nothing an earlier
// row, preview or photo left in the image box: every ordered pair of tasks, worked on one box as
// the edit view and a task list work them, gives the pixels the batch gives on fresh boxes.
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "modProcessTasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace taskfixtures;

struct Case {
    QString name;
    TaskRecord record;
};

// Each kind with the options its panel starts with, and the settings earlier tasks are known to
// have left behind: a transparent mask, rotation without resampling, a frame's last merge point.
std::vector<Case> cases(const QString& logo, QSize photo) {
    const QString highlight = QStringLiteral("-2147483634");
    const QString beyondRight = QString::number(photo.width() + 6);
    const QString beyondBottom = QString::number(photo.height() + 4);
    return {
        {"flip", row("1", {"0"})},
        {"rotate 30, not resampled", row("2", {"False", "30", highlight})},
        {"rotate 0, not resampled", row("2", {"False", "0", "255"})},
        {"resize to 97 x 61", row("3", {"True", "97", "61"})},
        {"scale 50", row("3", {"False", "50"})},
        {"blur", row("4", {"1"})},
        {"contrast", row("5", {"70", "1", "1", "1"})},
        {"brightness", row("6", {"60", "1", "0", "1"})},
        {"sharpen", row("7", {"1"})},
        {"typed ellipse crop", row("8", {"True", "1", "4", "3", "60", "40", "65280"})},
        {"typed rectangle crop", row("8", {"True", "0", "4", "3", "60", "40"})},
        {"mouse crop beyond the image", row("8", {"False", "-5", "-3", beyondRight, beyondBottom})},
        {"watermark centred, transparent", row("9", {"True", "20", "0", logo, "16777215"})},
        {"watermark at a point", row("9", {"False", "0", "1", logo, "0", "7", "9"})},
        {"watermark wrapped", row("9", {"False", "0", "3", logo, "0"})},
        {"text", row("10", {"True", "False", "True", "0", "0", "Arial", "14", "False", "False",
                            "False", "-2147483640", highlight, "0", "0", "Sample"})},
        {"text on a box at a point",
         row("10", {"False", "False", "False", "-90", "0", "Arial", "9", "True", "False", "True",
                    "255", "16776960", "0", "9", "Ag", "12", "20"})},
        {"invert", row("11")},
        {"canvas", row("12", {highlight, "10", "10", "10", "10"})},
        {"frame artwork", row("13", {highlight, "0", "0", "1"})},
        {"frame artwork 4, in place", row("13", {"255", "0", "4", "0"})},
        {"colour frame", row("13", {"65535", "1", "5"})},
        {"transparent mask", row("14", {"True", "0", "0"})},
        {"opaque mask", row("14", {"False", "40", "3"})},
        {"shadow", row("15", {"0"})},
    };
}

// The batch's way: the record on a box that never held anything else.
QImage onFreshBox(const TaskRecord& record, const QImage& input) {
    ImageBox box;
    EXPECT_TRUE(box.setBitmapHandle(input));
    EXPECT_TRUE(modProcessTasks::subApplyTask(record, box));
    return box.Picture();
}

class RowIndependenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage picture(18, 12, QImage::Format_RGB32);
        picture.fill(QColor(220, 30, 40));
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, 0, qRgb(255, 255, 255)); // the transparent colour of one case
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("logo.png"))));
        all = cases(dir.filePath(QStringLiteral("logo.png")), photo.size());
    }

    // Compares and keeps both pictures of a failed pair for a look.
    static void expectSame(const QImage& worked, const QImage& fresh, const QString& what) {
        if (worked == fresh)
            return;
        ADD_FAILURE() << what.toStdString() << ": "
                      << testsupport::dumpImage(worked, "worked").toStdString() << " "
                      << testsupport::dumpImage(fresh, "fresh").toStdString();
    }

    void expectNoReports() const {
        for (const auto& report : reports.reports)
            ADD_FAILURE() << report.description.toStdString();
    }

    QTemporaryDir dir;
    const QImage photo = testsupport::makePhoto(80, 60, 7);
    std::vector<Case> all;
    ReportRecorder reports;
};

TEST_F(RowIndependenceTest, APreviewAfterAnotherShowsWhatTheBatchMakesOnAFreshBox) {
    // The edit view's box: one task previewed, its preview dropped (the photo put back), then the
    // next task previewed on the same box; and the preview road itself.
    for (const Case& first : all) {
        for (const Case& second : all) {
            ImageBox preview;
            ASSERT_TRUE(preview.setBitmapHandle(photo));
            ASSERT_TRUE(modProcessTasks::subApplyTask(first.record, preview));
            ASSERT_TRUE(preview.LoadImageData(7, ImageSnapshot{photo}));
            ASSERT_TRUE(modProcessTasks::subApplyTask(second.record, preview));
            const QImage fresh = onFreshBox(second.record, photo);
            expectSame(preview.Picture(), fresh, first.name + " then " + second.name);
        }
        QImage road;
        ASSERT_TRUE(modProcessTasks::fncApplyTaskTo(first.record, photo, road));
        expectSame(road, onFreshBox(first.record, photo), "preview road of " + first.name);

        // The sixteenth kind, red-eye correction, is previewed on the box and never recorded.
        ImageBox corrected;
        ASSERT_TRUE(corrected.setBitmapHandle(photo));
        corrected.RedEyeRegion = QRect(10, 10, 30, 20);
        ASSERT_TRUE(corrected.FixRedEye());
        ASSERT_TRUE(corrected.LoadImageData(7, ImageSnapshot{photo}));
        ASSERT_TRUE(modProcessTasks::subApplyTask(first.record, corrected));
        expectSame(corrected.Picture(), onFreshBox(first.record, photo),
                   "red-eye then " + first.name);
    }
    expectNoReports();
}

TEST_F(RowIndependenceTest, ARowOfAListMakesOfItsPictureWhatItMakesAlone) {
    // One box through all of it, as an album or a replay uses its box: first the whole list on
    // another photo, then every pair as a two-row list on the photo, each after the pair before.
    // Each pair must give what its rows give alone on fresh boxes, each fed with what the row
    // before it made.
    std::unique_ptr<QStandardItemModel> everything = taskList({});
    for (const Case& c : all)
        subAppendTaskRecord(*everything, c.record);
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(50, 70, 3)));
    ASSERT_TRUE(modProcessTasks::subProcessRows(*everything, box, 0, nullptr));
    for (const Case& first : all) {
        const QImage afterFirst = onFreshBox(first.record, photo);
        for (const Case& second : all) {
            ASSERT_TRUE(box.setBitmapHandle(photo));
            ASSERT_TRUE(modProcessTasks::subProcessRows(*taskList({first.record, second.record}),
                                                        box, 0, nullptr));
            expectSame(box.Picture(), onFreshBox(second.record, afterFirst),
                       "[" + first.name + ", " + second.name + "]");
        }
    }
    expectNoReports();
}

TEST(ImageBoxEditSettingsTest, AResetBoxReadsAsANewOne) {
    const ImageBox fresh;
    ImageBox used;
    used.BackColor = 0x8000000E;
    used.Resample = false;
    used.MergeTransparent = true;
    used.MergeTransparentColor = 0x123456;
    used.MergeTransparency = 70;
    used.MergeStyle = 3;
    used.MergeLeft = 11;
    used.MergeTop = 12;
    used.TextFont = TextFontSpec{QStringLiteral("Serif"), 31, true, true, true};
    used.TextColor = 0xFF;
    used.TextBackColor = 0xFF00;
    used.TextTransparent = false;
    used.TextAntiAlias = false;
    used.TextAngle = -90;
    used.TextLayout = 2;
    used.ResetEditSettings(boxsettings::kAll);
    EXPECT_EQ(used.BackColor, fresh.BackColor);
    EXPECT_EQ(used.Resample, fresh.Resample);
    EXPECT_EQ(used.MergeTransparent, fresh.MergeTransparent);
    EXPECT_EQ(used.MergeTransparentColor, fresh.MergeTransparentColor);
    EXPECT_EQ(used.MergeTransparency, fresh.MergeTransparency);
    EXPECT_EQ(used.MergeStyle, fresh.MergeStyle);
    EXPECT_EQ(used.MergeLeft, fresh.MergeLeft);
    EXPECT_EQ(used.MergeTop, fresh.MergeTop);
    EXPECT_EQ(used.TextFont.Name, fresh.TextFont.Name);
    EXPECT_EQ(used.TextFont.Size, fresh.TextFont.Size);
    EXPECT_EQ(used.TextFont.Bold || used.TextFont.Italic || used.TextFont.Underline, false);
    EXPECT_EQ(used.TextColor, fresh.TextColor);
    EXPECT_EQ(used.TextBackColor, fresh.TextBackColor);
    EXPECT_EQ(used.TextTransparent, fresh.TextTransparent);
    EXPECT_EQ(used.TextAntiAlias, fresh.TextAntiAlias);
    EXPECT_EQ(used.TextAngle, fresh.TextAngle);
    EXPECT_EQ(used.TextLayout, fresh.TextLayout);
}

} // namespace
