// The EXIF and IPTC lists read from real files through the image box.
#include "ImageBox.h"
#include "MetadataList.h"
#include "MetadataTestSupport.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modMetadata;

namespace {

struct ListsTest : metadatatest::RecordingTest {
    QTemporaryDir dir;
    ImageBox box;
    int rowOfTag(const MetadataList& list, const QString& tag) {
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.RowTag(row) == tag)
                return row;
        return -1;
    }
};

} // namespace

TEST_F(ListsTest, CameraExifRowsInTheBoxesOrderWithNamesAndValuesInWords) {
    const QString path = dir.filePath("camera.jpg");
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path));
    ASSERT_TRUE(box.LoadFile(path));
    MetadataList list;
    ReadFileEXIFInfo(box, list, path);

    EXPECT_EQ(list.Tag, path);
    // The primary image's attributes, then those of the thumbnail's directory.
    const QList<ImageBox::ExifAttribute> thumbnail = box.ExifThumbnailAttributes();
    ASSERT_EQ(list.rowCount(), box.ExifCount() + thumbnail.size());
    for (int i = 0; i < box.ExifCount(); ++i)
        EXPECT_EQ(list.RowTag(i), box.ExifName(i)) << i;
    for (qsizetype i = 0; i < thumbnail.size(); ++i)
        EXPECT_EQ(list.RowTag(int(box.ExifCount() + i)), thumbnail[i].name) << i;

    struct Row {
        const char* tag;
        const char* text;
        const char* value;
        bool editable;
    };
    const Row rows[] = {
        {"Make", "Make", "Canon", true},
        {"Model", "Model", "Canon PowerShot A80", true},
        {"ExposureTime", "Exposure Time", "1/80 s", false},
        {"DateTimeOriginal", "Date/Time Original", "12/10/2006 11:58:20 PM", true},
        {"ExifVersion", "Exif Version", "2.2", false},
        {"Orientation", "Orientation", "Upper Left", false},
        {"MakerNote", "Maker Note", nullptr, false},
        {"Flash", "Flash", "Flash did not fire, auto mode", false},
        {"ShutterSpeedValue", "Shutter Speed Value", "1/79 s", false},
        {"FocalLength", "Focal Length", "7.8 mm", false},
        {"DigitalZoomRatio", "Digital Zoom Ratio", "1:1", false},
        // The thumbnail's directory comes last, under names of its own.
        {"Compression", "Thumbnail Compression", "JPEG (old-style)", false},
        {"JPEGInterchangeFormatLength", "Thumbnail JPEG Interchange Format Length", "6465", false},
    };
    for (const Row& r : rows) {
        const int row = rowOfTag(list, r.tag);
        ASSERT_GE(row, 0) << r.tag;
        EXPECT_EQ(list.RowText(row), r.text) << r.tag;
        if (r.value) {
            EXPECT_EQ(list.RowValue(row), r.value) << r.tag;
        }
        EXPECT_EQ(list.RowKey(row), r.editable ? QString(r.tag) : QString()) << r.tag;
        EXPECT_EQ(list.data(list.index(row, 0), kIconKeyRole).toString(),
                  r.editable ? QString(MetadataList::kEditableIcon) : QString())
            << r.tag;
    }
    EXPECT_TRUE(reports.isEmpty());
}

// Undecodable values show their raw text, a rational that is no number reads unknown; the listing
// goes on and reports nothing.
TEST_F(ListsTest, UndecodableValuesShowRawAndNeverStopTheListing) {
    const QString path = dir.filePath("odd.jpg");
    ASSERT_TRUE(metadatatest::makePhotoFile(path, {{"DateTime", "sometime last week"},
                                                   {"FNumber", "28/0"},
                                                   {"Orientation", "9"},
                                                   {"Artist", "Jane"}}));
    ASSERT_TRUE(box.LoadFile(path));
    MetadataList list;
    ReadFileEXIFInfo(box, list, path);
    EXPECT_EQ(list.RowValue(rowOfTag(list, "DateTime")), "sometime last week");
    EXPECT_EQ(list.RowValue(rowOfTag(list, "FNumber")), "Unknown");
    EXPECT_EQ(list.RowValue(rowOfTag(list, "Orientation")), "9");
    EXPECT_EQ(list.RowValue(rowOfTag(list, "Artist")), "Jane");
    EXPECT_EQ(list.rowCount(), box.ExifCount());
    EXPECT_TRUE(reports.isEmpty());
}

