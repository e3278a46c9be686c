// Output naming: every token against a photo with EXIF and IPTC, the fallbacks of images without
// them, separators, the date patterns, and names that must stay inside their folder.
#include "modSaveBatch.h"

#include "ImageBox.h"
#include "TaskEngineFixtures.h"
#include "TestSupport.h"
#include "clsFileInfo.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using modSaveBatch::fncRetrieveNamingString;

// Expands one token with extension "jpg"; with the default empty path there is no file to fall
// back on for dates.
QString expand(ImageBox& box, const QString& token, const QString& path = {}) {
    return fncRetrieveNamingString(box, token, path, QStringLiteral("jpg"));
}

// Builds a 64 × 48 photo with EXIF and IPTC, saves it, and loads it again, so the tokens read
// metadata as stored in the file.
class NamingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        photo = dir.filePath(QStringLiteral("beach.jpg"));
        ImageBox maker;
        ASSERT_TRUE(maker.setBitmapHandle(testsupport::makePhoto(64, 48)));
        const std::pair<const char*, const char*> exif[] = {
            {"Make", "Canon"},
            {"Model", "EOS 5"},
            {"ImageDescription", "Beach"},
            {"Artist", "Ann"},
            {"DateTimeOriginal", "2024:07:03 14:05:09"},
            {"PixelXDimension", "64"},
            {"PixelYDimension", "48"}};
        for (const auto& [name, value] : exif)
            ASSERT_TRUE(maker.ExifSetTag(QLatin1String(name), QLatin1String(value))) << name;
        maker.setIptcHeadline(QStringLiteral("Sunset"));
        maker.setIptcCaption(QStringLiteral("Evening at the beach"));
        maker.setIptcByline(QStringLiteral("Ann Other"));
        maker.setIptcDateCreated(QDate(2024, 7, 3));
        maker.setIptcReferenceNumber(QStringLiteral("R-17"));
        ASSERT_TRUE(maker.SaveFile(photo));
        ASSERT_TRUE(box.LoadFile(photo));
        // Tag stands in for the size before processing: "[Source resolution]" reads it instead of
        // the pixels.
        box.Tag = QStringLiteral("3072x2048");
    }

    QTemporaryDir dir;
    QString photo;
    ImageBox box;
};

TEST_F(NamingTest, EveryTokenGivesItsFact) {
    // The resulting size is the JPEG encoding in kilobytes, rounded, followed by "Kb".
    const qint64 encoded = box.EncodedSize(int(ImageFormatCode::Jpg));
    ASSERT_GT(encoded, 0);
    // gFileInfo is global; its path must be set before the size text is read.
    clsFileInfo& info = modMain::gFileInfo();
    info.setFilePath(photo);
    const QString sizeText = info.fSizeFormated(0);
    const QString modified = modSaveBatch::fncLongDateText(QFileInfo(photo).lastModified());

    const std::pair<const char*, QString> table[] = {
        {"[No Prefix]", QString()},
        {"[Resulting resolution]", QStringLiteral("64x48")},
        {"[Resulting size]", QString::number(modConvert::fncRoundClamped(encoded / 1024.0)) + "Kb"},
        {"[Date Today]", modSaveBatch::fncShortDateText(QDate::currentDate())},
        {"[Source resolution]", QStringLiteral("3072x2048")},
        {"[Source size]", sizeText},
        {"[Source Date Modified]", modified},
        {"[EXIF Image Description]", QStringLiteral("Beach")},
        {"[EXIF Artist]", QStringLiteral("Ann")},
        {"[EXIF Date]", QStringLiteral("7.3.2024")},
        {"[EXIF Date-Time]", QStringLiteral("7.3.2024 2.05.09 PM")},
        {"[EXIF Make]", QStringLiteral("Canon")},
        {"[EXIF Model]", QStringLiteral("EOS 5")},
        {"[EXIF Make & Model]", QStringLiteral("Canon-EOS 5")},
        {"[EXIF X-Y Dimension]", QStringLiteral("64x48")},
        {"[IPTC Headline]", QStringLiteral("Sunset")},
        {"[IPTC Caption]", QStringLiteral("Evening at the beach")},
        {"[IPTC Author]", QStringLiteral("Ann Other")},
        {"[IPTC Date Created]", QStringLiteral("7.3.2024 12.00.00 AM")},
        {"[IPTC Ref. Number]", QStringLiteral("R-17")},
        {"Holiday", QStringLiteral("Holiday")},
        {"[date today]", QStringLiteral("[date today]")},
    };
    for (const auto& [token, expected] : table)
        EXPECT_EQ(expand(box, QLatin1String(token), photo), expected) << token;
    // The token list holds 25 entries, so adding or removing one changes this count.
    EXPECT_EQ(modSaveBatch::fncNamingTokens().size(), 25);
}

