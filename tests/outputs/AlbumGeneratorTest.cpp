// The album run on real photos: the files it writes and reads back, names that collide, a photo
// gone missing, Cancel, a missing album folder, the task list and the metadata rows.
#include "AlbumFixtures.h"
#include "AlbumPictures.h"
#include "BatchPipeline.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "modMetadata.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <map>

using albumgenerator::AlbumSource;
using albumtest::AlbumFixture;

namespace {

// The pictures folder for the default title "My Album": "MyImages_" followed by the file title.
// The tests append picture names to it.
const QString kImages = QStringLiteral("MyImages_My Album/");

// Reads the size from the file without decoding the pixels.
QSize sizeOf(const QString& path) {
    return QImageReader(path).size();
}

// Sets the cancel flag as the status window's Cancel does, once `afterPhotos` are done.
class CancelAfter : public albumgenerator::AlbumObserver {
  public:
    explicit CancelAfter(int afterPhotos) : mAfter(afterPhotos) {}
    void started(int count) override { startedWith = count; }
    // The flag is set once, when the count of finished photos equals mAfter; later progress calls
    // leave it alone.
    void progress(int done) override {
        if (done == mAfter)
            modMain::gCancel = true;
    }
    void finished() override { ++finishedCalls; }
    // Stays -1 when started() is never called; the missing-folder test relies on that.
    int startedWith = -1;
    int finishedCalls = 0;

  private:
    int mAfter;
};

// Plays the window while the pages are written: its first pump after they began presses Cancel
// and waits, as long as a test may, for the index, which can come only if the pages are written
// beside the window's thread.
class PumpWhilePagesAreWritten : public albumgenerator::AlbumObserver {
  public:
    explicit PumpWhilePagesAreWritten(QString index) : mIndex(std::move(index)) {}
    void writingPages() override { mWriting = true; }
    // Acts only on the first pump after writingPages(). It presses Cancel, then polls for the
    // index every 5 ms for up to 30 s; the index can appear during that wait only if another
    // thread is writing the pages.
    void pumpEvents() override {
        if (!mWriting || pumpedWhileWriting)
            return;
        pumpedWhileWriting = true;
        modMain::gCancel = true;
        const QDeadlineTimer deadline(30000);
        while (!QFile::exists(mIndex) && !deadline.hasExpired())
            QThread::msleep(5);
        // Recorded after the wait, so the test can tell whether the index appeared while this pump
        // was blocking.
        indexCameMeanwhile = QFile::exists(mIndex);
    }
    bool pumpedWhileWriting = false;
    bool indexCameMeanwhile = false;

  private:
    QString mIndex;
    bool mWriting = false;
};

} // namespace

