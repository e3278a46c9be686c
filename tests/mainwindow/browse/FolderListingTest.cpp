// The folder listing: which files it lists and the rows it makes in both views.
#include "FolderListing.h"

#include "BackgroundPool.h"
#include "BrowseFixture.h"
#include "FolderRows.h"
#include "ListRoles.h"
#include "QStringPrint.h"
#include "TestSupport.h"
#include "modKindrel.h"

#include <QColorSpace>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace FolderListing;

namespace {

void listInto(QStandardItemModel& model, const QString& folder, ViewMode mode) {
    FolderListingRun run(folder, fncListFiles(folder), mode, QSize(40, 40));
    for (int i = 0; i < run.count(); ++i) {
        model.appendRow(FolderRows::fncMakeRow(run.path(i), run.take(i), mode, 0,
                                               FolderRows::fncGenericFileIcon()));
    }
}

QString cell(const QStandardItemModel& model, const QString& name, int column) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.item(r)->text() == name)
            return model.item(r, column)->text();
    return QStringLiteral("<no row>");
}

} // namespace

TEST(FolderListing, PatternsMatchInAnyCaseAndWithCharactersAfterTheExtension) {
    QTemporaryDir dir;
    for (const char* name : {"a.JPG", "b.tiff", "c.jpg.bak", "d.txt", "e.pcx", "f", "g.Tga"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
    }
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    EXPECT_EQ(fncListFiles(dir.path()),
              (QStringList{"a.JPG", "b.tiff", "c.jpg.bak", "e.pcx", "g.Tga"}));
    EXPECT_TRUE(fncListFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_EQ(fncFullPath(QStringLiteral("/"), QStringLiteral("a.jpg")), "/a.jpg");
    EXPECT_EQ(fncFullPath(QStringLiteral("/pics"), QStringLiteral("a.jpg")), "/pics/a.jpg");
}

TEST(FolderListing, RowsOfBothViews) {
    browsetest::PhotoFolder folder;
    QStandardItemModel thumbs;
    QStandardItemModel details;
    listInto(thumbs, folder.dir.path(), ViewMode::Thumbnail);
    listInto(details, folder.dir.path(), ViewMode::Details);

    struct Case {
        const char* name;
        const char* thumbResolution; // "<no row>" when the view leaves the file out
        const char* detailResolution;
        const char* pages;
    };
    const Case cases[] = {
        {"beach.jpg", "640 x 480", "640 x 480 x 24", "1"},
        {"dunes.png", "640 x 480", "640 x 480 x 24", "1"},
        {"scan.tif", "64 x 48", "64 x 48 x 24", "3"},
        {"broken.jpg", "", "0 x 0 x 0", "1"},
        {"notes.txt", "<no row>", "<no row>", "<no row>"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell(thumbs, name, FolderItem::Resolution), c.thumbResolution);
        EXPECT_EQ(cell(details, name, FolderItem::Resolution), c.detailResolution);
        EXPECT_EQ(cell(details, name, FolderItem::Pages), c.pages);
    }
    ASSERT_EQ(thumbs.rowCount(), 4);
    // A file no decoder reads is listed by its name with the generic icon, and no thumbnail.
    const QStandardItem* broken = thumbs.item(1);
    ASSERT_EQ(broken->text(), "broken.jpg");
    EXPECT_FALSE(broken->data(kThumbnailRole).isValid());
    EXPECT_EQ(broken->data(Qt::DecorationRole).value<QImage>(), FolderRows::fncGenericFileIcon());
    FolderRows::subShowGenericIcon(thumbs, FolderRows::fncGenericFileIcon());
    FolderRows::subShowThumbnails(thumbs);
    EXPECT_EQ(broken->data(Qt::DecorationRole).value<QImage>(), FolderRows::fncGenericFileIcon());
    // Each row: its full path as tag, its own 40 x 40 thumbnail, and the file's facts.
    const QStandardItem* beach = thumbs.item(0);
    EXPECT_EQ(beach->data(kTagRole).toString(), folder.path(QStringLiteral("beach.jpg")));
    EXPECT_EQ(beach->data(kThumbnailRole).value<QImage>().size(), QSize(40, 40));
    EXPECT_FALSE(thumbs.item(0, FolderItem::Size)->text().isEmpty());
    EXPECT_FALSE(thumbs.item(0, FolderItem::DateModified)->text().isEmpty());
    EXPECT_FALSE(FolderRows::fncHasThumbnails(details));
    EXPECT_TRUE(FolderRows::fncHasThumbnails(thumbs));
}

TEST(FolderListing, AScaledDisplaysThumbnailIsDecodedForItsScreenPixels) {
    // Stripes four pixels wide on a JPEG eight times the 40 x 40 box: decoded at a quarter for
    // the box's 80 x 80 screen pixels they stay one pixel each, black and white; decoded at an
    // eighth for its 40 of Qt's pixels, every 8 x 8 block is one grey.
    QTemporaryDir dir;
    QImage stripes(320, 320, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 4) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    ASSERT_TRUE(stripes.save(dir.filePath(QStringLiteral("stripes.jpg")), "JPEG", 100));

    FolderListingRun run(dir.path(), {QStringLiteral("stripes.jpg")}, ViewMode::Thumbnail,
                         QSize(40, 40), 2.0);
    const FileFacts facts = run.take(0);
    const QImage thumbnail = facts.thumbnail;
    ASSERT_EQ(thumbnail.size(), QSize(80, 80));
    EXPECT_DOUBLE_EQ(thumbnail.devicePixelRatio(), 2.0);
    EXPECT_EQ(facts.resolution, QStringLiteral("320 x 320"));
    int sharpSteps = 0;
    for (int x = 0; x + 1 < thumbnail.width(); ++x) {
        const int a = qGray(thumbnail.pixel(x, 40));
        const int b = qGray(thumbnail.pixel(x + 1, 40));
        sharpSteps += ((a < 64 && b > 191) || (a > 191 && b < 64)) ? 1 : 0;
    }
    EXPECT_GE(sharpSteps, 75);
}

namespace {

// The JPEG with the profile put in after its start marker in numbered pieces, one an APP2 segment.
QByteArray withProfileInPieces(const QByteArray& jpeg, const QByteArray& profile, int piece) {
    QByteArray segments;
    const int count = int((profile.size() + piece - 1) / piece);
    for (int i = 0; i < count; ++i) {
        const QByteArray part = profile.mid(qsizetype(i) * piece, piece);
        const int length = 2 + 14 + int(part.size());
        segments += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) +
                    QByteArray("ICC_PROFILE\0", 12) + char(i + 1) + char(count) + part;
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

} // namespace

// Thumbnails of photos whose files carry a wide-gamut profile (a JPEG's, one in pieces, a PNG's
// iCCP, a TIFF's) are in the screen's colours, as ImageMagick converts the same files to sRGB.
TEST(FolderListing, ThumbnailsOfWideGamutPhotosAreInTheScreensColours) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    const QByteArray profile = testsupport::proPhotoProfile(2);
    QImage carrier = testsupport::colourQuadrants(128);
    carrier.setColorSpace(QColorSpace::fromIccProfile(profile));
    ASSERT_TRUE(carrier.save(path("wide.jpg"), "JPEG", 95));
    ASSERT_TRUE(carrier.save(path("wide.png")));
    // A profile larger than a segment holds, its size in its header grown to match.
    QByteArray large = profile + QByteArray(70000 - profile.size(), '\0');
    large[0] = 0, large[1] = char(70000 >> 16), large[2] = char((70000 >> 8) & 0xFF),
    large[3] = char(70000 & 0xFF);
    QImage plain = testsupport::colourQuadrants(128);
    ASSERT_TRUE(plain.save(path("plain.jpg"), "JPEG", 95));
    QFile pieces(path("pieces.jpg"));
    ASSERT_TRUE(pieces.open(QIODevice::WriteOnly));
    QFile plainFile(path("plain.jpg"));
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    pieces.write(withProfileInPieces(plainFile.readAll(), large, 30000));
    pieces.close();
    if (testsupport::runProgram(QStringLiteral("sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("convert \"$0\" \"$1\" && echo ok"),
                                 path("wide.png"), path("wide.tif")}) != QLatin1String("ok"))
        GTEST_SKIP() << "ImageMagick is not installed";

    for (const char* name : {"wide.jpg", "pieces.jpg", "wide.png", "wide.tif"}) {
        SCOPED_TRACE(name);
        const QImage reference = testsupport::imageMagickInSrgb(path(name));
        ASSERT_FALSE(reference.isNull());
        int width = 0, height = 0;
        const QImage thumbnail = fncLoadThumbnail(path(name), QSize(64, 64), 1.0, width, height);
        ASSERT_EQ(thumbnail.size(), QSize(64, 64));
        for (const double x : {0.25, 0.75})
            for (const double y : {0.25, 0.75})
                EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(thumbnail, x, y),
                                                    testsupport::colourAt(reference, x, y), 3))
                    << std::hex << testsupport::colourAt(thumbnail, x, y) << " "
                    << testsupport::colourAt(reference, x, y);
    }
    // Without a profile the numbers are shown as they are.
    int width = 0, height = 0;
    const QImage thumbnail = fncLoadThumbnail(path("plain.jpg"), QSize(64, 64), 1.0, width, height);
    EXPECT_TRUE(testsupport::nearColour(testsupport::colourAt(thumbnail, 0.25, 0.25),
                                        testsupport::colourAt(plain, 0.25, 0.25), 3));
}

// The reads of a listing and the basket's checks run on this pool: below the window's priority,
// and never on Qt's own pool, which Qt borrows for the window's scaling and conversion of large
// pictures.
TEST(BackgroundPool, TasksRunBelowTheWindowOnThreadsOfTheirOwn) {
    const int window = getpriority(PRIO_PROCESS, id_t(gettid()));
    std::atomic<int> nice = -100;
    std::atomic<bool> onQtsPool = true;
    backgroundpool::subStart([&] {
        nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        onQtsPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
    });
    ASSERT_TRUE(backgroundpool::fncPool().waitForDone(10000));
    EXPECT_EQ(nice, std::min(window + backgroundpool::kBelowWindow, 19));
    EXPECT_FALSE(onQtsPool);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), window) << "the caller's own stays";
}
