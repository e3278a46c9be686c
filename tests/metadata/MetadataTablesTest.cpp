/*
 * Checks the metadata module's lookup tables and the date helpers. After subInitMetadata fills the
 * program name and the editable EXIF list, name predicates ignore case and outer blanks but not
 * inner ones. List keys compare exactly. Shown dates read back as the same day whatever the
 * default locale. Urgency text maps to one digit or to nothing.
 */
#include "MetadataDates.h"
#include "MetadataList.h"
#include "modMetadata.h"

#include <gtest/gtest.h>

using namespace modMetadata;

TEST(MetadataTables, PredicatesTrimAndIgnoreCase) {
    // The program name and the editable-attribute list checked next are expected to be filled by
    // this call, so it comes first.
    subInitMetadata();
    EXPECT_EQ(gSoftwareName, "Quillomar");
    EXPECT_EQ(gEditableExifAttributes.front(), "Make");
    EXPECT_EQ(gEditableExifAttributes.back(), "PixelYDimension");

    EXPECT_TRUE(fncIsEXIFDate("DATETIME"));
    EXPECT_TRUE(fncIsEXIFDate("  dateTimeOriginal "));
    // Outer blanks are trimmed but an inner blank is kept, so "Date Time" matches no name.
    EXPECT_FALSE(fncIsEXIFDate("Date Time"));
    EXPECT_TRUE(fncIsEditableEXIF(" datetime"));
    EXPECT_TRUE(fncIsEditableEXIF("userCOMMENT"));
    EXPECT_FALSE(fncIsEditableEXIF("ExposureTime"));
    // An empty name is not editable.
    EXPECT_FALSE(fncIsEditableEXIF(""));
    EXPECT_TRUE(fncIsIPTCDate("time created"));
    EXPECT_FALSE(fncIsIPTCDate("Caption"));
}

TEST(MetadataTables, KeyNotInListComparesExactly) {
    MetadataList list;
    // An empty list holds no key, so any key counts as absent.
    EXPECT_TRUE(fncKeyNotInList(list, "Make"));
    list.AddRow("Make", "Canon", "Make", "Make");
    // This row has an empty key and the tag ExposureTime; the check below shows that the key
    // column is searched, not the tag.
    list.AddRow("Exposure Time", "1/125 s", {}, "ExposureTime");
    list.AddRow("Model", "A80", "Model", "Model");
    EXPECT_FALSE(fncKeyNotInList(list, "Model"));
    // fncKeyNotInList compares case-sensitively: "model" counts as absent though "Model" is there,
    // while FindKey with Qt::CaseInsensitive finds it at row 2, the third row added.
    EXPECT_TRUE(fncKeyNotInList(list, "model"));
    EXPECT_TRUE(fncKeyNotInList(list, "ExposureTime")); // a row without a key
    EXPECT_EQ(list.FindKey("model", Qt::CaseInsensitive), 2);
}

// Dates leave a list and come back as the same calendar day, also where the day comes first.
TEST(MetadataDates, ShownDatesReadBackToTheSameDay) {
    const QDateTime when(QDate(2026, 3, 4), QTime(15, 5, 9), Qt::UTC); // plain: no zone
    // The shown form is month first with a 12-hour clock: 15:05:09 on 4 March becomes "3/4/2026
    // 3:05:09 PM".
    EXPECT_EQ(metadatadates::fncShownDateTime(when), "3/4/2026 3:05:09 PM");
    EXPECT_EQ(metadatadates::fncShownDate(QDate(2026, 3, 4)), "3/4/2026");
    // An invalid date shows as empty text.
    EXPECT_EQ(metadatadates::fncShownDate(QDate()), "");

    // Even with a day-first default such as de_DE or en_GB, the shown text reads back month first,
    // so 3/4 stays 4 March.
    for (const char* localeName : {"de_DE", "en_GB", "en_US", "ja_JP"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(localeName)));
        EXPECT_EQ(metadatadates::fncDateTimeOf("3/4/2026 3:05:09 PM"), when) << localeName;
        EXPECT_EQ(metadatadates::fncDateTimeOf(metadatadates::fncShownDateTime(when)), when);
    }
    // Restores the C locale so later tests do not inherit ja_JP.
    QLocale::setDefault(QLocale::c());

    struct Form {
        QVariant value;
        QDateTime expected; // invalid: not a date
    };
    // Accepted forms all come back in UTC: EXIF colons, ISO with T, shown text without seconds, a
    // bare date as start of day, and a QDate value; empty text, month 13 and a word give nothing.
    const Form forms[] = {
        {"2026:03:04 15:05:09", when},
        {"2026-03-04T15:05:09", when},
        {"3/4/2026 15:05", QDateTime(QDate(2026, 3, 4), QTime(15, 5), Qt::UTC)},
        {"3/4/2026", QDate(2026, 3, 4).startOfDay(Qt::UTC)},
        {QDate(2026, 3, 4), QDate(2026, 3, 4).startOfDay(Qt::UTC)},
        {"", {}},
        {"13/25/2026", {}},
        {"yesterday", {}},
    };
    for (const Form& f : forms) {
        const auto got = metadatadates::fncDateTimeOf(f.value);
        // has_value must match the expected validity, so an invalid expected value marks a form
        // that must be refused.
        EXPECT_EQ(got.has_value(), f.expected.isValid()) << f.value.toString().toStdString();
        if (got && f.expected.isValid()) {
            EXPECT_EQ(*got, f.expected) << f.value.toString().toStdString();
        }
    }
    EXPECT_EQ(metadatadates::fncTimeOf("14:30:00"), QTime(14, 30));
    // A full shown date-time yields only its time: 2:30:00 PM gives 14:30.
    EXPECT_EQ(metadatadates::fncTimeOf("3/4/2026 2:30:00 PM"), QTime(14, 30));
    EXPECT_FALSE(metadatadates::fncTimeOf("soon").has_value());
}

TEST(MetadataTables, UrgencyIsOneDigit) {
    struct Case {
        const char* text;
        std::optional<int> urgency;
    };
    // "7 urgent" gives 7 and "2.5" gives 2; "None", "word" and empty text give 0; "10", "-1" and
    // "9" give no urgency at all, while "8" is accepted.
    const Case cases[] = {
        {"None", 0}, {"5", 5},           {"7 urgent", 7},      {"word", 0},
        {"", 0},     {"2.5", 2},         {"10", std::nullopt}, {"-1", std::nullopt},
        {"8", 8},    {"9", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(fncUrgencyFromText(c.text), c.urgency) << c.text;
}
