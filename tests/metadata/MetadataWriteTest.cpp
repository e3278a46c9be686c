// Changing and deleting metadata writes into the file in place: checked with the exiv2 command,
// the JPEG's bytes after its metadata segments, the maker note and the pages of a TIFF.
#include "ImageBox.h"
#include "JpegFixtures.h"
#include "MetadataList.h"
#include "MetadataTestSupport.h"
#include "TestSupport.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modMetadata;
using metadatatest::exiv2Value;
using metadatatest::readAll;

namespace {

// One temporary folder for each test and one ImageBox, shared by the helpers and the calls under
// test. The sinks set up by RecordingTest collect error reports and user messages.
struct WriteTest : metadatatest::RecordingTest {
    QTemporaryDir dir;
    ImageBox box;

    // Loads the copy into the box as well, because fncUpdateAttribute is handed a box that already
    // holds the file.
    QString camera() {
        const QString path = dir.filePath("camera.jpg");
        EXPECT_TRUE(metadatatest::copyCameraJpeg(path));
        EXPECT_TRUE(box.LoadFile(path));
        return path;
    }
    // Does the same for a generated photo named `name`, with optional EXIF pairs.
    QString photo(const QString& name, const QList<QPair<QString, QString>>& exif = {}) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(metadatatest::makePhotoFile(path, exif));
        EXPECT_TRUE(box.LoadFile(path));
        return path;
    }
    // The list as the panel holds it, read afresh, with the row of `tag` selected.
    void listWithSelection(MetadataList& list, const QString& path, const QString& tag) {
        // Empties the list first, so rereading does not append to the old rows.
        list.removeRows(0, list.rowCount());
        ReadFileEXIFInfo(box, list, path);
        // Selects every row whose tag matches; fncDeleteAttribute refuses to act without a
        // selection, as the delete test shows.
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.RowTag(row) == tag)
                list.SelectRow(row);
    }
};

} // namespace

TEST_F(WriteTest, ArtistOfACameraJpegIsWrittenInPlace) {
    const QString path = camera();
    // The bytes before the edit, kept to compare the image data afterwards.
    const QByteArray before = readAll(path);
    const QString makerNote = metadatatest::makerNoteEntries(path);
    // The copy must carry a maker note, or the check after the write would prove nothing.
    ASSERT_FALSE(makerNote.isEmpty());

    // Index 0 addresses EXIF attributes by name; the IPTC calls further down pass 1 with field
    // captions.
    ASSERT_TRUE(fncUpdateAttribute(path, 0, "Artist", "Jane Doe", box));
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "Jane Doe");
    // A write also stamps the program's name as Software.
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Software"), "Quillomar");
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Model"), "Canon PowerShot A80");
    // The maker note entries and the bytes after the metadata segments must come out unchanged, so
    // only metadata was rewritten.
    EXPECT_EQ(metadatatest::makerNoteEntries(path), makerNote);
    EXPECT_EQ(metadatatest::afterMetadataSegments(readAll(path)),
              metadatatest::afterMetadataSegments(before));
    EXPECT_TRUE(reports.isEmpty());
}

