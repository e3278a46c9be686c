/*
 * Checks clsFileInfo through its public calls: the size formatter across its bands, the
 * description of a real file written into a temporary folder, and how setFilePath keeps the
 * earlier file when given an unusable path. It also covers the read-only flag reaching the file's
 * permissions, the static path helpers, the not-found message routed through modUserMessage's
 * sink, and the picking of dates and times out of long date texts. The anonymous-namespace helpers
 * create files of a given size and pin the default locale to US English for one test's lifetime,
 * so grouping and decimal marks match the expected strings.
 */
#include "clsFileInfo.h"

#include "modUserMessage.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// ASSERT_TRUE in a void helper returns only from this helper on failure, so the calling test
// carries on; the file holds size bytes of 'x' and is closed when QFile leaves scope.
void writeFile(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Size texts use the locale's marks; these tests read them in US English.
struct UsLocale {
    // Initialised before the constructor body runs, so it holds the default in place beforehand
    // and the destructor restores it.
    QLocale previous;
    UsLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsLocale() { QLocale::setDefault(previous); }
};

} // namespace

// Style 0 is the short text; style 1 adds the exact grouped byte count in parentheses once the KB
// form is used, e.g. 1536 / 1024 = 1.5 gives 1.50KB (1,536 bytes), while below 1024 both styles
// show plain bytes.
TEST(FileInfoSizeText, ShortAndLongStylesFollowTheSizeBands) {
    UsLocale us;
    struct Case {
        qint64 bytes;
        const char* shortText;
        const char* longText;
    };
    // 1023 is the last plain byte count; 1023999 / 1024 = 999.999 still shows in KB, rounded to
    // 1000.0KB; 1024000 already reads 0.98MB (1024000 / 1048576 ≈ 0.977); 5368709120 needs a
    // 64-bit qint64; -1 alone gives the KB form with zero bytes in both styles, while -5 stays a
    // byte count.
    const Case cases[] = {
        {0, "0 bytes", "0 bytes"},
        {1023, "1,023 bytes", "1,023 bytes"},
        {1024, "1.00KB", "1.00KB (1,024 bytes)"},
        {1536, "1.50KB", "1.50KB (1,536 bytes)"},
        {10239, "10.00KB", "10.00KB (10,239 bytes)"}, // k is 9: two decimals of 9.999
        {10240, "10.0KB", "10.0KB (10,240 bytes)"},
        {1023999, "1000.0KB", "1000.0KB (1,023,999 bytes)"},
        {1024000, "0.98MB", "0.98MB (1,024,000 bytes)"},
        {10240000, "9.8MB", "9.8MB (10,240,000 bytes)"},
        {1024000000, "0.95GB", "0.95GB (1,024,000,000 bytes)"},
        {5368709120, "5.00GB", "5.00GB (5,368,709,120 bytes)"}, // beyond 32 bits
        {-1, "0.0KB (0 bytes)", "0.0KB (0 bytes)"},
        {-5, "-5 bytes", "-5 bytes"},
    };
    for (const Case& c : cases) {
        // Streaming c.bytes into the expectation names the failing row in the failure message.
        EXPECT_EQ(clsFileInfo::fncFormatSize(c.bytes, 0), c.shortText) << c.bytes;
        EXPECT_EQ(clsFileInfo::fncFormatSize(c.bytes, 1), c.longText) << c.bytes;
    }
}

// A 1536-byte file is described, then the object is pointed at a path that does not exist, at the
// folder itself and at an empty string; each is rejected and the earlier description stays.
TEST(FileInfo, DescribesAFileAndKeepsItWhenRetargetedAtAMissingOne) {
    UsLocale us;
    QTemporaryDir dir;
    const QString photo = dir.filePath("Photo.jpeg");
    writeFile(photo, 1536);
    clsFileInfo info;
    info.setFilePath(photo);
    EXPECT_EQ(info.FilePath(), photo);
    EXPECT_EQ(info.fName32bit(), "Photo.jpeg");
    // The 16bit accessors give the path and name upper-cased, and fLocation gives the containing
    // folder with a trailing slash, also upper-cased.
    EXPECT_EQ(info.fPath16bit(), photo.toUpper());
    EXPECT_EQ(info.fName16bit(), "PHOTO.JPEG");
    EXPECT_EQ(info.fLocation(), (dir.path() + "/").toUpper());
    EXPECT_EQ(info.fFileExtention(), "JPEG");
    EXPECT_EQ(info.fSize(), 1536);
    EXPECT_EQ(info.fSizeFormated(1), "1.50KB (1,536 bytes)");
    EXPECT_EQ(info.fSizeFormated(), "1.50KB");
    EXPECT_FALSE(info.fDateModified().isEmpty());
    EXPECT_FALSE(info.fType().isEmpty());
    EXPECT_TRUE(info.fATTR_Normal());
    // A plain file written here reports no compression, an unknown target OS and an empty version
    // whose major part still reads "0".
    EXPECT_EQ(info.fSizeCompressedFormated(), "Not Compressed");
    EXPECT_EQ(info.fTargetOS(), "Undefined or Unknown");
    EXPECT_EQ(info.fVersion(), "");
    EXPECT_EQ(info.fVersion_Major(), "0");

    for (const QString& unusable : {dir.filePath("gone.jpg"), dir.path(), QString()}) {
        info.setFilePath(unusable);
        EXPECT_EQ(info.FilePath(), photo);
        EXPECT_EQ(info.fSize(), 1536);
        EXPECT_FALSE(clsFileInfo::CheckIfFileExists(unusable));
    }
    EXPECT_TRUE(clsFileInfo::CheckIfFileExists(photo));
}