// A TIFF's second directory is its second page, not a thumbnail: it is not listed.
TEST_F(ListsTest, TheSecondPageOfATiffIsNoThumbnail) {
    const QString path = dir.filePath("scan.tif");
    ASSERT_TRUE(metadatatest::makeTwoPageTiff(box, path, QSize(24, 36)));
    ASSERT_FALSE(metadatatest::exiv2Value(path, "Exif.Thumbnail.ImageWidth").isEmpty());
    ASSERT_TRUE(box.LoadFile(path));
    MetadataList list;
    ReadFileEXIFInfo(box, list, path);
    EXPECT_GT(list.rowCount(), 0);
    EXPECT_EQ(list.rowCount(), box.ExifCount());
    EXPECT_TRUE(box.ExifThumbnailAttributes().isEmpty());
}

TEST_F(ListsTest, IptcListHasItsFiftyTwoRowsWithJoinedListsAndDates) {
    const QString path = dir.filePath("plain.jpg");
    ASSERT_TRUE(metadatatest::makePhotoFile(path));
    ASSERT_TRUE(box.LoadFile(path));

    MetadataList empty;
    ReadFileIPTCInfo(box, empty, path);
    ASSERT_EQ(empty.rowCount(), 52);
    for (int row = 0; row < 52; ++row)
        EXPECT_EQ(empty.RowValue(row), "") << row;
    EXPECT_EQ(empty.RowText(0), "Caption");
    EXPECT_EQ(empty.RowText(4), "Keywords");
    EXPECT_EQ(empty.RowText(18), "Date Created");
    EXPECT_EQ(empty.RowText(31), "Custom Field 1");
    EXPECT_EQ(empty.RowText(50), "Custom Field 20");
    EXPECT_EQ(empty.RowText(51), "Image Notes");
    EXPECT_EQ(empty.data(empty.index(7, 0), kIconKeyRole).toString(), "editable");
    EXPECT_TRUE(empty.RowKey(7).isEmpty());

    for (const char* keyword : {"a", "b", "c"})
        box.IptcAddKeyword(keyword);
    box.IptcAddSupplementalCategory("solo");
    box.setIptcCity("Lyon");
    box.setIptcDateCreated(QDate(2026, 3, 4));
    box.setIptcCustomField(7, "seven");
    MetadataList list;
    ReadFileIPTCInfo(box, list, path);
    EXPECT_EQ(list.RowValue(4), "a,b,c");
    EXPECT_EQ(list.RowValue(6), "solo");
    EXPECT_EQ(list.RowValue(12), "Lyon");
    EXPECT_EQ(list.RowValue(18), "3/4/2026");
    EXPECT_EQ(list.RowValue(37), "seven");
}

TEST_F(ListsTest, WithoutAnImageNeitherReaderTouchesTheList) {
    MetadataList list;
    list.Tag = "before";
    ReadFileEXIFInfo(box, list, "/x.jpg");
    ReadFileIPTCInfo(box, list, "/x.jpg");
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.Tag, "before");

    // An image without EXIF data: no rows, but the tag names it.
    const QString path = dir.filePath("bare.png");
    ASSERT_TRUE(box.setBitmapHandle(QImage(8, 8, QImage::Format_RGB32)));
    ReadFileEXIFInfo(box, list, path);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.Tag, path);
}
