// The image box's edit members: they take the box's settings, keep the image on failure and
// report why.
#include "ImageBox.h"
#include "OpsTestHelpers.h"

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace opstest;

namespace {
// OLE red and kRed are the same opaque red, so pixels painted from BackColor or TextBackColor can
// be compared with kRed.
constexpr modConvert::OleColor kOleRed = 0x000000FF; // 0x00BBGGRR
constexpr QRgb kRed = 0xFFFF0000u;

struct Box {
    ImageBox box;
    // A failed load is recorded as a test failure, but construction continues.
    explicit Box(const QImage& image) { EXPECT_TRUE(box.setBitmapHandle(image)); }
};
} // namespace

TEST(ImageBoxEdits, EveryEditOnAnEmptyBoxFailsWithNoImage) {
    // Each edit has otherwise valid arguments, so a missing image is the only reason for it to
    // fail.
    const std::function<bool(ImageBox&)> edits[] = {
        [](ImageBox& b) { return b.Flip(0); },
        [](ImageBox& b) { return b.Rotate(30); },
        [](ImageBox& b) { return b.ResizeResampled(10, 10); },
        [](ImageBox& b) { return b.ResizeTo(10, 10); },
        [](ImageBox& b) { return b.ScalePercent(50); },
        [](ImageBox& b) { return b.Blur(3); },
        [](ImageBox& b) { return b.Sharpen(3); },
        [](ImageBox& b) { return b.AdjustContrast(70, true, true, true); },
        [](ImageBox& b) { return b.AdjustBrightness(70, true, true, true); },
        [](ImageBox& b) { return b.Invert(); },
        [](ImageBox& b) { return b.CropRect(0, 0, 5, 5); },
        [](ImageBox& b) { return b.CropEllipse(0, 0, 5, 5); },
        [](ImageBox& b) { return b.SetCanvasRect(-1, -1, 5, 5); },
        [](ImageBox& b) { return b.FixRedEye(); },
        [](ImageBox& b) { return b.MergeBitmap(filled(2, 2, kRed)); },
        [](ImageBox& b) { return b.DrawText(0, 0, "x"); },
    };
    for (const auto& edit : edits) {
        // A fresh box for each edit keeps one edit's error from carrying into the next check.
        ImageBox box;
        EXPECT_FALSE(edit(box));
        // LastError().number holds the ImageBoxErrorCode as a long.
        EXPECT_EQ(box.LastError().number, long(ImageBoxErrorCode::NoImage));
        EXPECT_FALSE(box.HasImage());
    }
}

TEST(ImageBoxEdits, GeometryUsesBackColourAndResampleAndRoundTrips) {
    const QImage input = photo(64, 48);
    Box b(input);
    // Four quarter turns and two flips each amount to no change, so the box's photo must come back
    // pixel for pixel.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(b.box.Rotate(90));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(b.box.Flip(1));
    EXPECT_TRUE(samePixels(b.box.image(), input));

    // SetCanvasRect and Rotate read BackColor for the area they add.
    b.box.BackColor = kOleRed;
    // Margins of 20 on each side grow 64 x 48 to 104 x 88 and put the input's (0, 0) at (20, 20).
    ASSERT_TRUE(b.box.SetCanvasRect(-20, -20, 64 + 20, 48 + 20));
    EXPECT_EQ(b.box.image().size(), QSize(104, 88));
    EXPECT_EQ(b.box.image().pixel(0, 0), kRed);
    EXPECT_EQ(b.box.image().pixel(20, 20), input.pixel(0, 0));

    // The corner of a 45-degree turn's bounding box lies outside the turned image, so it takes
    // BackColor.
    ASSERT_TRUE(b.box.Rotate(45));
    EXPECT_EQ(b.box.image().pixel(0, 0), kRed);

    const QSize turned = b.box.image().size();
    ASSERT_TRUE(b.box.ScalePercent(50));
    // Each side is halved and rounded with nearbyint, which rounds halves to even in the default
    // mode.
    EXPECT_EQ(b.box.image().size(), QSize(int(std::nearbyint(turned.width() / 2.0)),
                                          int(std::nearbyint(turned.height() / 2.0))));

    // Resample off: nearest pixels only, no blends of the black and white halves.
    Box halves(filled(4, 4, 0xFF000000u));
    // With Resample off the box resizes by nearest sampling.
    halves.box.Resample = false;
    ASSERT_TRUE(halves.box.SetCanvasRect(0, 0, 8, 4)); // right half in the default white
    ASSERT_TRUE(halves.box.ResizeResampled(3, 3));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(qGray(halves.box.image().pixel(x, 1)) % 255, 0) << x;
    halves.box.Resample = true;
    ASSERT_TRUE(halves.box.ResizeResampled(2, 2));
    EXPECT_EQ(halves.box.image().size(), QSize(2, 2));
}