// Names of every kind are written in place: one of 254 bytes in two-byte characters leaves no
// room for a temporary sibling named after it, one with blanks and quotes starts with a dash.
TEST_F(WriteTest, FilesOfLongAndOddNamesAreWrittenInPlace) {
    // 125 copies of U+00E9 take 250 UTF-8 bytes, and ".jpg" brings the name to 254.
    for (const QString& name : {QString(125, QChar(0xE9)) + QStringLiteral(".jpg"),
                                QStringLiteral("-a \"b\" 'c' d.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = photo(name);
        const QByteArray before = readAll(path);
        // Shows the error reports when the write fails.
        ASSERT_TRUE(fncUpdateAttribute(path, 0, "Artist", "Jane Doe", box))
            << reports.join("; ").toStdString();
        ASSERT_TRUE(fncUpdateAttribute(path, 1, "Caption", "Harbour", box));
        EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "Jane Doe");
        EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Caption"), "Harbour");
        EXPECT_EQ(metadatatest::afterMetadataSegments(readAll(path)),
                  metadatatest::afterMetadataSegments(before));
    }
    // Hidden files count too, so a dot-named leftover would also fail the check; exactly two means
    // just the two photos.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left behind";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

// A date changed in the panel adds the program's name and moves nothing else: every other value a
// second reader sees stays: an IPTC time stored without its offset from UTC, the JFIF density and
// the colour profile included.
TEST_F(WriteTest, ChangingADateMovesNothingElse) {
    const QString path = dir.filePath("camera.jpg");
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path));
    {
        QFile file(path);
        // Read before the open, because WriteOnly truncates the file.
        const QByteArray camera = readAll(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Rewrites the camera JPEG in the layout other programs leave, with an sRGB ICC profile,
        // so the comparison covers these parts too.
        file.write(testsupport::storedAsOtherProgramsLeaveIt(
            camera, QColorSpace(QColorSpace::SRgb).iccProfile()));
    }
    ASSERT_TRUE(box.LoadFile(path));
    // Every value but the file's own facts and where blocks lie, which a rewrite may move.
    const auto values = [&] {
        // -a keeps duplicate tags, -G1 prefixes each group and -s prints short names; file, system
        // and exiftool lines are left out.
        QStringList lines = metadatatest::run("exiftool", {"-a", "-G1", "-s", "-e", "--File:all",
                                                           "--System:all", "--ExifTool:all", path})
                                .split('\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.contains("Offset "); });
        return lines;
    };
    const QStringList before = values();
    // Precondition: the IPTC time is stored without an offset, so the reader shows a bare
    // 15:44:44.
    ASSERT_TRUE(before.filter("TimeCreated").join("").endsWith(": 15:44:44"))
        << before.join('\n').toStdString();

    ASSERT_TRUE(fncUpdateAttribute(path, 0, "DateTimeOriginal", "3/4/2026 3:05:09 PM", box));
    const QStringList after = values();
    // Collects the lines found in only one of the two readings; a changed value shows up as one
    // line gone and one line added.
    QStringList gone, added;
    for (const QString& line : before)
        if (!after.contains(line))
            gone << line;
    for (const QString& line : after)
        if (!before.contains(line))
            added << line;
    ASSERT_EQ(gone.size(), 1) << gone.join('\n').toStdString();
    EXPECT_TRUE(gone[0].contains("DateTimeOriginal")) << gone[0].toStdString();
    // The two added lines are the new DateTimeOriginal and a Software line; since only one line is
    // gone, the Software value was not there before.
    ASSERT_EQ(added.size(), 2) << added.join('\n').toStdString();
    EXPECT_TRUE(added.filter("DateTimeOriginal").join("").endsWith(": 2026:03:04 15:05:09"))
        << added.join('\n').toStdString();
    EXPECT_TRUE(added.filter("Software").join("").endsWith(": Quillomar"))
        << added.join('\n').toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

TEST_F(WriteTest, DatesAreStoredAsExifDateTextWhateverTheRegion) {
    const QString path = photo("dated.jpg");
    QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); // day first
    // The panel text is read month first even under a day-first default, so 4 March is stored, not
    // 3 April.
    EXPECT_TRUE(fncUpdateAttribute(path, 0, "DateTimeOriginal", "3/4/2026 3:05:09 PM", box));
    // Restored before the checks so that a failure does not leave en_GB set for later tests.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(exiv2Value(path, "Exif.Photo.DateTimeOriginal"), "2026:03:04 15:05:09");

    const QByteArray stored = readAll(path);
    // Empty text and month 31 are both refused.
    EXPECT_FALSE(fncUpdateAttribute(path, 0, "DateTime", "", box));
    EXPECT_FALSE(fncUpdateAttribute(path, 0, "DateTime", "31/31/2026", box));
    EXPECT_EQ(messages.size(), 2) << "told as ordinary messages";
    // Both refusals reach the user as messages rather than error reports, and the file keeps its
    // earlier bytes.
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
    EXPECT_EQ(readAll(path), stored);
}

TEST_F(WriteTest, RefusedAttributesAndFormatsStoreNothingAndSaySo) {
    const QString path = photo("plain.jpg");
    const QByteArray before = readAll(path);
    // An unknown name is refused; the file is unchanged and the box gets no Software stamp.
    EXPECT_FALSE(fncUpdateAttribute(path, 0, "NoSuchAttribute", "x", box));
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(box.ExifValueByName("Software"), "");

    // A format that cannot take the change: refused before the box is touched.
    const QString png = dir.filePath("plain.png");
    // The box still holds the plain photo; saving it as PNG gives the second format.
    ASSERT_TRUE(box.SaveFile(png));
    EXPECT_FALSE(fncUpdateAttribute(png, 0, "Artist", "Jane", box));
    EXPECT_EQ(box.ExifValueByName("Artist"), "");

    // A file that cannot be written (here: one that vanished): the failure is reported, not
    // taken for success.
    EXPECT_FALSE(fncUpdateAttribute(dir.filePath("vanished.jpg"), 0, "Artist", "Jane", box));
    // The failed write does not create the file.
    EXPECT_FALSE(QFile::exists(dir.filePath("vanished.jpg")));
    EXPECT_EQ(readAll(path), before);
    // The three refusals produce two error reports between them.
    EXPECT_EQ(reports.size(), 2);
}

// IIM gives the category three characters: a longer code is refused with an ordinary message and
// the file stays.
TEST_F(WriteTest, IptcCategoryTakesAtMostThreeCharacters) {
    const QString path = photo("category.jpg");
    // Three characters are accepted.
    EXPECT_TRUE(fncUpdateAttribute(path, 1, "Category", "SPO", box));
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Category"), "SPO");
    const QByteArray stored = readAll(path);
    // Six characters are refused: the file keeps its bytes, and the user gets one message naming
    // the limit, with no error report.
    EXPECT_FALSE(fncUpdateAttribute(path, 1, "Category", "SPORTS", box));
    EXPECT_EQ(readAll(path), stored);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("three characters")))
        << messages[0].toStdString();
}

