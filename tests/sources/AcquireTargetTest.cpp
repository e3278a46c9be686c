// Where acquired pages are written: numbering that never replaces an earlier scan, the
// multi-page file, the basket's files, the compression of each page, and a folder that is
// missing or cannot be written.
#include "AcquireTarget.h"

#include "ImageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AcquireTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(qRgb(200, 60, 20));
        ASSERT_TRUE(box.setBitmapHandle(page));
        choices.acquireMode = 1;
        choices.genericName = QStringLiteral("Scan");
        choices.folder = dir.path();
        choices.singleFormat = QStringLiteral("PNG");
        choices.multiFormat = QStringLiteral("TIF");
    }
    // Writes pages 1..count as one acquisition; returns the file names written.
    QStringList acquire(int count) {
        QStringList names;
        for (int n = 1; n <= count; ++n) {
            const AcquiredPage page = target.fncWritePage(box, n, choices);
            EXPECT_TRUE(page.ok) << page.error.toStdString();
            names << QFileInfo(page.path).fileName();
        }
        return names;
    }
    static void writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    ImageBox box;
    AcquireChoices choices;
    AcquireTarget target;
};

} // namespace

TEST_F(AcquireTargetTest, SinglePagesNumberOnInsteadOfReplacingEarlierScans) {
    writeText(dir.filePath("Scan2.png"), "earlier scan");
    writeText(dir.filePath("scan7.PNG"), "earlier scan");
    writeText(dir.filePath("Scan12.png.bak"), "not a page of ours");
    EXPECT_EQ(acquire(2), (QStringList{"Scan8.png", "Scan9.png"}));
    EXPECT_EQ(acquire(1), QStringList{"Scan10.png"});
    EXPECT_EQ(readAll(dir.filePath("Scan2.png")), "earlier scan");

    choices.overwrite = true; // the user's choice: numbered from 1, replacing
    EXPECT_EQ(acquire(2), (QStringList{"Scan1.png", "Scan2.png"}));
    EXPECT_NE(readAll(dir.filePath("Scan2.png")), "earlier scan");
}

TEST_F(AcquireTargetTest, MultiPageFileTakesEveryPageOfOneAcquisitionAndKeepsAnEarlierOne) {
    choices.fileMode = 1;
    choices.folder = dir.path() + "/not/yet/made"; // made on the first page
    EXPECT_EQ(acquire(3), (QStringList{"Scan.tif", "Scan.tif", "Scan.tif"}));
    ImageBox reader;
    EXPECT_EQ(reader.PageCount(choices.folder + "/Scan.tif"), 3);
    EXPECT_EQ(acquire(2), (QStringList{"Scan_2.tif", "Scan_2.tif"}));
    EXPECT_EQ(reader.PageCount(choices.folder + "/Scan.tif"), 3);
    choices.overwrite = true;
    EXPECT_EQ(acquire(1), QStringList{"Scan.tif"});
    EXPECT_EQ(reader.PageCount(choices.folder + "/Scan.tif"), 1);
}

TEST_F(AcquireTargetTest, CompressionIsSetForEveryPage) {
    struct Case {
        int fileMode;
        int colorFormat;
        TiffCompressionCode expected;
    };
    const Case cases[] = {
        {1, int(ColorFormatCode::MonochromeBW), TiffCompressionCode::CcittGroup4},
        {1, int(ColorFormatCode::TrueColor24), TiffCompressionCode::None}, // after a G4 page
        {0, int(ColorFormatCode::MonochromeBW), TiffCompressionCode::None},
    };
    choices.multiFormat = QStringLiteral("TIF");
    choices.singleFormat = QStringLiteral("TIF");
    for (const Case& c : cases) {
        choices.fileMode = c.fileMode;
        box.ColorFormat = c.colorFormat;
        ASSERT_TRUE(target.fncWritePage(box, 1, choices).ok);
        EXPECT_EQ(box.TiffCompression, int(c.expected));
    }
}

TEST_F(AcquireTargetTest, BasketPagesGoToTheirOwnFolderUnderFreeNames) {
    choices.acquireMode = 0;
    target.basketFolder = dir.filePath("Acquired");
    const AcquiredPage first = target.fncWritePage(box, 1, choices);
    const AcquiredPage again = target.fncWritePage(box, 1, choices);
    ASSERT_TRUE(first.ok && again.ok);
    EXPECT_TRUE(first.toBasket);
    EXPECT_NE(first.path, again.path);
    EXPECT_EQ(QFileInfo(first.path).absolutePath(), QDir(target.basketFolder).absolutePath());
    EXPECT_TRUE(QFileInfo(first.path).fileName().startsWith("1_"));
    EXPECT_TRUE(first.path.endsWith(".tif"));
}

TEST_F(AcquireTargetTest, AFolderThatCannotBeWrittenIsAnError) {
    writeText(dir.filePath("file"), "x");
    choices.folder = dir.filePath("file/below"); // below a file: no folder can be made
    const AcquiredPage page = target.fncWritePage(box, 1, choices);
    EXPECT_FALSE(page.ok);
    EXPECT_FALSE(page.error.isEmpty());
    choices.acquireMode = 0;
    target.basketFolder = dir.filePath("file/below");
    EXPECT_FALSE(target.fncWritePage(box, 1, choices).ok);
}