TEST(ImageBoxEdits, RefusedEditsKeepTheImageAndSayWhy) {
    const QImage input = photo(30, 20);
    Box b(input);
    // All cases run on the same box, so a setting changed by one case carries into the next.
    const struct {
        std::function<bool(ImageBox&)> edit;
        ImageBoxErrorCode code;
    } cases[] = {
        {[](ImageBox& x) { return x.SetCanvasRect(0, 0, 70000, 20); },
         ImageBoxErrorCode::ImageTooLarge},
        {[](ImageBox& x) { return x.ResizeTo(20001, 20000); }, ImageBoxErrorCode::ImageTooLarge},
        {[](ImageBox& x) { return x.ScalePercent(0); }, ImageBoxErrorCode::InvalidArgument},
        {[](ImageBox& x) { return x.CropRect(100, 100, 200, 200); },
         ImageBoxErrorCode::InvalidArgument},
        {[](ImageBox& x) {
             // A MergeStyle value the box refuses.
             x.MergeStyle = 7;
             return x.MergeBitmap(filled(2, 2, kRed));
         },
         ImageBoxErrorCode::InvalidArgument},
        {[](ImageBox& x) {
             // This reset is needed because the previous case left MergeStyle at 7. The missing
             // file is then the only fault.
             x.MergeStyle = 0;
             return x.MergeFile("/nonexistent/logo.png");
         },
         ImageBoxErrorCode::FileNotFound},
        {[](ImageBox& x) { return x.MergeBitmap(QImage()); }, ImageBoxErrorCode::InvalidArgument},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.edit(b.box));
        EXPECT_EQ(b.box.LastError().number, long(c.code))
            << b.box.LastError().description.toStdString();
        EXPECT_FALSE(b.box.LastError().description.isEmpty());
        // Every refused edit must leave the photo exactly as it was loaded.
        EXPECT_TRUE(samePixels(b.box.image(), input));
    }
}

TEST(ImageBoxEdits, MergeFileUsesTheMergeSettings) {
    // The temporary directory and the saved logo are removed at the end of the test.
    QTemporaryDir dir;
    QImage logo = filled(10, 10, 0xFF00FF00u); // green with a red centre
    logo.setPixel(5, 5, kRed);
    const QString path = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(path));

    Box b(filled(100, 80, 0xFF000000u));
    // AtPoint puts the logo's (0, 0) at (20, 30), so its red centre (5, 5) lands at (25, 35).
    b.box.MergeStyle = int(MergeStyleCode::AtPoint);
    b.box.MergeLeft = 20;
    b.box.MergeTop = 30;
    b.box.MergeTransparent = true;
    // 0x0000FF00 is green in OLE byte order too. Keying it out leaves the black photo visible at
    // (20, 30).
    b.box.MergeTransparentColor = 0x0000FF00; // green
    ASSERT_TRUE(b.box.MergeFile(path)) << b.box.LastError().description.toStdString();
    EXPECT_EQ(b.box.image().pixel(25, 35), kRed);
    EXPECT_EQ(b.box.image().pixel(20, 30), 0xFF000000u);

    b.box.MergeTransparent = false;
    // Transparency 100 lets the photo show through fully, so the green corner leaves (20, 30)
    // black.
    b.box.MergeTransparency = 100;
    ASSERT_TRUE(b.box.MergeFile(path));
    EXPECT_EQ(b.box.image().pixel(20, 30), 0xFF000000u);
}