// Cameras pad their texts with blanks; a name gets the text without them, while a typed prefix
// keeps what the user typed.
TEST_F(NamingTest, PaddedCameraTextsAreTrimmed) {
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("OLYMPUS   ")));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Model"), QStringLiteral("E-M1            ")));
    EXPECT_EQ(expand(box, QStringLiteral("[EXIF Model]")), QStringLiteral("E-M1"));
    EXPECT_EQ(expand(box, QStringLiteral("[EXIF Make & Model]")), QStringLiteral("OLYMPUS-E-M1"));
    // Only camera texts are trimmed; a typed prefix keeps its trailing blank.
    EXPECT_EQ(expand(box, QStringLiteral("Holiday ")), QStringLiteral("Holiday "));
}

TEST_F(NamingTest, ImagesWithoutMetadataFallBackAsTheTokensSay) {
    taskfixtures::ReportRecorder recorder;
    ImageBox bare;
    taskfixtures::fill(bare, 10, 10);
    for (const char* token : {"[EXIF Date]", "[EXIF Date-Time]", "[EXIF Make & Model]",
                              "[EXIF X-Y Dimension]", "[IPTC Caption]", "[IPTC Date Created]"})
        EXPECT_EQ(expand(bare, QLatin1String(token)), QString()) << token;

    // Without an EXIF date, with or without EXIF, the photo's file dates it (never today); with
    // no file, nothing does. Only a make: the make and the joiner.
    const QDateTime modified = QFileInfo(photo).lastModified();
    // The Nikon make set in the second pass stays on `bare`, which the make-and-model check below
    // relies on.
    for (bool withExif : {false, true}) {
        if (withExif) {
            ASSERT_TRUE(bare.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Nikon")));
            ASSERT_GT(bare.ExifCount(), 0);
        }
        EXPECT_EQ(expand(bare, QStringLiteral("[EXIF Date]"), photo),
                  modSaveBatch::fncShortDateText(modified.date()));
        EXPECT_EQ(expand(bare, QStringLiteral("[EXIF Date-Time]"), photo),
                  modSaveBatch::fncLongDateText(modified));
        // A path whose file does not exist gives no date at all.
        EXPECT_EQ(expand(bare, QStringLiteral("[EXIF Date]"), dir.filePath("gone.jpg")), QString());
    }
    // Only a make: the make followed by the hyphen joiner.
    EXPECT_EQ(expand(bare, QStringLiteral("[EXIF Make & Model]")), QStringLiteral("Nikon-"));

    // No image: nothing at all, literal text included.
    ImageBox empty;
    // An image-less box gives empty text even for literal text.
    EXPECT_EQ(expand(empty, QStringLiteral("Holiday")), QString());
    EXPECT_TRUE(recorder.reports.empty());
}

// The date a photo was taken names it, wherever the file keeps its last-edit date; a blank
// original date gives way to the next one.
TEST_F(NamingTest, ExifDateIsWhenThePhotoWasTaken) {
    struct Case {
        const char *original, *digitized, *changed, *expected;
    };
    // DateTimeOriginal comes first, then DateTimeDigitized, then DateTime; an all-zero original
    // counts as blank and gives way to the digitized date.
    const Case cases[] = {
        {"2008:01:22 10:00:00", "2008:01:23 11:00:00", "2008:05:05 12:00:00", "1.22.2008"},
        {nullptr, "2008:01:23 11:00:00", "2008:05:05 12:00:00", "1.23.2008"},
        {nullptr, nullptr, "2008:05:05 12:00:00", "5.5.2008"},
        {"0000:00:00 00:00:00", "2008:01:23 11:00:00", "2008:05:05 12:00:00", "1.23.2008"},
    };
    for (const Case& c : cases) {
        ImageBox edited;
        taskfixtures::fill(edited, 10, 10);
        // The last-edit date first in the file, as editing programs leave it.
        const std::pair<const char*, const char*> dates[] = {{"DateTime", c.changed},
                                                             {"DateTimeOriginal", c.original},
                                                             {"DateTimeDigitized", c.digitized}};
        for (const auto& [name, value] : dates)
            if (value) {
                ASSERT_TRUE(edited.ExifSetTag(QLatin1String(name), QLatin1String(value)));
            }
        EXPECT_EQ(expand(edited, QStringLiteral("[EXIF Date]")), QLatin1String(c.expected))
            << c.original;
    }
}

TEST_F(NamingTest, AFieldThatIsNoDateGivesEmptyTextAndAReport) {
    taskfixtures::ReportRecorder recorder;
    // The fixture's original date is removed first so that the unreadable DateTime is the one
    // consulted.
    ASSERT_TRUE(box.ExifDeleteTag(QStringLiteral("DateTimeOriginal")));
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("DateTime"), QStringLiteral("sometime")));
    EXPECT_EQ(expand(box, QStringLiteral("[EXIF Date]")), QString());
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].routine, QStringLiteral("fncRetrieveNamingString"));
}