TEST(FileInfo, TypeFallsBackToTheExtensionAndReadOnlyReachesTheFile) {
    QTemporaryDir dir;
    const QString odd = dir.filePath("blob.qzx");
    QFile file(odd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length 8 is needed because the data holds a zero byte, which would end a
    // C-string read early.
    file.write(QByteArray("\x01\x02\x03\x04\xfe\xff\x00\x7f", 8));
    file.close();
    clsFileInfo info;
    info.setFilePath(odd);
    // With an unfamiliar extension the type falls back to the upper-cased extension followed by "
    // File".
    EXPECT_EQ(info.fType(), "QZX File");

    // The read-only setter changes permissions on disk, checked through QFile directly;
    // setFilePath is called again before reading the flag back.
    EXPECT_TRUE(info.setfATTR_ReadOnly(true));
    EXPECT_FALSE(QFile::permissions(odd) & QFileDevice::WriteOwner);
    info.setFilePath(odd);
    EXPECT_TRUE(info.fATTR_ReadOnly());
    EXPECT_FALSE(info.fATTR_Normal());
    // Clearing back to normal restores owner write permission, and fATTR_ReadOnly reads false
    // right away without another setFilePath.
    EXPECT_TRUE(info.setfATTR_Normal(true));
    EXPECT_TRUE(QFile::permissions(odd) & QFileDevice::WriteOwner);
    EXPECT_FALSE(info.fATTR_ReadOnly());
}

TEST(FileInfo, PathPartsAndTheMissingFileMessage) {
    // StripFileFromPath keeps what follows the last separator, or the whole string when there is
    // none; StripFileExtention keeps what follows the last dot, so b.tar.gz gives gz and a name
    // without a dot gives empty.
    EXPECT_EQ(clsFileInfo::StripFileFromPath("/a/b.jpg"), "b.jpg");
    EXPECT_EQ(clsFileInfo::StripFileFromPath("b.jpg"), "b.jpg");
    EXPECT_EQ(clsFileInfo::StripFileFromPath(""), "");
    EXPECT_EQ(clsFileInfo::StripFileExtention("b.tar.gz"), "gz");
    EXPECT_EQ(clsFileInfo::StripFileExtention("readme"), "");

    std::vector<modUserMessage::UserMessage> shown;
    // The sink is swapped for a recorder and the previous one put back right after the call,
    // before any assertion, so a failing ASSERT cannot leave the recorder installed.
    auto previous = modUserMessage::subSetMessageSink(
        [&](const modUserMessage::UserMessage& m) { shown.push_back(m); });
    EXPECT_EQ(clsFileInfo::ConvertLong2Short("/no/such/file.jpg"), "");
    modUserMessage::subSetMessageSink(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "  File Not Found");
    EXPECT_EQ(shown[0].text,
              "/no/such/file.jpg\r\rCould not find this file to convert to 16bit file name.");
}

// Strip_DateTime takes the text, whether to return the time, whether to return the date and
// whether to widen two-digit years; when both are asked for, the date is returned.
TEST(LongDateText, DateAndTimeArePickedOutOfLongTexts) {
    struct Case {
        const char* text;
        bool time, date, fourDigits;
        const char* expected;
    };
    const char* full = "Monday, January 05, 2004 10:23:45 PM";
    const char* shortYear = "Friday, March 5, 04 9:05:07 am";
    // Two-digit years widen so that 50 gives 2050 and 51 gives 1951; a time without seconds gains
    // :00, a one-digit hour gains a leading zero and am becomes AM. The day keeps its width (5
    // stays 5) while the month becomes two digits. Without the full day name, the AM or PM mark,
    // the commas or the full month name the result is empty.
    const Case cases[] = {
        {full, false, true, false, "01/05/2004"},
        {full, true, false, false, "10:23:45 PM"},
        {full, true, true, false, "01/05/2004"}, // the date wins
        {shortYear, false, true, false, "03/5/04"},
        {shortYear, false, true, true, "03/5/2004"},
        {shortYear, true, false, false, "09:05:07 AM"},
        {"Sunday, June 1, 50 1:00:00 AM", false, true, true, "06/1/2050"},
        {"Sunday, June 1, 51 1:00:00 AM", false, true, true, "06/1/1951"},
        {"Monday, January 05, 2004 10:23 PM", true, false, false, "10:23:00 PM"},
        {"Mon, January 05, 2004 10:23:45 PM", false, true, false, ""},  // no day name
        {"Monday, January 05, 2004 10:23:45", true, false, false, ""},  // no AM or PM
        {"Monday January 05 2004 10:23:45 PM", false, true, false, ""}, // no comma
        {full, false, false, false, ""},
        {"", true, true, false, ""},
        {"Monday, Jan 05, 2004 10:23:45 PM", false, true, false, ""}, // no month name
    };
    clsFileInfo info;
    for (const Case& c : cases)
        EXPECT_EQ(info.Strip_DateTime(c.text, c.time, c.date, c.fourDigits), c.expected)
            << c.text << " time " << c.time << " date " << c.date;

    // Matching ignores case, as "may" and "DECEMBER" show; false gives the two-digit number and
    // true the capitalised name, yet "May 5" gives an empty string.
    EXPECT_EQ(clsFileInfo::fncMonthToNumber("Monday, may", false), "05");
    EXPECT_EQ(clsFileInfo::fncMonthToNumber("Monday, may", true), "May");
    EXPECT_EQ(clsFileInfo::fncMonthToNumber("DECEMBER", false), "12");
    EXPECT_EQ(clsFileInfo::fncMonthToNumber("May 5", false), "");
}