TEST_F(AlbumFixture, DefaultAlbumWritesPicturesPagesAndTheIndex) {
    const QString a = photo("a.jpg", QSize(640, 480), 1);
    const QString b = photo("b.jpg", QSize(480, 640), 2);
    // Rows give the display name, the source path and the description, in that order.
    const auto outcome = generate({{"a.jpg", a, ""}, {"b.jpg", b, ""}});
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 2);
    EXPECT_TRUE(outcome.failures.isEmpty());

    // Each page is named "My Album_" plus the photo's name plus ".html"; index.htm sorts last
    // because names are compared with case.
    EXPECT_EQ(QDir(album).entryList(QDir::Files, QDir::Name),
              (QStringList{"My Album_a.jpg.html", "My Album_b.jpg.html", "index.htm"}));
    // Each photo gives a picture named after it plus ".jpg" and a thumbnail named after it plus
    // "_thumb.jpg"; the seven gifs are the navigation and background pictures.
    EXPECT_EQ(QDir(album + "/" + kImages).entryList(QDir::Files, QDir::Name),
              (QStringList{"a.jpg.jpg", "a.jpg_thumb.jpg", "b.jpg.jpg", "b.jpg_thumb.jpg",
                           "blue_cell.gif", "first.gif", "home.gif", "last.gif", "next.gif",
                           "previous.gif", "violet_bg.gif"}));
    // The pages of the default album are those written by hand from the page rules.
    QFile golden(testsupport::dataPath("album/index.htm"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte with files kept in the test data, so any change to the markup needs
    // those files changed with it.
    EXPECT_EQ(read("index.htm").toUtf8(), golden.readAll());
    QFile goldenPage(testsupport::dataPath("album/My Album_a.jpg.html"));
    ASSERT_TRUE(goldenPage.open(QIODevice::ReadOnly));
    EXPECT_EQ(read("My Album_a.jpg.html").toUtf8(), goldenPage.readAll());

    // Thumbnails keep the photo's proportions inside 150 x 150; pictures keep their size.
    EXPECT_EQ(sizeOf(album + "/" + kImages + "a.jpg.jpg"), QSize(640, 480));
    // 640 x 480 fitted into 150 x 150: the width becomes 150 and the height 480 × 150 / 640 =
    // 112.5, which rounds to 113. The portrait b gives 113 x 150.
    EXPECT_EQ(sizeOf(album + "/" + kImages + "a.jpg_thumb.jpg"), QSize(150, 113));
    EXPECT_EQ(sizeOf(album + "/" + kImages + "b.jpg_thumb.jpg"), QSize(113, 150));
    // The copied picture carries the program's name in Exif.Image.Software.
    EXPECT_EQ(albumtest::run("exiv2", {"-q", "-K", "Exif.Image.Software", "-Pv",
                                       album + "/" + kImages + "b.jpg.jpg"}),
              modMetadata::gSoftwareName);
    // The album's pictures are the program's own, copied whole.
    EXPECT_EQ(QImage(album + "/" + kImages + "first.gif").size(), QSize(40, 40));
    // The background pictures are one pixel wide and as tall as a page (3000) or a cell (300).
    EXPECT_EQ(QImage(album + "/" + kImages + "violet_bg.gif").size(), QSize(1, 3000));
    EXPECT_EQ(QImage(album + "/" + kImages + "blue_cell.gif").size(), QSize(1, 300));
}

TEST_F(AlbumFixture, EveryPictureOfTheProgramHasItsSize) {
    // Each navigation picture is 40 x 40, and each of the five page and cell background pictures
    // has the size the default album's gifs have.
    for (const QString& name : albumpictures::fncNavigationPictures())
        EXPECT_EQ(albumpictures::fncPicture(name).size(), QSize(40, 40)) << name.toStdString();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(albumpictures::fncPicture(albumpictures::fncPagePictureName(i)).size(),
                  QSize(1, 3000));
        EXPECT_EQ(albumpictures::fncPicture(albumpictures::fncCellPictureName(i)).size(),
                  QSize(1, 300));
    }
}

TEST_F(AlbumFixture, RowsNamedAlikeGetPagesAndPicturesOfTheirOwn) {
    QDir().mkpath(photos + "/other");
    const QString first = photo("same.jpg", QSize(640, 480), 1);
    const QString second = photo("other/same.jpg", QSize(300, 200), 2);
    // Two photos with one name, from different folders.
    const auto outcome = generate({{"same.jpg", first, ""}, {"same.jpg", second, ""}});
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 2);
    EXPECT_EQ(sizeOf(album + "/" + kImages + "same.jpg.jpg"), QSize(640, 480));
    // The second row gets "_2" after its name on the picture, the thumbnail and the page; 300 x
    // 200 gives a 150 x 100 thumbnail.
    EXPECT_EQ(sizeOf(album + "/" + kImages + "same.jpg_2.jpg"), QSize(300, 200));
    EXPECT_EQ(sizeOf(album + "/" + kImages + "same.jpg_2_thumb.jpg"), QSize(150, 100));
    const QString index = read("index.htm");
    // Links encode the space in "My Album" as %20. The index quotes its hrefs with double quotes,
    // while the next link on a page uses single quotes.
    EXPECT_TRUE(index.contains("<a href=\"My%20Album_same.jpg.html\">"));
    EXPECT_TRUE(index.contains("<a href=\"My%20Album_same.jpg_2.html\">"));
    EXPECT_TRUE(read("My Album_same.jpg.html").contains("<a href='My%20Album_same.jpg_2.html'>"));
    EXPECT_TRUE(read("My Album_same.jpg_2.html").contains("MyImages_My%20Album/same.jpg_2.jpg"));
}

