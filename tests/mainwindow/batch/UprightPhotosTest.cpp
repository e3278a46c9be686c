// Portrait photos as cameras store them (landscape pixels and an orientation tag), one for each of
// the eight orientations, through the program's own window: the folder view's thumbnails, the
// basket's, the preview and the batch's JPEG files all show the picture upright, and the files
// say Orientation 1 to other programs, with an EXIF thumbnail of the upright picture.
#include "BasketItem.h"
#include "FolderRows.h"
#include "ImageBox.h"
#include "JpegFixtures.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using roadsupport::run;

const QSize kUpright(240, 160);

QString exiv2Value(const QString& path, const char* key) {
    return run(QStringLiteral("exiv2"), {QStringLiteral("-q"), QStringLiteral("-K"),
                                         QString::fromLatin1(key), QStringLiteral("-Pv"), path});
}

// Which quarters of the picture stand wrong; empty when it is upright.
std::string quarters(const QImage& picture) {
    return testsupport::quartersWrong(picture).toStdString();
}

// The pixels as the file stores them, not turned by any tag.
QImage storedPixels(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

class UprightPhotosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        photos = dir.filePath(QStringLiteral("photos"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(photos);
        QDir().mkpath(out);
        const QImage upright = testsupport::quarteredPicture(kUpright);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QString path = photo(orientation);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(testsupport::orientedJpeg(upright, orientation));
            file.close();
            // As a camera does, the EXIF thumbnail shows the pixels as stored.
            const QString thumb = photos + QStringLiteral("/o%1-thumb.jpg").arg(orientation);
            ASSERT_TRUE(storedPixels(path).scaled(storedPixels(path).size() / 2).save(thumb));
            run(QStringLiteral("exiv2"), {QStringLiteral("-it"), path});
            QFile::remove(thumb);
            ASSERT_FALSE(exiv2Value(path, "Exif.Thumbnail.JPEGInterchangeFormat").isEmpty());
        }
        window = roadsupport::startWindow();
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    QString photo(int orientation) const {
        return photos + QStringLiteral("/o%1.jpg").arg(orientation);
    }
    int folderRow(const QString& path) const {
        for (int r = 0; r < window->lvFolderModel.rowCount(); ++r)
            if (window->lvFolderModel.index(r, 0).data(kTagRole).toString() == path)
                return r;
        return -1;
    }

    QTemporaryDir dir;
    QString photos;
    QString out;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

TEST_F(UprightPhotosTest, EveryOrientationIsUprightInTheViewsAndTheBatch) {
    roadsupport::listAndAddAll(*window, photos, 8);
    frmMainBrowse* browse = window->browse();

    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const int row = folderRow(photo(orientation));
        ASSERT_GE(row, 0);
        EXPECT_EQ(quarters(window->lvFolderModel.item(row)->data(kThumbnailRole).value<QImage>()),
                  "")
            << "folder view";
        EXPECT_EQ(quarters(window->lvPagesModel.item(orientation - 1)
                               ->data(Qt::DecorationRole)
                               .value<QImage>()),
                  "")
            << "basket";

        // A click on the row previews it.
        const QModelIndex index = window->lvFolderModel.index(row, 0);
        window->lvFolder->scrollTo(index);
        QTest::mouseClick(window->lvFolder->viewport(), Qt::LeftButton, {},
                          window->lvFolder->visualRect(index).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return browse->fncShownFile() == photo(orientation) && window->ibMainBox.HasImage();
        }));
        EXPECT_EQ(window->ibMainBox.Picture().size(), kUpright);
        EXPECT_EQ(quarters(window->ibMainBox.Picture()), "") << "preview";
    }

    // A batch halving each photo: the first resize is folded into a reduced decode.
    roadsupport::openHalvingTaskList(*window, dir.filePath(QStringLiteral("half.tbf")));
    modINI::gSetup.BatchSaveSettings.UseDestinationFolder = 1;
    modINI::gSetup.BatchSaveSettings.DestinationFolder = out + QLatin1Char('/');
    roadsupport::whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->chkProcessEditingList->setChecked(true);
        QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
    });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(window->cmdBatch[0], Qt::LeftButton);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(QStringLiteral("Saved 8,")))
        << dialogs.messageTexts()[0].toStdString();

    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString written = out + QStringLiteral("/o%1.jpg").arg(orientation);
        const QImage pixels = storedPixels(written);
        EXPECT_EQ(pixels.size(), kUpright / 2);
        EXPECT_EQ(quarters(pixels), "") << "output";
        EXPECT_EQ(exiv2Value(written, "Exif.Image.Orientation"), "1");
        run(QStringLiteral("exiv2"),
            {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-et"),
             QStringLiteral("-l"), dir.path(), written});
        const QString thumb = dir.filePath(QStringLiteral("o%1-thumb.jpg").arg(orientation));
        EXPECT_EQ(quarters(storedPixels(thumb)), "") << "EXIF thumbnail";
        // The hand-made source lacks what a camera writes into IFD0; the thumbnail's directory
        // is ours, and complete.
        const QString validation = run(QStringLiteral("exiftool"),
                                       {QStringLiteral("-validate"), QStringLiteral("-warning"),
                                        QStringLiteral("-a"), written});
        EXPECT_FALSE(validation.contains(QLatin1String("IFD1"))) << validation.toStdString();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