TEST_F(WriteTest, IptcFieldsByCaptionIncludingTimesAndOurOwnFields) {
    const QString path = photo("iptc.jpg");
    struct Case {
        const char* caption;
        QVariant value;
    };
    // Each caption names an IPTC field. The date and time are given as shown text, Custom Field 7
    // and Image Notes are the program's own fields, and Keywords and an unknown caption are
    // accepted but store nothing.
    const Case cases[] = {{"City", "Lyon"},
                          {"Date Created", "3/4/2026"},
                          {"Time Created", "3/4/2026 2:30:00 PM"},
                          {"Image URL", "https://example.org/p"},
                          {"Custom Field 7", "seven"},
                          {"Image Notes", "notes"},
                          {"Keywords", "ignored"},
                          {"Unknown caption", "ignored"}};
    for (const Case& c : cases)
        EXPECT_TRUE(fncUpdateAttribute(path, 1, c.caption, c.value, box)) << c.caption;
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.City"), "Lyon");
    // The shown 3/4/2026 is stored as 2026-03-04.
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.DateCreated"), "2026-03-04");
    // startsWith allows for whatever offset the reader appends after the time.
    EXPECT_TRUE(exiv2Value(path, "Iptc.Application2.TimeCreated").startsWith("14:30:00"));
    // Keywords given by caption are not written through this call.
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Keywords"), "");

    ImageBox reread;
    ASSERT_TRUE(reread.LoadFile(path));
    MetadataList list;
    // Reads back through a fresh box and list; rows 17, 18, 37 and 51 are the places where
    // ReadFileIPTCInfo puts the URL, the date, custom field 7 and the notes.
    ReadFileIPTCInfo(reread, list, path);
    EXPECT_EQ(list.RowValue(17), "https://example.org/p");
    EXPECT_EQ(list.RowValue(18), "3/4/2026");
    EXPECT_EQ(list.RowValue(37), "seven");
    EXPECT_EQ(list.RowValue(51), "notes");

    // An empty value clears a date; a value that is no date is refused.
    EXPECT_TRUE(fncUpdateAttribute(path, 1, "Date Created", "", box));
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.DateCreated"), "");
    EXPECT_FALSE(fncUpdateAttribute(path, 1, "Date Released", "whenever", box));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
    // Only the refused date gives a message.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(WriteTest, DeleteChecksTheSelectedRowBeforeWritingAndKeepsTheListInStep) {
    // A photo with Artist and Make under the .jpe extension.
    const QString path = photo("del.jpe", {{"Artist", "Jane"}, {"Make", "Acme"}});
    const QByteArray before = readAll(path);
    MetadataList list;
    ReadFileEXIFInfo(box, list, path);
    const int rows = list.rowCount();

    // No row selected: nothing is removed or written.
    EXPECT_FALSE(fncDeleteAttribute("Artist", box, list));
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(box.ExifValueByName("Artist"), "Jane");
    // The missing selection is an error report, not a message.
    EXPECT_EQ(reports.size(), 1);

    // Rereads and selects Artist's row; the row count must not change on a reread.
    listWithSelection(list, path, "Artist");
    ASSERT_EQ(list.rowCount(), rows);
    // An attribute the image does not hold: false, the list unchanged.
    EXPECT_FALSE(fncDeleteAttribute("Copyright", box, list));
    EXPECT_EQ(list.rowCount(), rows);

    // A .jpe file is written too, in place.
    ASSERT_TRUE(fncDeleteAttribute("Artist", box, list));
    // The selected row is removed from the list too, so the list and the file agree.
    EXPECT_EQ(list.rowCount(), rows - 1);
    EXPECT_TRUE(fncKeyNotInList(list, "Artist"));
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "");
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Make"), "Acme");
    // A delete also stamps Software.
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Software"), "Quillomar");
    EXPECT_EQ(metadatatest::afterMetadataSegments(readAll(path)),
              metadatatest::afterMetadataSegments(before));
}