TEST_F(AlbumFixture, APhotoThatCannotBeReadIsLeftOutAndListed) {
    const QString a = photo("a.jpg");
    const QString gone = photos + "/gone.jpg";
    const QString damaged = photos + "/damaged.jpg";
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Bytes that no reader decodes as a picture, so the photo fails on reading rather than on
    // opening.
    bad.write("\xFF\xD8\xFF not a picture");
    bad.close();
    const QString c = photo("c.jpg", QSize(320, 240), 3);
    // gone.jpg is never written, so it fails because the file is missing, and damaged.jpg fails
    // because it cannot be read.
    const auto outcome = generate(
        {{"a.jpg", a, ""}, {"gone.jpg", gone, ""}, {"damaged.jpg", damaged, ""}, {"c.jpg", c, ""}});
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 2);
    // Failures keep the rows' order, and each one starts with the photo's path and ": ".
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_TRUE(outcome.failures[0].startsWith(gone + ": "));
    EXPECT_TRUE(outcome.failures[1].startsWith(damaged + ": "));
    EXPECT_TRUE(outcome.failureText().contains(gone));
    const QString index = read("index.htm");
    // Each thumbnail cell of the index opens with "<td align=", so the count is the number of
    // photos shown: a and c.
    EXPECT_EQ(index.count("<td align="), 2);
    EXPECT_FALSE(index.contains("gone.jpg"));
    EXPECT_FALSE(QFile::exists(album + "/My Album_gone.jpg.html"));
    EXPECT_FALSE(QFile::exists(album + "/" + kImages + "damaged.jpg.jpg"));
    // Neighbours are the photos that made it; no page shows another photo's size.
    EXPECT_TRUE(read("My Album_a.jpg.html").contains("<a href='My%20Album_c.jpg.html'>"));
    // c's page gives c's own 320 x 240, not the size of a failed neighbour.
    EXPECT_TRUE(read("My Album_c.jpg.html").contains("<b>c.jpg</b><br>320 x 240"));
}

TEST_F(AlbumFixture, CancelAfterTheFirstPhotoGivesAWorkingAlbumOfOne) {
    const QString a = photo("a.jpg");
    const QString b = photo("b.jpg");
    const QString c = photo("c.jpg");
    CancelAfter cancel(1);
    // gCancel is shared by the whole process, so it is cleared before the run in case an earlier
    // test left it set.
    modMain::gCancel = false;
    // The observer sets the flag after the first photo, leaving b and c unconverted.
    const auto outcome =
        generate({{"a.jpg", a, ""}, {"b.jpg", b, ""}, {"c.jpg", c, ""}}, {}, &cancel);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(modMain::gCancel) << "the run clears the flag it stopped on";
    EXPECT_EQ(cancel.startedWith, 3);
    // finished() is called exactly once, even when the run stops on Cancel.
    EXPECT_EQ(cancel.finishedCalls, 1);
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 1);
    EXPECT_EQ(read("index.htm").count("<td align="), 1);
    const QString page = read("My Album_a.jpg.html");
    // a is the only page, so it has no next link to a page that was never written.
    EXPECT_FALSE(page.contains("next.gif")) << "no link to a page that was not written";
    EXPECT_FALSE(QFile::exists(album + "/" + kImages + "b.jpg.jpg"));
}

TEST_F(AlbumFixture, PagesAreWrittenWhileTheWindowAnswersAndACancelThenLeavesNothingOut) {
    const QString a = photo("a.jpg");
    const QString b = photo("b.jpg");
    // The index path the observer waits for during its first pump.
    PumpWhilePagesAreWritten window(QDir(album).filePath(QStringLiteral("index.htm")));
    modMain::gCancel = false;
    const auto outcome = generate({{"a.jpg", a, ""}, {"b.jpg", b, ""}}, {}, &window);
    EXPECT_TRUE(window.pumpedWhileWriting);
    EXPECT_TRUE(window.indexCameMeanwhile);
    // A Cancel pressed once the pages are already being written does not count: the run is not
    // marked cancelled and both pages are written.
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(modMain::gCancel) << "a Cancel that comes too late is not left for the next job";
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 2);
    EXPECT_EQ(read("index.htm").count("<td align="), 2);
}

TEST_F(AlbumFixture, AMissingAlbumFolderIsReportedAndNothingIsWritten) {
    settings.Output.Folder = dir.filePath("no such folder");
    // CancelAfter(0) is used here only to watch for started(); the run stops before any photo is
    // done.
    CancelAfter watch(0);
    const auto outcome = generate({{"a.jpg", photo("a.jpg"), ""}}, {}, &watch);
    EXPECT_FALSE(outcome.indexWritten);
    ASSERT_EQ(reports.size(), 1);
    // The missing folder gives exactly one report, from fncGenerateAlbum.
    EXPECT_TRUE(reports[0].startsWith("fncGenerateAlbum: ")) << reports[0].toStdString();
    EXPECT_EQ(watch.startedWith, -1) << "no status window for a run that cannot start";
    // The run does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(settings.Output.Folder));
}

