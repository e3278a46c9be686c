// Renders the main window with a listed folder, a preview and a filled basket.
#include "FolderRows.h"
#include "MainWindowFixture.h"
#include "browse/BrowseFixture.h"
#include "frmMainBrowse.h"

#include <QDir>
#include <QPushButton>

TEST_F(MainWindowTest, RendersBrowsingPreviewAndBasket) {
    browsetest::PhotoFolder photos;
    frmMain& w = start();
    frmMainBrowse* b = w.browse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->fncListing() && !b->fncListingDue(); }));
    b->ftvBrowse_FolderSelected(photos.dir.path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !b->fncListingDue() && !b->fncListing() &&
                   b->fncCurrentFolder() == photos.dir.path();
        },
        20000));
    w.lvFolder->selectAll();
    w.cmdAddToQueue->click();
    w.lvFolder->setCurrentIndex(w.lvFolderModel.index(0, 0));
    b->subShowFileInfo(w.lvFolderModel, 0);
    w.subResize();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.lvPagesModel.rowCount(), 5);
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(testsupport::screensDir()).filePath("mainwindow_browse.png")));
}