TEST(NamingSafetyTest, ExpandedTextCannotNameAnotherFolder) {
    ImageBox box;
    taskfixtures::fill(box, 10, 10);
    ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("../../etc/x")));
    // Slashes and leading dots are dropped, so "../../etc/x" becomes "etcx".
    EXPECT_EQ(expand(box, QStringLiteral("[EXIF Make]")), QStringLiteral("etcx"));
    // Both slash kinds go, as do the leading dots; the dots left at the end stay.
    EXPECT_EQ(expand(box, QStringLiteral("..\\up/..")), QStringLiteral("up.."));
    EXPECT_EQ(modSaveBatch::fncSafeNamePart(QStringLiteral("a\nb\tc")), QStringLiteral("abc"));
    EXPECT_EQ(modSaveBatch::fncSafeNamePart(QStringLiteral(".hidden")), QStringLiteral("hidden"));
}

// What a file name cannot hold is named, so the summary can say why a photo's name changed.
TEST(NamingSafetyTest, TheReasonNamesWhatWasLeftOut) {
    const std::pair<QString, QString> table[] = {
        {QStringLiteral("harbour"), QString()},
        {QStringLiteral("line\nbreak"),
         QStringLiteral("the name \"line\u23CEbreak\" holds line breaks, which a file name cannot "
                        "hold: left out")},
        {QStringLiteral("..a/b\t"),
         QStringLiteral("the name \"..a/b\uFFFD\" holds control characters and slashes and dots "
                        "at its start, which a file name cannot hold: left out")},
    };
    for (const auto& [name, reason] : table)
        EXPECT_EQ(modSaveBatch::fncNameChangeReason(name), reason) << name.toStdString();
}

TEST(NamingSeparatorTest, ChoicesGiveTheirText) {
    const std::pair<const char*, const char*> table[] = {
        {"[WhiteSpace]", " "}, {"[No Separator]", ""}, {"_", "_"}, {"AND", "AND"}, {".", "."},
        {"a/b", "ab"}};
    for (const auto& [choice, text] : table)
        EXPECT_EQ(modSaveBatch::fncSeparator(QLatin1String(choice)), QLatin1String(text)) << choice;
}

TEST(NamingDateTest, PatternsHaveNoLeadingZerosAndATwelveHourClock) {
    const QDateTime afternoon(QDate(2024, 7, 3), QTime(14, 5, 9));
    EXPECT_EQ(modSaveBatch::fncLongDateText(afternoon), QStringLiteral("7.3.2024 2.05.09 PM"));
    EXPECT_EQ(modSaveBatch::fncShortDateText(afternoon.date()), QStringLiteral("7.3.2024"));
    // Minutes and seconds keep two digits, while hour 0 shows as 12 AM.
    EXPECT_EQ(modSaveBatch::fncLongDateText(QDateTime(QDate(2024, 12, 25), QTime(0, 5, 0))),
              QStringLiteral("12.25.2024 12.05.00 AM"));
    EXPECT_EQ(modSaveBatch::fncFormatCodeOfExtension(QStringLiteral("jpe")), 2);
    // The extension lookup is case-sensitive: "jpe" gives 2 but "JPG" is unknown.
    EXPECT_EQ(modSaveBatch::fncFormatCodeOfExtension(QStringLiteral("JPG")), -1);
}

} // namespace