TEST_F(WriteTest, BothPagesOfATiffSurviveAnEditAndADelete) {
    const QString path = dir.filePath("pages.tif");
    // Page one is 40 by 30, page two 20 by 10.
    ASSERT_TRUE(metadatatest::makeTwoPageTiff(box, path, QSize(20, 10)));
    ImageBox page2Before;
    // With two pages in the file, PageIndex 2 loads the second one; it is read before any edit for
    // the comparison at the end.
    page2Before.PageIndex = 2;
    ASSERT_TRUE(page2Before.LoadFile(path));

    ASSERT_TRUE(box.LoadFile(path));
    ASSERT_TRUE(fncUpdateAttribute(path, 0, "Artist", "Jane", box));
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "Jane");
    MetadataList list;
    listWithSelection(list, path, "Artist");
    ASSERT_TRUE(fncDeleteAttribute("Artist", box, list));
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "");

    // Both pages remain, and the second keeps its pixels through both writes.
    EXPECT_EQ(box.PageCount(path), 2);
    ImageBox page2;
    page2.PageIndex = 2;
    ASSERT_TRUE(page2.LoadFile(path));
    EXPECT_EQ(page2.image(), page2Before.image());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(WriteTest, PsdTakesIptcInPlaceAndKeepsItsPixels) {
    const QString path = dir.filePath("layered.psd");
    // Saves a generated photo as PSD and reloads it, so the box holds the file being edited.
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(32, 24)));
    ASSERT_TRUE(box.SaveFile(path));
    ASSERT_TRUE(box.LoadFile(path));
    const QImage pixels = box.image();
    ASSERT_TRUE(fncUpdateAttribute(path, 1, "Caption", "A caption", box));
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Caption"), "A caption");
    ImageBox reread;
    ASSERT_TRUE(reread.LoadFile(path));
    // Equal pixels on reading back show that the IPTC write left the image data alone.
    EXPECT_EQ(reread.image(), pixels);
    EXPECT_EQ(reread.IptcCaption(), "A caption");
}