TEST(ImageBoxEdits, MergeBitmapLeavesPicturesTakenBeforeAsTheyWere) {
    const QImage input = photo(40, 30);
    const QImage untouched = input.copy();
    Box b(input); // shares the caller's pixels
    b.box.MergeStyle = int(MergeStyleCode::AtPoint);
    b.box.MergeLeft = 5;
    b.box.MergeTop = 6;
    // A 3 x 2 red block at (5, 6) covers x 5..7 and y 6..7.
    ASSERT_TRUE(b.box.MergeBitmap(filled(3, 2, kRed)));
    // The picture taken here must not see the next merge, which covers x 30..32 and y 6..7.
    const QImage once = b.box.Picture();
    b.box.MergeLeft = 30;
    ASSERT_TRUE(b.box.MergeBitmap(filled(3, 2, kRed)));
    EXPECT_TRUE(samePixels(input, untouched)) << "the caller's image";
    EXPECT_EQ(once.pixel(31, 6), untouched.pixel(31, 6)) << "the picture after the first merge";
    EXPECT_EQ(once.pixel(6, 7), kRed);
    EXPECT_EQ(b.box.image().pixel(6, 7), kRed);
    EXPECT_EQ(b.box.image().pixel(31, 6), kRed);
    // (33, 8) lies just right of and below the second block.
    EXPECT_EQ(b.box.image().pixel(33, 8), untouched.pixel(33, 8)) << "beyond the picture";
}

// Edits that keep the size change the box's photo where it lies: a picture shared with the
// caller or taken from the box before is copied once and keeps its pixels; after that the photo,
// the box's own, is changed without another copy.
TEST(ImageBoxEdits, SameSizeEditsChangeOnlyThePhotoTheBoxOwns) {
    const std::vector<std::pair<const char*, std::function<bool(ImageBox&)>>> edits = {
        {"text", [](ImageBox& box) { return box.DrawText(2, 2, QStringLiteral("Hi")); }},
        {"contrast", [](ImageBox& box) { return box.AdjustContrast(80, true, true, true); }},
        {"brightness", [](ImageBox& box) { return box.AdjustBrightness(20, true, true, true); }},
        {"invert", [](ImageBox& box) { return box.Invert(); }},
    };
    // Each edit gets a fresh input and box, so copies from one edit do not affect the next.
    for (const auto& [name, edit] : edits) {
        const QImage input = photo(60, 40);
        const QImage untouched = input.copy();
        Box b(input); // shares the caller's pixels
        // Opaque red behind the text makes DrawText change pixels visibly.
        b.box.TextTransparent = false;
        b.box.TextBackColor = kOleRed;
        ASSERT_TRUE(edit(b.box)) << name;
        EXPECT_TRUE(samePixels(input, untouched)) << name << ": the caller's image";
        EXPECT_FALSE(samePixels(b.box.image(), untouched)) << name;
        // A picture taken from the box shares its pixels, so the second edit must copy before
        // changing them.
        const QImage once = b.box.Picture();
        const QImage onceCopy = once.copy();
        ASSERT_TRUE(edit(b.box)) << name;
        EXPECT_TRUE(samePixels(once, onceCopy)) << name << ": the picture taken after one edit";

        // After the second edit the box holds its photo alone, so the third edit must write into
        // the same buffer.
        const uchar* where = b.box.image().constBits();
        ASSERT_TRUE(edit(b.box)) << name;
        EXPECT_EQ(b.box.image().constBits(), where) << name << ": the photo was copied";
    }
}