// What is already in the folder decides whether the dialog asks before making the album there.
TEST_F(AlbumFixture, TheFilesAnAlbumWouldReplaceAreFoundAndOnlyThose) {
    // Each case fills a new temporary folder and lists, relative to it, what fncExistingAlbumFiles
    // must return.
    const struct {
        const char* name;
        QStringList files;   // made in the album folder
        QStringList folders; // made in the album folder
        // In the found list the index comes first, then the pictures folder, then the pages by
        // name.
        QStringList found;   // relative to the album folder
    } cases[] = {
        {"empty folder", {}, {}, {}},
        {"another album and other files",
         {"Other_a.jpg.html", "My Album.html", "notes.txt"},
         {"MyImages_Other"},
         {}},
        {"the index only", {"index.htm"}, {}, {"index.htm"}},
        {"the images folder only", {}, {"MyImages_My Album"}, {"MyImages_My Album"}},
        {"a page only", {"My Album_a.jpg.html"}, {}, {"My Album_a.jpg.html"}},
        {"a whole album",
         {"index.htm", "My Album_a.jpg.html", "My Album_b.jpg.html"},
         {"MyImages_My Album"},
         {"index.htm", "MyImages_My Album", "My Album_a.jpg.html", "My Album_b.jpg.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        for (const QString& name : c.files) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        settings.Output.Folder = folder.path();
        QStringList expected;
        // Paths are built in the case's order and the lists compared as wholes, so the order the
        // function returns matters as well as its contents.
        for (const QString& name : c.found)
            expected << folder.filePath(name);
        EXPECT_EQ(albumgenerator::fncExistingAlbumFiles(settings), expected);
    }
    // A folder that does not exist gives an empty list rather than a report.
    settings.Output.Folder = dir.filePath("no such folder");
    EXPECT_TRUE(albumgenerator::fncExistingAlbumFiles(settings).isEmpty());
}

TEST_F(AlbumFixture, TitleBecomesAFolderNameOnlyAfterFiltering) {
    // Removing : " / < > ? leaves "Trip AB 1" for the folder and the page names, while the index's
    // title element keeps every character, escaped as HTML.
    settings.Output.Title = QStringLiteral("Trip: \"A/B\" <1>?");
    const auto outcome = generate({{"a.jpg", photo("a.jpg"), ""}});
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_TRUE(QFileInfo(album + "/MyImages_Trip AB 1").isDir());
    EXPECT_TRUE(QFile::exists(album + "/Trip AB 1_a.jpg.html"));
    EXPECT_TRUE(read("index.htm")
                    .contains("<title>Trip: &quot;A/B&quot; &lt;1&gt;?: Web "
                              "Album</title>"));
}

TEST(AlbumNamesTest, TitlesBecomeTidyFileTitles) {
    const struct {
        const char* title;
        const char* fileTitle;
    } cases[] = {{"My Album", "My Album"},
                 {"../../x", "x"},
                 {" ..Trip.. to  Rome. ", "Trip. to  Rome"},
                 {"...", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(albumgenerator::fncFileTitle(QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.fileTitle))
            << c.title;
    // A title longer than a file name may be leaves room for the photos' names.
    EXPECT_EQ(albumgenerator::fncFileTitle(QString(300, QChar(0xE9))).toUtf8().size(), 120);
}

TEST_F(AlbumFixture, LongPhotoNamesAreShortenedToFitAndStayApart) {
    // 244 bytes: a legal file name, but the page name built from it would not be.
    const QString name = QString(120, QChar(0xE9)) + QStringLiteral(".jpg");
    QDir().mkpath(photos + "/other");
    const QString first = photo(name, QSize(320, 240), 1);
    const QString second = photo("other/" + name, QSize(300, 200), 2);
    const auto outcome = generate({{name, first, ""}, {name, second, ""}});
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_EQ(outcome.pages, 2);
    EXPECT_TRUE(outcome.failures.isEmpty());
    QStringList pages = QDir(album).entryList({"*.html"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages) {
        // Each page name fits in 255 bytes, the usual limit on a file name, and the index links to
        // it in its percent-encoded form.
        EXPECT_LE(page.toUtf8().size(), 255);
        EXPECT_TRUE(read("index.htm").contains(QString::fromLatin1(QUrl::toPercentEncoding(page))))
            << page.toStdString();
    }
    // Two thumbnails, so the shortened names of the two rows stay apart.
    EXPECT_EQ(QDir(album + "/" + kImages).entryList({"*_thumb.jpg"}, QDir::Files).size(), 2);

    // Made again, the album replaces each of its files whole: the names leave room for that.
    const auto again = generate({{name, first, ""}, {name, second, ""}});
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(again.indexWritten);
    EXPECT_EQ(again.pages, 2);
    EXPECT_TRUE(again.failures.isEmpty()) << again.failureText().toStdString();
}

TEST_F(AlbumFixture, TheWholeTaskListRunsWhenAsked) {
    TaskRecord resize;
    // A Resize record; the test uses p[1] = "50".
    resize.functionID = QString::number(int(TaskType::Resize));
    resize.taskKey = QString::fromLatin1(fncFindTaskKind(int(TaskType::Resize))->taskKey);
    resize.p[0] = "False";
    resize.p[1] = "50";
    subAppendTaskRecord(tasks, resize);
    // Appended twice: with tasks processed, 640 x 480 becomes 320 x 240 and then 160 x 120.
    subAppendTaskRecord(tasks, resize);
    const QString a = photo("a.jpg", QSize(640, 480));
    // Both runs write into the same folder, so the second replaces the first's picture and page.
    for (const bool process : {true, false}) {
        settings.Output.ProcessTasks = process ? 1 : 0;
        ASSERT_TRUE(generate({{"a.jpg", a, ""}}).indexWritten);
        const QSize expected = process ? QSize(160, 120) : QSize(640, 480);
        EXPECT_EQ(sizeOf(album + "/" + kImages + "a.jpg.jpg"), expected) << process;
        EXPECT_TRUE(
            read("My Album_a.jpg.html")
                .contains(QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height())));
    }
}

TEST_F(AlbumFixture, MetadataRowsShowTheChosenValuesOfEachPhoto) {
    const QString tagged = photo("tagged.jpg", QSize(200, 150), 1, [](ImageBox& box) {
        box.ExifSetTag("Make", "Canon");
        box.ExifSetTag("Model", "EOS 5");
        box.setIptcCity(QStringLiteral("Zürich"));
        box.IptcAddKeyword("lake");
        box.IptcAddKeyword("boat");
    });
    ImageBox png;
    ASSERT_TRUE(png.setBitmapHandle(testsupport::makePhoto(100, 80, 4)));
    const QString plain = photos + "/plain.png";
    ASSERT_TRUE(png.SaveFile(plain));
    // The PNG has no metadata. The Headline caption has no value and "EXIF - Nothing" names no
    // tag, so neither gives a row.
    const auto outcome = generate({{"tagged.jpg", tagged, "By the lake"}, {"plain.png", plain, ""}},
                                  {"EXIF - Make", "IPTC - City", "EXIF - Model", "IPTC - Keywords",
                                   "IPTC - Headline", "EXIF - Nothing"});
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    const QString page = read("My Album_tagged.jpg.html");
    const QString row = "<tr><td width=100%><p align=left><font size=2 color=#000000 face='Arial'>";
    // Rows follow the captions' order, so Model comes after City; a heading comes before the first
    // EXIF row and before the first IPTC row, and keywords are joined by a comma with no space.
    const QStringList expected{"By the lake</font></td></tr>",
                               "<br><b>EXIF Metadata</b></font></td></tr>",
                               row + "<b>Make</b> - Canon</font></td></tr>",
                               "<br><b>IPTC Metadata</font></td></tr>",
                               row + "<b>City</b> - Zürich</font></td></tr>",
                               row + "<b>Model</b> - EOS 5</font></td></tr>",
                               row + "<b>Keywords</b> - lake,boat</font></td></tr>",
                               "</table></center></div></td></tr></table></center></div></font>"};
    // Each part is searched from where the previous one was found, so the order of the parts is
    // checked as well.
    qsizetype at = 0;
    for (const QString& part : expected) {
        at = page.indexOf(part, at);
        EXPECT_GE(at, 0) << part.toStdString() << "\n" << page.toStdString();
    }
    // A photo with no chosen values gets no metadata heading.
    EXPECT_FALSE(read("My Album_plain.png.html").contains("Metadata"));
}

TEST_F(AlbumFixture, PicturesKeepWhatTheirCaptionsShowAndThumbnailsOnlyTheirColourProfile) {
    // A camera photo: maker note, EXIF thumbnail, GPS position, author and copyright, IPTC, XMP
    // and a colour profile, stored turned a quarter.
    QImage pixels = testsupport::makePhoto(320, 240, 5);
    // The sRGB colour space gives the file a colour profile, which exiv2's -pC later prints.
    pixels.setColorSpace(QColorSpace::SRgb);
    const QString camera = photos + "/camera.jpg";
    ASSERT_TRUE(pixels.save(camera, "JPEG", 90));
    ASSERT_TRUE(QFile::copy(testsupport::dataPath("camera-canon-a80.jpg"), photos + "/canon.jpg"));
    // exiv2 -ee writes canon.exv with the sample camera file's metadata. Renamed to camera.exv, it
    // is what -ie inserts into camera.jpg, since exiv2 takes the .exv that shares the image's base
    // name.
    albumtest::run("exiv2", {"-q", "-ee", photos + "/canon.jpg"});
    ASSERT_TRUE(QFile::rename(photos + "/canon.exv", photos + "/camera.exv"));
    albumtest::run("exiv2", {"-q", "-ie", camera});
    albumtest::run("exiv2", {"-q",
                             "-M",
                             "set Exif.Image.Orientation 6",
                             "-M",
                             "set Exif.Image.Artist Ann Lee",
                             "-M",
                             "set Exif.Image.Copyright (c) Ann Lee",
                             "-M",
                             "set Exif.GPSInfo.GPSLatitudeRef N",
                             "-M",
                             "set Exif.GPSInfo.GPSLatitude 45/1 45/1 0/1",
                             "-M",
                             "set Exif.GPSInfo.GPSLongitudeRef E",
                             "-M",
                             "set Exif.GPSInfo.GPSLongitude 4/1 50/1 0/1",
                             "-M",
                             "set Iptc.Application2.City Lyon",
                             "-M",
                             "set Iptc.Application2.Byline Ann Lee",
                             "-M",
                             "set Iptc.Application2.Copyright Ann Lee",
                             "-M",
                             "set Iptc.Application2.Keywords home",
                             "-M",
                             "set Iptc.Application2.SubLocation Rue Neuve",
                             "-M",
                             "set Xmp.dc.title lake",
                             camera});
    // Every key exiv2 prints for a file, one per line, with blank lines dropped.
    const auto keys = [](const QString& file) {
        QStringList found;
        for (const QString& line : albumtest::run("exiv2", {"-q", "-Pk", file}).split('\n'))
            if (!line.trimmed().isEmpty())
                found << line.trimmed();
        return found;
    };
    const auto profile = [](const QString& file) {
        return albumtest::run("exiv2", {"-q", "-pC", file});
    };
    const QStringList source = keys(camera);
    // The source has a maker note, an EXIF thumbnail, GPS, keywords and XMP, so their absence from
    // the picture comes from the album.
    for (const char* key :
         {"Exif.Canon.ImageType", "Exif.Thumbnail.Compression", "Exif.GPSInfo.GPSLatitude",
          "Iptc.Application2.Keywords", "Xmp.dc.title"})
        ASSERT_TRUE(source.contains(key)) << key << " not in " << source.join(' ').toStdString();
    ASSERT_FALSE(profile(camera).isEmpty());

    const auto outcome = generate({{"camera.jpg", camera, ""}},
                                  {"EXIF - Make", "EXIF - Date/Time Original", "IPTC - City"});
    ASSERT_TRUE(outcome.indexWritten);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    const QString picture = album + "/" + kImages + "camera.jpg.jpg";
    QStringList kept = keys(picture);
    kept.sort();
    // The captions' values, who owns the photo, the Orientation it is written with and the
    // program's name; beside them only the Exif directory's pointer and the resolution and
    // sampling tags every EXIF JPEG carries.
    QStringList expected{
        "Exif.Image.Artist",      "Exif.Image.Copyright",        "Exif.Image.ExifTag",
        "Exif.Image.Make",        "Exif.Image.Orientation",      "Exif.Image.ResolutionUnit",
        "Exif.Image.Software",    "Exif.Image.XResolution",      "Exif.Image.YCbCrPositioning",
        "Exif.Image.YResolution", "Exif.Photo.DateTimeOriginal", "Iptc.Application2.Byline",
        "Iptc.Application2.City", "Iptc.Application2.Copyright"};
    expected.sort();
    // Sorted on both sides, so only the set of keys is compared, not the order exiv2 prints them
    // in.
    EXPECT_EQ(kept, expected) << kept.join(' ').toStdString();
    // The source said 6 (turned a quarter); the picture says 1.
    EXPECT_EQ(
        albumtest::run("exiv2", {"-q", "-K", "Exif.Image.Orientation", "-Pv", picture}).trimmed(),
        "1");
    // The picture's colour profile is the source's, byte for byte as exiv2 prints it.
    EXPECT_EQ(profile(picture), profile(camera));

    const QString thumbnail = album + "/" + kImages + "camera.jpg_thumb.jpg";
    // The thumbnail keeps no metadata key but the same colour profile, and stays under 12 KiB.
    EXPECT_TRUE(keys(thumbnail).isEmpty()) << keys(thumbnail).join(' ').toStdString();
    EXPECT_EQ(profile(thumbnail), profile(camera));
    EXPECT_LT(QFileInfo(thumbnail).size(), 12 * 1024);
}

// Photos converted several at once give the album a run of one photo at a time gives, file for
// file and byte for byte: names that collide, a photo that fails, the task list, metadata rows.
TEST_F(AlbumFixture, SeveralPhotosAtOnceWriteWhatOnePhotoAtATimeWrites) {
    TaskRecord resize;
    resize.functionID = QString::number(int(TaskType::Resize));
    resize.taskKey = QString::fromLatin1(fncFindTaskKind(int(TaskType::Resize))->taskKey);
    resize.p[0] = "False";
    // With tasks processed, the resize runs on every photo of both albums.
    resize.p[1] = "80";
    subAppendTaskRecord(tasks, resize);
    QDir().mkpath(photos + "/other");
    std::vector<AlbumSource> sources;
    for (int i = 0; i < 9; ++i) {
        // Rows 3 and 7 are both named same.jpg, row 7 from other/, so the second gets "_2". Row 0
        // is 1600 x 1200, and row i is 200 + 40i by 150 + 20i, for example 280 x 190 for row 2.
        const QString name =
            i % 4 == 3 ? QStringLiteral("same.jpg") : QStringLiteral("p%1.jpg").arg(i);
        const QString folder = i == 7 ? QStringLiteral("other/") : QString();
        const QSize size = i == 0 ? QSize(1600, 1200) : QSize(200 + 40 * i, 150 + 20 * i);
        sources.push_back({name,
                           photo(folder + name, size, unsigned(i + 1),
                                 [](ImageBox& box) { box.ExifSetTag("Make", "Canon"); }),
                           QStringLiteral("photo %1").arg(i)});
    }
    // Row 4 points at a file that was never written, so each run has exactly one failure.
    sources[4].path = photos + "/gone.jpg";

    // Each run gets its own folder, album1 or album4, and the number of photos at once is restored
    // right after generate. Reassigning `album` also points read() at that folder.
    const auto albumFiles = [&](int photosAtOnce) {
        const batchpipeline::Limits saved = batchpipeline::gLimits();
        batchpipeline::gLimits().photos = photosAtOnce;
        album = dir.filePath(QStringLiteral("album%1").arg(photosAtOnce));
        EXPECT_TRUE(QDir().mkpath(album));
        settings.Output.Folder = album;
        const auto outcome = generate(sources, {"Make"});
        batchpipeline::gLimits() = saved;
        EXPECT_TRUE(outcome.indexWritten);
        EXPECT_EQ(outcome.failures.size(), 1);
        std::map<QString, QByteArray> files;
        QDirIterator it(album, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // The key is the path below the album folder, so the two runs' files compare by name.
            files[file.fileName().mid(album.size())] = file.readAll();
        }
        return files;
    };
    const auto one = albumFiles(1);
    const auto many = albumFiles(4);
    // Nine rows less the missing one give eight thumbnails.
    EXPECT_EQ(std::count_if(one.begin(), one.end(),
                            [](const auto& file) { return file.first.endsWith("_thumb.jpg"); }),
              8);
    // Same names, same count and the same bytes, whether photos are converted one at a time or
    // four at once.
    ASSERT_EQ(many.size(), one.size());
    for (const auto& [name, bytes] : one) {
        ASSERT_TRUE(many.count(name)) << name.toStdString();
        EXPECT_TRUE(many.at(name) == bytes) << name.toStdString() << " differs";
    }
}