// IPTC times keep their offset from UTC, or its absence, as stored when another IPTC field is
// written in place into a JPEG, a TIFF or a PSD; a time typed in the panel, which states no
// offset, is stored without one. exiftool finds nothing new to warn about.
TEST_F(WriteTest, IptcTimesKeepTheirOffsetOrItsAbsenceInEveryFormat) {
    // -s3 prints the bare value of the one tag.
    const auto exiftool = [](const QString& path, const char* tag) {
        return metadatatest::run("exiftool", {"-s3", QStringLiteral("-") + tag, path})
            .trimmed()
            .toStdString();
    };
    // -validate makes exiftool list format warnings; the text before and after each write must
    // match.
    const auto warnings = [](const QString& path) {
        return metadatatest::run("exiftool", {"-validate", "-warning", "-a", "-s3", path})
            .toStdString();
    };
    for (const char* name : {"stored.jpg", "stored.tif", "stored.psd"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(32, 24)));
        ASSERT_TRUE(box.SaveFile(path));
        // Stores an IPTC record whose TimeCreated has no offset and whose DigitalCreationTime has
        // +02:00, as the checks below read them.
        ASSERT_TRUE(testsupport::storeIptcRecord(path, testsupport::iptcTimesRecord()));
        ASSERT_EQ(exiftool(path, "IPTC:TimeCreated"), "15:44:44");
        const std::string warnedBefore = warnings(path);
        ASSERT_TRUE(box.LoadFile(path));

        // A caption edit must keep both stored times exactly as they were.
        ASSERT_TRUE(fncUpdateAttribute(path, 1, "Caption", "Harbour", box));
        EXPECT_EQ(exiftool(path, "IPTC:Caption-Abstract"), "Harbour");
        EXPECT_EQ(exiftool(path, "IPTC:TimeCreated"), "15:44:44");
        EXPECT_EQ(exiftool(path, "IPTC:DigitalCreationTime"), "15:44:44+02:00");
        EXPECT_EQ(warnings(path), warnedBefore);

        // The panel text states no offset, so TimeCreated becomes a bare 14:30:00 while
        // DigitalCreationTime keeps +02:00.
        ASSERT_TRUE(fncUpdateAttribute(path, 1, "Time Created", "3/4/2026 2:30:00 PM", box));
        EXPECT_EQ(exiftool(path, "IPTC:TimeCreated"), "14:30:00");
        EXPECT_EQ(exiftool(path, "IPTC:DigitalCreationTime"), "15:44:44+02:00");
        EXPECT_EQ(warnings(path), warnedBefore);
        ImageBox reread;
        ASSERT_TRUE(reread.LoadFile(path));
        EXPECT_EQ(reread.IptcTimeCreated(), QTime(14, 30, 0));
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

TEST_F(WriteTest, KeywordAndCategoryListsAreClearedReplacedOrRefused) {
    const QString path = dir.filePath("words.tif");
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(16, 16)));
    ASSERT_TRUE(box.SaveFile(path));
    ASSERT_TRUE(box.LoadFile(path));

    // On success the stored list comes back joined with commas.
    EXPECT_EQ(fncReplaceIptcKeywords(path, {"a", "b", "c"}, box), "a,b,c");
    // Each keyword is its own dataset, so exiv2 prints three lines.
    EXPECT_EQ(metadatatest::run("exiv2", {"-q", "-K", "Iptc.Application2.Keywords", "-Pv", path}),
              "a\nb\nc\n");
    // The urgency text "7 soon" is stored as 7, following the digit rule that fncUrgencyFromText
    // is checked for.
    EXPECT_EQ(fncReplaceIptcCategories(path, {"x", "y"}, "7 soon", box), "x,y");
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Urgency"), "7");

    const QByteArray stored = readAll(path);
    // 5 + 61 = 66 ASCII bytes, past the 64-byte limit.
    const QString tooLong = QStringLiteral("100%3") + QString(61, 'k');
    EXPECT_EQ(fncReplaceIptcKeywords(path, {"ok", tooLong}, box), std::nullopt);
    // A 33-character category and urgency 12 are refused as well; after each of the three refusals
    // the file and the box's three keywords stay.
    EXPECT_EQ(fncReplaceIptcCategories(path, {QString(33, 'c')}, "1", box), std::nullopt);
    EXPECT_EQ(fncReplaceIptcCategories(path, {"x"}, "12", box), std::nullopt);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains("\"" + tooLong + "\" is longer than the 64 bytes"))
        << messages[0].toStdString();
    EXPECT_EQ(readAll(path), stored);
    EXPECT_EQ(box.IptcKeywordCount(), 3);
    // 64 bytes is allowed, counted in UTF-8 bytes.
    EXPECT_EQ(fncReplaceIptcKeywords(path, {QString(32, QChar(0xE9))}, box),
              QString(32, QChar(0xE9)));
    // 33 copies of U+00E9 are 66 bytes, so they are refused although they are only 33 characters.
    EXPECT_EQ(fncReplaceIptcKeywords(path, {QString(33, QChar(0xE9))}, box), std::nullopt);

    // Both lists are cleared, each named by its caption.
    EXPECT_TRUE(fncDeleteIPTC_Keywords_suppCat(path, "Keywords", box));
    EXPECT_TRUE(fncDeleteIPTC_Keywords_suppCat(path, "Supplemental Categories", box));
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.Keywords"), "");
    EXPECT_EQ(exiv2Value(path, "Iptc.Application2.SuppCategory"), "");
    const QByteArray cleared = readAll(path);
    // Any other caption is refused, and the file is not written.
    EXPECT_FALSE(fncDeleteIPTC_Keywords_suppCat(path, "Caption", box));
    EXPECT_EQ(readAll(path), cleared);
}