// A growing canvas (a border, a frame) grows the photo the box alone holds where it lies; a
// picture the caller holds keeps its pixels.
TEST(ImageBoxEdits, AGrowingCanvasLeavesPicturesTakenBeforeAsTheyWere) {
    constexpr int w = 1600, h = 1400; // large enough for memory that can grow
    // The same canvas made by a box whose picture is shared with the caller: a copy.
    const auto copied = [](const QImage& picture, int left, int top, int right, int bottom) {
        Box shared(picture);
        shared.box.BackColor = kOleRed;
        EXPECT_TRUE(shared.box.SetCanvasRect(left, top, right, bottom));
        return shared.box.Picture();
    };
    Box b(photo(w, h));
    b.box.BackColor = kOleRed;
    // The first canvas change gives the box a photo that only it holds.
    ASSERT_TRUE(b.box.SetCanvasRect(-1, -1, w + 1, h + 1)); // now the box's own photo
    const QImage taken = b.box.Picture();
    const QImage untouched = taken.copy();
    // taken still shares the photo, so this growth must leave taken untouched.
    ASSERT_TRUE(b.box.SetCanvasRect(-20, -20, w + 22, h + 22));
    EXPECT_TRUE(samePixels(taken, untouched));
    EXPECT_TRUE(samePixels(b.box.image(), copied(untouched, -20, -20, w + 22, h + 22)));

    const QImage once = b.box.image().copy();
    // once is a separate copy, so the box holds its photo alone and grows it in place.
    ASSERT_TRUE(b.box.SetCanvasRect(0, -3, w + 300, h + 45)); // held alone: grows in place
    EXPECT_TRUE(samePixels(b.box.image(), copied(once, 0, -3, w + 300, h + 45)));
    // The top margin of 3 puts (0, 0) in the new red area.
    EXPECT_EQ(b.box.image().pixel(0, 0), kRed);
}

TEST(ImageBoxEdits, TextUsesTheTextSettings) {
    Box b(filled(200, 100, 0xFFFFFFFFu));
    b.box.TextFont.Name = "DejaVu Sans";
    // A font size of 0 must still give positive measures.
    b.box.TextFont.Size = 0; // must not fail
    EXPECT_GT(b.box.TextWidth("Hello"), 0);
    EXPECT_GT(b.box.TextHeight("Hello"), 0);
    b.box.TextFont.Size = 12;
    const int tw = b.box.TextWidth("Hello"), th = b.box.TextHeight("Hello");
    b.box.TextTransparent = false;
    b.box.TextBackColor = kOleRed;
    b.box.TextAntiAlias = false;
    // With Right layout, x is the right edge of the text.
    b.box.TextLayout = int(TextLayoutCode::Right);
    ASSERT_TRUE(b.box.DrawText(200, 100 - th, "Hello")); // bottom-right, right-aligned
    // With an opaque back colour every pixel of the text box changes. The non-white bounds must
    // therefore be exactly tw x th, ending at (200, 100).
    EXPECT_EQ(boundsOfOther(b.box.image(), 0xFFFFFFFFu), QRect(200 - tw, 100 - th, tw, th));
}

TEST(ImageBoxEdits, RedEyeWorksOnTheChosenRegionAndColourEditsOnTheFlaggedChannels) {
    QImage eyes = filled(40, 20, qRgb(200, 160, 130));
    eyes.setPixel(5, 5, qRgb(220, 30, 40));
    eyes.setPixel(30, 5, qRgb(220, 30, 40));
    Box b(eyes);
    // RedEyeRegion is empty until set, so FixRedEye succeeds and changes nothing.
    ASSERT_TRUE(b.box.FixRedEye()); // no region yet: nothing to fix
    EXPECT_TRUE(samePixels(b.box.image(), eyes));
    // The region covers only the eye at (5, 5). The eye at (30, 5) must keep its red.
    b.box.RedEyeRegion = QRect(0, 0, 10, 10);
    ASSERT_TRUE(b.box.FixRedEye());
    EXPECT_LT(qRed(b.box.image().pixel(5, 5)), 60);
    EXPECT_EQ(b.box.image().pixel(30, 5), eyes.pixel(30, 5));

    ASSERT_TRUE(b.box.AdjustContrast(50, true, true, true));
    ASSERT_TRUE(b.box.AdjustBrightness(50, true, true, true));
    // before shares the box's pixels, but the box copies before editing, so before keeps the old
    // values.
    const QImage before = b.box.image();
    // The flags select red, green and blue in that order, so only green may change.
    ASSERT_TRUE(b.box.AdjustBrightness(80, false, true, false));
    EXPECT_EQ(qRed(b.box.image().pixel(0, 0)), qRed(before.pixel(0, 0)));
    EXPECT_GT(qGreen(b.box.image().pixel(0, 0)), qGreen(before.pixel(0, 0)));
}
