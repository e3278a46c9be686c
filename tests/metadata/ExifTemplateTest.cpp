// EXIF templates saved from a list, applied to an image and its file, and stamped by the batch.
#include "ImageBox.h"
#include "MetadataList.h"
#include "MetadataTestSupport.h"
#include "ScriptedDialogService.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"
#include "modUserMessage.h"

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

using namespace modMetadata;
using metadatatest::exiv2Value;
using metadatatest::readAll;

namespace {

struct TemplateTest : metadatatest::RecordingTest {
    QTemporaryDir dir;
    shell::ScriptedDialogService dialogs;
    ImageBox box;

    // An image file with these attributes, loaded into the box and read into the list.
    QString shown(const QString& name, const QList<QPair<QString, QString>>& exif,
                  MetadataList& list) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(metadatatest::makePhotoFile(path, exif));
        EXPECT_TRUE(box.LoadFile(path));
        list.removeRows(0, list.rowCount());
        ReadFileEXIFInfo(box, list, path);
        return path;
    }
    void writeTemplate(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(TemplateTest, TwoAttributesSavedByteForByteAndAppliedToAnotherImage) {
    MetadataList list;
    shown("source.jpg",
          {{"DateTime", "2026:03:04 15:05:09"}, {"Artist", "Jane"}, {"ExposureTime", "1/125"}},
          list);
    dialogs.answerSave(dir.filePath("template")); // no extension: ".xiff" is added
    ASSERT_TRUE(fncSaveEXIF(list, box));
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves[0].title, "Save EXIF Information to file");

    // In list order: the box lists the first directory's attributes by tag number.
    const QString templatePath = dir.filePath("template.xiff");
    EXPECT_EQ(readAll(templatePath), QByteArray("\"DateTime\",\"3/4/2026 3:05:09 PM\"\r\n"
                                                "\"Artist\",\"Jane\"\r\n"));

    // Onto another image with rows of its own: asked first, then every pair reaches the file.
    MetadataList target;
    const QString targetPath =
        shown("target.jpg", {{"Artist", "Someone"}, {"Make", "Acme"}}, target);
    const int rowsBefore = target.rowCount();
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerOpen(templatePath);
    ASSERT_TRUE(fncOpenEXIF(target, box));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(exiv2Value(targetPath, "Exif.Image.Artist"), "Jane");
    EXPECT_EQ(exiv2Value(targetPath, "Exif.Image.DateTime"), "2026:03:04 15:05:09");
    EXPECT_EQ(exiv2Value(targetPath, "Exif.Image.Make"), "Acme");
    EXPECT_EQ(exiv2Value(targetPath, "Exif.Image.Software"), "Quillomar");
    // The listed attribute got the value; the new one became an editable row at the end.
    EXPECT_EQ(target.RowValue(target.FindKey("Artist")), "Jane");
    ASSERT_EQ(target.rowCount(), rowsBefore + 1);
    EXPECT_EQ(target.RowKey(rowsBefore), "DateTime");
    EXPECT_EQ(target.RowText(rowsBefore), "Date/Time");
    EXPECT_EQ(target.RowValue(rowsBefore), "3/4/2026 3:05:09 PM");

    // The batch: stamped into a box without touching any file.
    ImageBox batch;
    ASSERT_TRUE(batch.setBitmapHandle(QImage(8, 8, QImage::Format_RGB32)));
    subLoadEXIFFile(templatePath, batch);
    EXPECT_EQ(batch.ExifValueByName("Artist"), "Jane");
    EXPECT_EQ(batch.ExifValueByName("DateTime"), "2026:03:04 15:05:09");
    EXPECT_EQ(batch.ExifValueByName("Software"), "Quillomar");
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

TEST_F(TemplateTest, SavingNeedsRowsAnImageAndEditableAttributes) {
    MetadataList list;
    EXPECT_FALSE(fncSaveEXIF(list, box)); // empty list: nothing asked
    shown("none.jpg", {{"ExposureTime", "1/125"}}, list);
    ASSERT_GT(list.rowCount(), 0);

    // Rows but none editable: a message, and an existing file of that name is left alone.
    const QString existing = dir.filePath("kept.XIFF");
    writeTemplate(existing, "\"Artist\",\"Old\"\r\n");
    dialogs.answerSave(existing);
    dialogs.answerMessage(shell::MsgAnswer::Yes); // replace it
    EXPECT_FALSE(fncSaveEXIF(list, box));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.value(0).startsWith("There is no user editable EXIF attributes"));
    EXPECT_EQ(readAll(existing), "\"Artist\",\"Old\"\r\n");
    EXPECT_FALSE(QFile::exists(existing + ".xiff")); // ".XIFF" needs no second extension

    shown("one.jpg", {{"Artist", "Jane"}}, list);
    // A name that meets an existing template once ".xiff" is added: No keeps it.
    writeTemplate(dir.filePath("older.xiff"), "\"Artist\",\"Old\"\r\n");
    dialogs.answerSave(dir.filePath("older"));
    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.cancelSave();
    EXPECT_FALSE(fncSaveEXIF(list, box));
    EXPECT_TRUE(dialogs.messageTexts().last().contains("already exists"));
    EXPECT_EQ(readAll(dir.filePath("older.xiff")), "\"Artist\",\"Old\"\r\n");
    // A template that cannot be created is a failure, not a success.
    dialogs.answerSave(dir.filePath("no/such/folder/t.xiff"));
    EXPECT_FALSE(fncSaveEXIF(list, box));
    EXPECT_EQ(reports.size(), 1);
    box.ClearImage();
    EXPECT_FALSE(fncSaveEXIF(list, box)); // no image: nothing asked
    EXPECT_EQ(dialogs.saves.size(), 4);
}

TEST_F(TemplateTest, OpeningSkipsBadPairsAndNoStopsEverything) {
    const QString templatePath = dir.filePath("mixed.xiff");
    writeTemplate(templatePath, "\"Artist\",\"Jane\"\r\n"
                                "\"DateTimeOriginal\",\"\"\r\n"
                                "\"NoSuchAttribute\",\"x\"\r\n"
                                "\"Orientation\",\"6\"\r\n"
                                "\"Copyright\",\"(c) Jane\"\r\n");
    MetadataList list;
    const QString path = shown("target.jpg", {{"Make", "Acme"}}, list);
    const QByteArray before = readAll(path);

    dialogs.answerMessage(shell::MsgAnswer::No);
    EXPECT_FALSE(fncOpenEXIF(list, box));
    EXPECT_EQ(readAll(path), before);
    EXPECT_TRUE(dialogs.opens.isEmpty());

    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerOpen(templatePath);
    ASSERT_TRUE(fncOpenEXIF(list, box));
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Artist"), "Jane");
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Copyright"), "(c) Jane");
    EXPECT_EQ(exiv2Value(path, "Exif.Photo.DateTimeOriginal"), "");
    // Attributes that are not the user's to set are passed over.
    EXPECT_EQ(exiv2Value(path, "Exif.Image.Orientation"), "");
    // The empty date is told as a plain message; the unknown name is refused quietly.
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no valid date")) << messages[0].toStdString();
    EXPECT_TRUE(fncKeyNotInList(list, "NoSuchAttribute"));
    EXPECT_FALSE(fncKeyNotInList(list, "Copyright"));

    // An empty list asks nothing; a template that cannot be read is a failure.
    MetadataList empty;
    empty.Tag = path;
    dialogs.answerOpen(dir.filePath("missing.xiff"));
    EXPECT_FALSE(fncOpenEXIF(empty, box));
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// In the batch one bad template must not open a report for every image.
TEST_F(TemplateTest, BatchStampSkipsABadDateAndReportsItOnce) {
    const QString templatePath = dir.filePath("batch.xiff");
    writeTemplate(templatePath, "\"DateTime\",\"not a date\"\r\n\"Artist\",\"Jane\"\r\n");
    for (int image = 0; image < 3; ++image) {
        ImageBox batch;
        ASSERT_TRUE(batch.setBitmapHandle(QImage(8, 8, QImage::Format_RGB32)));
        subLoadEXIFFile(templatePath, batch);
        EXPECT_EQ(batch.ExifValueByName("Artist"), "Jane");
        EXPECT_EQ(batch.ExifValueByName("DateTime"), "");
        EXPECT_EQ(batch.ExifValueByName("Software"), "Quillomar");
    }
    EXPECT_EQ(reports.size(), 1);
}

// EXIF times name no zone: one that a local clock skipped (the change to summer time in Berlin)
// is still shown as a date and applied from a template.
TEST_F(TemplateTest, TimeInADaylightSavingGapIsATime) {
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    MetadataList list;
    shown("gap.jpg", {{"DateTimeOriginal", "2022:03:27 02:30:00"}}, list);
    EXPECT_EQ(list.RowValue(list.FindKey("DateTimeOriginal")), "3/27/2022 2:30:00 AM");
    EXPECT_TRUE(box.ExifTextDate("2022:03:27 02:30:00").isValid());

    const QString templatePath = dir.filePath("gap.xiff");
    writeTemplate(templatePath, "\"DateTime\",\"3/27/2022 2:30:00 AM\"\r\n");
    ImageBox batch;
    ASSERT_TRUE(batch.setBitmapHandle(QImage(8, 8, QImage::Format_RGB32)));
    subLoadEXIFFile(templatePath, batch);
    EXPECT_EQ(batch.ExifValueByName("DateTime"), "2022:03:27 02:30:00");

    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}
