// The folder view, the preview and the basket in the running main window.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"
#include "ConvertedPng.h"
#include "FolderRows.h"
#include "ImageBoxView.h"
#include "ImagingFixtures.h"
#include "JpegFixtures.h"
#include "ListRoles.h"
#include "MainWindowWidgets.h"
#include "ModalDriver.h"
#include "QtDialogService.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "browse/BrowseFixture.h"
#include "frmMainBrowse.h"
#include "modProcessTasks.h"

#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace {

// Puts one vertical flip into the confirmed task list.
void confirmVerticalFlip(frmMain& w) {
    TaskRecord flip;
    flip.functionID = QStringLiteral("1");
    flip.taskKey = QStringLiteral("flip");
    flip.p[0] = QStringLiteral("1");
    subAppendTaskRecord(w.lvEditBatch, flip);
    subAppendTaskNameRow(w.lvEditModel, flip, false);
    subAppendTaskNameRow(w.lvEditPreviewModel, flip, false);
}

// The scripted answers, except that the file questions show the program's real file dialogs.
class RealFileDialogs : public shell::DialogService {
  public:
    explicit RealFileDialogs(shell::ScriptedDialogService& script)
        : mScript(script), mPrevious(shell::subSetDialogService(this)) {}
    ~RealFileDialogs() override { shell::subSetDialogService(mPrevious); }
    RealFileDialogs(const RealFileDialogs&) = delete;
    RealFileDialogs& operator=(const RealFileDialogs&) = delete;

    shell::FileAnswer saveFile(const shell::FileRequest& request) override {
        return mQt.saveFile(request);
    }
    shell::MsgAnswer messageBox(const shell::MessageRequest& request) override {
        return mScript.messageBox(request);
    }
    shell::FileAnswer openFile(const shell::FileRequest& request) override {
        return mQt.openFile(request);
    }
    shell::ColorAnswer chooseColor(const shell::ColorRequest& request) override {
        return mScript.chooseColor(request);
    }
    shell::FontAnswer chooseFont(QWidget* owner, const QFont& initial,
                                 const QString& title) override {
        return mScript.chooseFont(owner, initial, title);
    }
    QString chooseFolder(QWidget* owner, const QString& title, const QString& start) override {
        return mScript.chooseFolder(owner, title, start);
    }
    bool printSetup(QWidget* owner, QPrinter& printer, const QList<QWidget*>& pages) override {
        return mScript.printSetup(owner, printer, pages);
    }
    bool pageSetup(QWidget* owner, QPrinter& printer) override {
        return mScript.pageSetup(owner, printer);
    }
    shell::LoginAnswer askLogin(QWidget* owner, const QString& title,
                                const QString& text) override {
        return mScript.askLogin(owner, title, text);
    }

  private:
    shell::ScriptedDialogService& mScript;
    shell::QtDialogService mQt;
    shell::DialogService* mPrevious;
};

} // namespace

TEST_F(BrowseWindowTest, ListsBothViewsAndASecondFolderReplacesARunningListing) {
    startAndList(photos.dir.path());
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName),
              (QStringList{"beach.jpg", "broken.jpg", "dunes.png", "scan.tif"}));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Resolution),
              (QStringList{"640 x 480", "", "640 x 480", "64 x 48"}));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Pages), (QStringList{"1", "1", "1", "3"}));
    EXPECT_EQ(panel("folder"), "Current Folder - " + photos.dir.path());
    EXPECT_FALSE(w->pbQueue->isVisible());
    EXPECT_FALSE(modMain::gCancel);
    // Choosing a folder while nothing is listed cancels no other job; three choices in quick
    // succession list only the last one, once.
    QTemporaryDir other;
    int listings = 0;
    const auto counter =
        QObject::connect(&w->lvFolderModel, &QStandardItemModel::rowsRemoved, [&] { ++listings; });
    b->ftvBrowse_FolderSelected(other.path());
    EXPECT_FALSE(modMain::gCancel);
    b->ftvBrowse_FolderSelected(QDir::tempPath());
    b->ftvBrowse_FolderSelected(photos.dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->fncListingDue() && !b->fncListing(); }));
    QObject::disconnect(counter);
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(w->lvFolderModel.rowCount(), 4);

    list(photos.dir.path(), 3);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Resolution),
              (QStringList{"640 x 480 x 24", "0 x 0 x 0", "640 x 480 x 24", "64 x 48 x 24"}));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Pages), (QStringList{"1", "1", "1", "3"}));
    // Back to thumbnails: no thumbnail is held, so the folder is listed again.
    w->cmdThumbnailFolder->click();
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::Resolution),
              (QStringList{"640 x 480", "", "640 x 480", "64 x 48"}));

    // A large folder is being listed when another one is chosen: only the second one's rows stay.
    QTemporaryDir large;
    const QImage photo = testsupport::makePhoto(1600, 1200, 7);
    for (int i = 0; i < 120; ++i)
        photo.save(large.filePath(QStringLiteral("big%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    // The user picks the small folder while the fifth row of the large one is coming in.
    int rowsWhenChosen = 0;
    const auto chooser =
        QObject::connect(&w->lvFolderModel, &QStandardItemModel::rowsInserted, [&] {
            if (w->lvFolderModel.rowCount() == 5 && b->fncCurrentFolder() == large.path()) {
                rowsWhenChosen = w->lvFolderModel.rowCount();
                b->ftvBrowse_FolderSelected(photos.dir.path());
            }
        });
    b->ftvBrowse_FolderSelected(large.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsWhenChosen > 0; }, testsupport::kWorkerWaitMs));
    QObject::disconnect(chooser);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !b->fncListingDue() && !b->fncListing() &&
                   b->fncCurrentFolder() == photos.dir.path();
        },
        testsupport::kWorkerWaitMs));
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName),
              (QStringList{"beach.jpg", "broken.jpg", "dunes.png", "scan.tif"}));
    EXPECT_FALSE(modMain::gCancel);
}

TEST_F(BrowseWindowTest, BasketAddsSplitsRefusesDuplicatesMovesAndKeepsThePreview) {
    startAndList(photos.dir.path());
    b->subShowFileInfo(w->lvFolderModel, folderRow("beach.jpg"));
    const QImage shown = w->ibMainBox.image();
    ASSERT_EQ(shown.size(), QSize(640, 480));

    selectFolderRows({"beach.jpg", "scan.tif", "dunes.png"});
    w->cmdAddToQueue->click();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName),
              (QStringList{"beach", "dunes", "scan1", "scan2", "scan3"}));
    EXPECT_EQ(panel("queue"), "5 file(s) in basket");
    QStringList pageFiles;
    for (int r = 2; r <= 4; ++r)
        pageFiles << w->lvPagesModel.item(r)->data(kTagRole).toString();
    for (const QString& page : pageFiles) {
        EXPECT_TRUE(QFileInfo::exists(page));
        EXPECT_EQ(QFileInfo(page).absolutePath(),
                  QFileInfo(modAppPaths::fncTempFolder()).absoluteFilePath());
    }
    // The split went through a box of the basket's own: the preview still shows the photo.
    EXPECT_EQ(w->ibMainBox.image(), shown);
    EXPECT_EQ(b->fncShownFile(), photos.path("beach.jpg"));

    selectFolderRows({"scan.tif"});
    w->cmdAddToQueue->click();
    EXPECT_EQ(w->lvPagesModel.rowCount(), 5);

    // B (dunes) dropped on D (scan2) lands after it.
    w->lvPages->setCurrentIndex(w->lvPagesModel.index(1, 0));
    const QPoint onD = w->lvPages->visualRect(w->lvPagesModel.index(3, 0)).center();
    b->lvPages_OLEDragDrop(w->lvPages, onD);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName),
              (QStringList{"beach", "scan1", "scan2", "dunes", "scan3"}));
    EXPECT_TRUE(w->mSkipPreview);

    // A new basket removes the page files it made and nothing else in Temp.
    const QString foreign = QDir(modAppPaths::fncTempFolder()).filePath("mine.tif");
    QFile(foreign).open(QIODevice::WriteOnly);
    dialogs.answerMessage(shell::MsgAnswer::No); // the added rows were never saved
    w->cmdPagesNew->click();
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(panel("queue"), "New Basket");
    for (const QString& page : pageFiles)
        EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

TEST_F(BrowseWindowTest, BasketFilesSavedAndReopenedThroughTheDialogs) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg", "scan.tif"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        w->lvPagesModel.item(r, BasketItem::Description)
            ->setText(r == 0 ? "the bay, at noon" : "scanned");
    auto rows = [&] {
        QStringList texts;
        for (int r = 0; r < w->lvPagesModel.rowCount(); ++r)
            texts << w->lvPagesModel.item(r)->text() + "|" +
                         w->lvPagesModel.item(r, BasketItem::Path)->text() + "|" +
                         w->lvPagesModel.item(r, BasketItem::Description)->text();
        return texts;
    };
    const QStringList before = rows();

    // The format follows the filter chosen in the save dialog: the second one writes .ibd.
    dialogs.answerSave(photos.path("trip"), 2);
    w->cmdPagesSave->click();
    ASSERT_TRUE(QFileInfo::exists(photos.path("trip.ibd")));
    dialogs.answerSave(photos.path("plain"), 1);
    w->cmdPagesSave->click();
    ASSERT_TRUE(QFileInfo::exists(photos.path("plain.ibf")));

    // The basket is saved: opening a file asks nothing. The file's two entries show at once;
    // the multipage file gives its pages once it has been checked, and the count follows.
    dialogs.answerOpen(photos.path("trip.ibd"), 1);
    w->cmdPagesOpen->click();
    EXPECT_EQ(panel("queue"), "2 file(s) in basket");
    waitForBasketChecks();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(panel("queue"), "4 file(s) in basket");

    dialogs.answerOpen(photos.path("plain.ibf"), 1);
    w->cmdPagesOpen->click();
    waitForBasketChecks();
    QStringList withoutDescriptions = before;
    for (QString& row : withoutDescriptions)
        row = row.left(row.lastIndexOf('|') + 1);
    EXPECT_EQ(rows(), withoutDescriptions);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("; ").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join(", ").toStdString();
}

// A name typed into the save dialog with quotes in it is the file written, whichever list is
// saved: the basket and the task list, a name in the dialog's folder or a whole path; typed into
// the open dialog, it is the file opened.
TEST_F(BrowseWindowTest, SaveAndOpenCommandsTakeTheNameTypedWithQuotes) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg"});
    w->cmdAddToQueue->click();
    confirmVerticalFlip(*w);
    RealFileDialogs realDialogs(dialogs);
    QTemporaryDir out;
    const struct {
        QPushButton* command;
        QString typed;
        QString written;
    } cases[] = {
        {w->cmdPagesSave, QStringLiteral("my \"best\" basket"),
         out.filePath(QStringLiteral("my \"best\" basket.ibf"))},
        {w->cmdEditBar[2], out.filePath(QStringLiteral("\"quoted\" tasks")),
         out.filePath(QStringLiteral("\"quoted\" tasks.tbf"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        shell::subWhenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(out.path());
            testsupport::typeIntoFileDialog(dialog, c.typed);
        });
        c.command->click();
        EXPECT_TRUE(QFileInfo::exists(c.written));
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);

    // Both lists emptied (they are saved: nothing is asked) and opened by the names typed.
    w->cmdPagesNew->click();
    w->cmdEditBar[0]->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 0);
    ASSERT_EQ(w->lvEditBatch.rowCount(), 0);
    for (const auto& c : {std::pair{w->cmdPagesOpen, QStringLiteral("my \"best\" basket.ibf")},
                          std::pair{w->cmdEditBar[1], out.filePath("\"quoted\" tasks.tbf")}}) {
        SCOPED_TRACE(c.second.toStdString());
        shell::subWhenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(out.path());
            testsupport::typeIntoFileDialog(dialog, c.second);
        });
        c.first->click();
    }
    waitForBasketChecks();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Path), QStringList{photos.path("beach.jpg")});
    EXPECT_EQ(w->lvEditBatch.rowCount(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("; ").toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join("; ").toStdString();
}

// A basket that cannot be saved says why: a folder that is not there is named.
TEST_F(BrowseWindowTest, ABasketSavedIntoAFolderThatIsNotThereSaysWhy) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg"});
    w->cmdAddToQueue->click();
    const QString missing = photos.path("no such folder");
    dialogs.answerSave(missing + "/trip", 2);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    w->cmdPagesSave->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Error saving image basket!\n" + missing +
                                                  "/trip.ibd could not be written: the folder " +
                                                  missing + " does not exist."});
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BrowseWindowTest, PreviewPanelsTypesAndFailedLoads) {
    startAndList(photos.dir.path(), 3);
    confirmVerticalFlip(*w);
    w->mnuPreviewType[0]->trigger();
    b->subShowFileInfo(w->lvFolderModel, folderRow("beach.jpg"));
    const QImage original = w->ibMainBox.image();
    ASSERT_EQ(original.size(), QSize(640, 480));
    EXPECT_EQ(panel("filename"), "beach.jpg");
    EXPECT_EQ(panel("pages"), "1 page(s)");
    EXPECT_TRUE(panel("resolution").startsWith("640 x 480 x 24     "));
    EXPECT_EQ(w->ibMainBox.Tag, photos.path("beach.jpg"));

    w->mnuPreviewType[1]->trigger();
    EXPECT_EQ(w->ibMainBox.image(), original.mirrored(false, true));
    EXPECT_EQ(frmMain::fncButtonCaption(w->cmdPreviewType), "     Optimized");
    w->mnuPreviewType[1]->trigger(); // already chosen: nothing is applied again
    EXPECT_EQ(w->ibMainBox.image(), original.mirrored(false, true));
    // A file shown meanwhile comes with the tasks applied; the kept copy is the file itself.
    b->subShowFileInfo(w->lvFolderModel, folderRow("dunes.png"));
    const QImage dunes = b->preview().gOriginalImage.image;
    EXPECT_EQ(dunes.size(), QSize(640, 480));
    EXPECT_EQ(w->ibMainBox.image(), dunes.mirrored(false, true));
    EXPECT_EQ(modProcessTasks::gOriginalImage, dunes);
    b->subShowFileInfo(w->lvFolderModel, folderRow("beach.jpg"));
    w->mnuPreviewType[0]->trigger();
    EXPECT_EQ(w->ibMainBox.image(), original);

    // "Actual Size" shows 100 %.
    w->mnuPreviewFit[1]->trigger();
    EXPECT_EQ(panel("status"), "100%");
    EXPECT_FALSE(w->ibMainBox.AutoZoom());
    w->mnuPreviewFit[0]->trigger();
    EXPECT_TRUE(w->ibMainBox.AutoZoom());

    // The damaged file: nothing shown, the panels say so, and it can be asked for again.
    b->subShowFileInfo(w->lvFolderModel, folderRow("broken.jpg"));
    EXPECT_FALSE(w->ibMainBox.HasImage());
    EXPECT_TRUE(b->fncShownFile().isEmpty());
    EXPECT_EQ(panel("filename"), "broken.jpg cannot be shown: The file is no picture of any kind "
                                 "this program knows.");
    EXPECT_TRUE(panel("resolution").isEmpty());
    b->subShowFileInfo(w->lvFolderModel, folderRow("scan.tif"));
    EXPECT_EQ(panel("pages"), "3 page(s)");
    EXPECT_EQ(w->ibMainBox.image().size(), QSize(64, 48));

    // Previous and next follow the active list; nothing before the first row.
    w->lvFolder->setCurrentIndex(w->lvFolderModel.index(folderRow("dunes.png"), 0));
    w->cmdPreviewNext->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->fncShownFile(), photos.path("scan.tif"));
    EXPECT_EQ(w->lvFolder->currentIndex().row(), folderRow("scan.tif"));
    w->cmdPreviewPrevious->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->fncShownFile(), photos.path("dunes.png"));
    EXPECT_EQ(w->ibMainBox.image().size(), QSize(640, 480));
    // A details row that read "0 x 0 x 0" stays so: the file could not be shown.
    EXPECT_EQ(w->lvFolderModel.item(folderRow("broken.jpg"), FolderItem::Resolution)->text(),
              "0 x 0 x 0");
}

TEST_F(BrowseWindowTest, AClickedRowIsShownWhenDecodedAndARowLeftIsDropped) {
    startAndList(photos.dir.path());
    QSignalSpy settled(b, &frmMainBrowse::previewSettled);
    // Three rows clicked in a row, faster than they decode (a JPEG, a file through the image
    // loader, a TIFF page): only the last one is shown, with its own panels.
    b->subShowClickedRow(w->lvFolderModel, folderRow("beach.jpg"));
    b->subShowClickedRow(w->lvFolderModel, folderRow("dunes.png"));
    b->subShowClickedRow(w->lvFolderModel, folderRow("scan.tif"));
    EXPECT_FALSE(b->fncPreviewSettled());
    EXPECT_FALSE(w->ibMainBox.HasImage()) << "the photo left is not shown meanwhile";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    QTest::qWait(200); // the decodes of the rows left end too
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(b->fncShownFile(), photos.path("scan.tif"));
    EXPECT_EQ(w->ibMainBox.image().size(), QSize(64, 48));
    EXPECT_EQ(panel("filename"), "scan.tif");
    EXPECT_EQ(panel("pages"), "3 page(s)");

    // A row shown at once while a click decodes wins over it.
    b->subShowClickedRow(w->lvFolderModel, folderRow("beach.jpg"));
    b->subShowFileInfo(w->lvFolderModel, folderRow("dunes.png"));
    EXPECT_TRUE(b->fncPreviewSettled());
    QTest::qWait(200);
    EXPECT_EQ(b->fncShownFile(), photos.path("dunes.png"));
    EXPECT_EQ(panel("filename"), "dunes.png");
}

TEST_F(BrowseWindowTest, KeysMouseAndSortingWithRealEvents) {
    startAndList(photos.dir.path());
    QTreeView* folder = w->lvFolder;
    auto rowCentre = [](QTreeView* list, int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    };
    // A click previews the row; the arrow key previews the next one, the damaged file's
    // reason, and the one after it.
    QTest::mouseClick(folder->viewport(), Qt::LeftButton, {}, rowCentre(folder, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("beach.jpg"); },
                                testsupport::kWorkerWaitMs));
    QTest::keyClick(folder, Qt::Key_Down);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    EXPECT_TRUE(b->fncShownFile().isEmpty());
    EXPECT_TRUE(panel("filename").startsWith("broken.jpg cannot be shown: "));
    QTest::keyClick(folder, Qt::Key_Down);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->fncShownFile(), photos.path("dunes.png"));
    EXPECT_EQ(b->mActiveList, "lvFolder");

    // Sorting by name, descending on the second click: every row keeps its own thumbnail.
    auto thumbOf = [&](const QString& name) {
        return w->lvFolderModel.item(folderRow(name))->data(kThumbnailRole).value<QImage>();
    };
    const QImage beachThumb = thumbOf("beach.jpg");
    b->lvFolder_ColumnClick(FolderItem::Resolution);
    b->lvFolder_ColumnClick(FolderItem::FileName);
    b->lvFolder_ColumnClick(FolderItem::FileName);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName),
              (QStringList{"scan.tif", "dunes.png", "broken.jpg", "beach.jpg"}));
    EXPECT_EQ(thumbOf("beach.jpg"), beachThumb);

    // Enter adds the selected rows; the basket row's picture is made from the row's own.
    selectFolderRows({"beach.jpg"});
    QTest::keyClick(folder, Qt::Key_Return);
    ASSERT_EQ(w->lvPagesModel.rowCount(), 1);
    const QImage basketThumb = w->lvPagesModel.item(0)->data(Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(basketThumb.pixel(20, 20), beachThumb.pixel(20, 20));
    EXPECT_EQ(w->lvPagesModel.item(0, BasketItem::Path)->text(), photos.path("beach.jpg"));

    // In the basket: the previous/next buttons follow it once it had the focus; Delete removes.
    selectFolderRows({"dunes.png"});
    w->cmdAddToQueue->click();
    w->lvPages->setFocus();
    QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {}, rowCentre(w->lvPages, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("dunes.png"); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->mActiveList, "lvPages");
    w->cmdPreviewPrevious->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->fncShownFile(), photos.path("beach.jpg"));
    QTest::keyClick(w->lvPages, Qt::Key_Delete);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"dunes"}));
    EXPECT_EQ(panel("queue"), "1 file(s) in basket");
}

TEST_F(BrowseWindowTest, TheArrowsShowThePhotoOnceTheUserGaveTheListTheFocus) {
    startAndList(photos.dir.path());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(focused(), key);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    };
    // Shift+Tab and Tab, as the user leaves the list and comes back to it.
    const auto tabOutAndBack = [&](QWidget* list) {
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_NE(focused(), list);
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), list);
    };

    // At start the focus the program gives shows nothing, until a click or a focus the user gives.
    QTreeView* folder = w->lvFolder;
    folder->setFocus(Qt::OtherFocusReason);
    folder->setCurrentIndex(w->lvFolderModel.index(folderRow("beach.jpg"), 0));
    press(Qt::Key_Down);
    EXPECT_TRUE(b->fncShownFile().isEmpty());
    EXPECT_FALSE(w->CmdPreviewEdit->isEnabled());
    tabOutAndBack(folder);
    press(Qt::Key_Down);
    EXPECT_EQ(b->fncShownFile(), photos.path("dunes.png"));
    EXPECT_EQ(panel("filename"), "dunes.png");
    EXPECT_TRUE(w->CmdPreviewEdit->isEnabled());

    // The basket: it loses the focus to a dialog, and the arrows show the photo once it is back.
    selectFolderRows({"beach.jpg", "dunes.png"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);
    QTreeView* basket = w->lvPages;
    basket->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(basket->viewport(), Qt::LeftButton, {},
                      basket->visualRect(w->lvPagesModel.index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("beach.jpg"); },
                                testsupport::kWorkerWaitMs));
    {
        QDialog dialog(w);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.close();
    }
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == basket; }));
    press(Qt::Key_Down);
    EXPECT_EQ(b->fncShownFile(), photos.path("dunes.png"));
    EXPECT_EQ(panel("filename"), "dunes.png");
    tabOutAndBack(basket);
    press(Qt::Key_Up);
    EXPECT_EQ(b->fncShownFile(), photos.path("beach.jpg"));
    EXPECT_EQ(panel("filename"), "beach.jpg");
}

// Whatever key takes a list to another row shows that row's photo, and the status bar names it:
// End, Home, the page keys and a typed name's first letter as well as the arrows, in both modes of
// the folder view and in the basket. A key that takes the shown row out (Delete) shows nothing.
TEST_F(BrowseWindowTest, EveryKeyThatMovesTheCurrentRowShowsItsPhoto) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg", "dunes.png", "scan.tif"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(column(w->lvPagesModel, BasketItem::FileName),
              (QStringList{"beach", "dunes", "scan1", "scan2", "scan3"}));
    constexpr int kLast = -1, kAnother = -2;
    const struct {
        Qt::Key key;
        int row; // where the key lands: a row, the last one, or another row than before
    } steps[] = {
        {Qt::Key_End, kLast}, {Qt::Key_Home, 0},          {Qt::Key_PageDown, kAnother},
        {Qt::Key_End, kLast}, {Qt::Key_PageUp, kAnother}, {Qt::Key_Home, 0},
        {Qt::Key_D, 1},       {Qt::Key_Down, 2},
    };
    const auto walk = [&](QTreeView* list) {
        const QAbstractItemModel& model = *list->model();
        list->scrollToTop();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(model.index(0, 0)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("beach.jpg"); },
                                    testsupport::kWorkerWaitMs));
        for (const auto& step : steps) {
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            const int before = list->currentIndex().row();
            QTest::keyClick(list, step.key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncPreviewSettled(); },
                                        testsupport::kWorkerWaitMs));
            const int row = list->currentIndex().row();
            if (step.row == kAnother)
                ASSERT_NE(row, before);
            else
                ASSERT_EQ(row, step.row == kLast ? model.rowCount() - 1 : step.row);
            const QString file = model.index(row, 0).data(kTagRole).toString();
            EXPECT_EQ(b->fncShownFile(), file);
            EXPECT_EQ(panel("filename"), QFileInfo(file).fileName());
        }
    };
    // Not the damaged file: the steps land on photos only.
    QFile::remove(photos.path("broken.jpg"));
    for (const int viewMode : {0, 3}) {
        SCOPED_TRACE(viewMode);
        list(photos.dir.path(), viewMode);
        ASSERT_EQ(column(w->lvFolderModel, FolderItem::FileName),
                  (QStringList{"beach.jpg", "dunes.png", "scan.tif"}));
        walk(w->lvFolder);
    }
    walk(w->lvPages);

    // Delete takes the shown row out: its photo stays shown until the user moves on.
    const QString shown = b->fncShownFile();
    QTest::keyClick(w->lvPages, Qt::Key_Delete);
    ASSERT_EQ(w->lvPagesModel.rowCount(), 4);
    EXPECT_TRUE(b->fncPreviewSettled());
    EXPECT_EQ(b->fncShownFile(), shown);
}

TEST_F(BrowseWindowTest, ClosingTheWindowStopsARunningListing) {
    startAndList(photos.dir.path());
    QTemporaryDir large;
    const QImage photo = testsupport::makePhoto(1200, 900, 5);
    for (int i = 0; i < 60; ++i)
        photo.save(large.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    QObject::connect(&w->lvFolderModel, &QStandardItemModel::rowsInserted, w, [&] {
        if (w->lvFolderModel.rowCount() == 3 && b->fncCurrentFolder() == large.path())
            w->close();
    });
    b->ftvBrowse_FolderSelected(large.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lvFolderModel.rowCount() >= 3; },
                                testsupport::kWorkerWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->fncListing(); }, testsupport::kWorkerWaitMs));
    EXPECT_LT(w->lvFolderModel.rowCount(), 60);
    EXPECT_FALSE(modMain::gCancel);
}

TEST_F(BrowseWindowTest, MetadataPanelFollowsTheShownFile) {
    ImageBox tagged;
    ASSERT_TRUE(tagged.LoadFile(photos.path("beach.jpg")));
    ASSERT_TRUE(tagged.ExifSetTag(QStringLiteral("Artist"), QStringLiteral("Ann")));
    tagged.setIptcText(IptcField::Caption, QStringLiteral("Low tide"));
    ASSERT_TRUE(tagged.SaveFile(photos.path("tagged.jpg")));
    ASSERT_TRUE(tagged.SaveFile(photos.path("tagged.png")));
    // A camera's photo as a converter leaves it, its EXIF's chain running back on itself.
    fixtures::writeAll(
        photos.path("converted.png"),
        fixtures::convertedCameraPng(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")),
                                     testsupport::makePhoto(160, 120)));
    startAndList(photos.dir.path());

    b->subShowFileInfo(w->lvFolderModel, folderRow("tagged.jpg"));
    EXPECT_EQ(panel("metadata"), "Metadata - EXIF IPTC");
    EXPECT_GT(b->lvExifList.rowCount(), 0);
    EXPECT_EQ(b->lvExifList.Tag, photos.path("tagged.jpg"));
    EXPECT_TRUE(w->tbsMetadata->isEnabled());
    EXPECT_EQ(w->tbsMetadata->currentIndex(), 0);

    // A PNG without metadata has neither: both lists are emptied.
    b->subShowFileInfo(w->lvFolderModel, folderRow("dunes.png"));
    EXPECT_EQ(panel("metadata"), "No metadata");
    EXPECT_EQ(b->lvExifList.rowCount(), 0);
    EXPECT_EQ(b->lvIPTCList.rowCount(), 0);

    // One that carries EXIF and IPTC lists them.
    b->subShowFileInfo(w->lvFolderModel, folderRow("tagged.png"));
    EXPECT_EQ(panel("metadata"), "Metadata - EXIF IPTC");
    EXPECT_GT(b->lvExifList.rowCount(), 0);
    EXPECT_EQ(b->lvExifList.Tag, photos.path("tagged.png"));
    b->subShowFileInfo(w->lvFolderModel, folderRow("converted.png"));
    EXPECT_EQ(panel("metadata"), "Metadata - EXIF");
    EXPECT_GT(b->lvExifList.rowCount(), 20);
    EXPECT_FALSE(b->lvExifList
                     .match(b->lvExifList.index(0, MetadataList::Value), Qt::DisplayRole,
                            QStringLiteral("Canon PowerShot A80"), 1, Qt::MatchExactly)
                     .isEmpty());
}

// Photos dragged from the folder view into the basket: the folder panel names the folder again
// once the progress texts are done.
TEST_F(BrowseWindowTest, DroppingIntoTheBasketKeepsTheFolderPanel) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg"});
    b->lvPages_OLEDragDrop(w->lvFolder, QPoint(5, 5));
    EXPECT_EQ(w->lvPagesModel.rowCount(), 1);
    EXPECT_EQ(panel("folder"), "Current Folder - " + photos.dir.path());
}

// The listing's progress bar lies over the basket's title: a quick listing never shows it.
TEST_F(BrowseWindowTest, AQuickListingLeavesTheBasketTitleAlone) {
    QTemporaryDir quick;
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    ASSERT_TRUE(tiny.save(quick.filePath(QStringLiteral("tiny.png"))));
    startAndList(photos.dir.path());
    struct ShowCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            shown += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    w->pbQueue->installEventFilter(&counter);
    list(quick.path());
    EXPECT_EQ(w->lvFolderModel.rowCount(), 1);
    EXPECT_EQ(counter.shown, 0);
    w->pbQueue->removeEventFilter(&counter);
}

TEST_F(BrowseWindowTest, AClickedPhotoFillsThePaneFromAReducedDecodeAndComesWholeWhereNeeded) {
    // A camera photo held upright at 2400 x 1800, stored turned a quarter, and a small picture.
    QTemporaryDir folder;
    const QString tall = folder.filePath(QStringLiteral("tall.jpg"));
    QFile file(tall);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testsupport::orientedJpeg(testsupport::quarteredPicture(QSize(2400, 1800)), 6));
    file.close();
    ASSERT_TRUE(QFile::copy(photos.path(QStringLiteral("dunes.png")),
                            folder.filePath(QStringLiteral("dunes.png"))));
    startAndList(folder.path());
    const auto click = [&](const char* name) {
        b->subShowClickedRow(w->lvFolderModel, folderRow(QString::fromLatin1(name)));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    };
    const QSize whole(2400, 1800);
    const QWidget* pane = w->PicViewImage;
    const QSize panePixels = pane->size() * pane->devicePixelRatioF();
    ASSERT_LT(panePixels.width(), whole.width() / 2);

    // The first picture is a reduced decode that still fills the pane, upright like the photo;
    // the zoom told is the whole picture's.
    click("tall.jpg");
    EXPECT_TRUE(b->fncShowsReduced());
    const QImage first = w->ibMainBox.image();
    const QSize fitted = PreviewLoader::fncFittedSize(whole, panePixels);
    EXPECT_LT(first.width(), whole.width());
    EXPECT_GE(first.width(), fitted.width());
    EXPECT_GE(first.height(), fitted.height());
    EXPECT_EQ(testsupport::quartersWrong(first), QString());
    const double fit =
        std::min(double(pane->width()) / whole.width(), double(pane->height()) / whole.height());
    EXPECT_EQ(panel("status"), QString::number(std::lround(fit * 100)) + "%");

    // "Actual Size" shows the whole picture's own pixels, and it stays when fitted again.
    w->mnuPreviewFit[1]->trigger();
    EXPECT_FALSE(b->fncShowsReduced());
    EXPECT_EQ(w->ibMainBox.image().size(), whole);
    EXPECT_EQ(testsupport::quartersWrong(w->ibMainBox.image()), QString());
    EXPECT_EQ(panel("status"), "100%");
    w->mnuPreviewFit[0]->trigger();
    EXPECT_EQ(w->ibMainBox.image().size(), whole);

    // The edit view works on the whole picture.
    click("dunes.png");
    click("tall.jpg");
    ASSERT_TRUE(b->fncShowsReduced());
    w->CmdPreviewEdit->click();
    EXPECT_EQ(w->fncViewState(), frmMain::ViewState::Edit);
    EXPECT_EQ(w->ibMainBox.image().size(), whole);
    EXPECT_EQ(modProcessTasks::gOriginalImage.size(), whole);
    w->CmdPreviewEdit->click();
    ASSERT_EQ(w->fncViewState(), frmMain::ViewState::Explorer);

    // "Optimized" with a task list shows what the batch makes of the whole photo at once.
    confirmVerticalFlip(*w);
    w->mnuPreviewType[1]->trigger();
    click("dunes.png");
    click("tall.jpg");
    EXPECT_FALSE(b->fncShowsReduced());
    EXPECT_EQ(w->ibMainBox.image(), b->preview().gOriginalImage.image.mirrored(false, true));
    EXPECT_EQ(w->ibMainBox.image().size(), whole);
}

TEST_F(BrowseWindowTest, AJpegUnderAnotherNameAJpeg2000AndAPngPhotoFillThePaneFirstAndComeWhole) {
    QTemporaryDir folder;
    const QSize whole(2400, 1800);
    const QImage upright = testsupport::quarteredPicture(whole);
    QFile jpe(folder.filePath(QStringLiteral("tall.jpg_original")));
    ASSERT_TRUE(jpe.open(QIODevice::WriteOnly));
    jpe.write(testsupport::orientedJpeg(upright, 6));
    jpe.close();
    fixtures::writeJpeg2000(folder.filePath(QStringLiteral("wide.jp2")), upright, false);
    ASSERT_TRUE(upright.save(folder.filePath(QStringLiteral("wide.png"))));
    ASSERT_TRUE(QFile::copy(photos.path(QStringLiteral("dunes.png")),
                            folder.filePath(QStringLiteral("dunes.png"))));
    startAndList(folder.path());
    const QWidget* pane = w->PicViewImage;
    const QSize fitted =
        PreviewLoader::fncFittedSize(whole, pane->size() * pane->devicePixelRatioF());
    for (const char* name : {"tall.jpg_original", "wide.jp2", "wide.png"}) {
        SCOPED_TRACE(name);
        const int row = folderRow(QString::fromLatin1(name));
        b->subShowClickedRow(w->lvFolderModel, row);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
        ASSERT_TRUE(b->fncShowsReduced());
        const QImage first = w->ibMainBox.image();
        EXPECT_LT(first.width(), whole.width());
        EXPECT_GE(first.width(), fitted.width());
        EXPECT_GE(first.height(), fitted.height());
        EXPECT_EQ(testsupport::quartersWrong(first), QString());
        // The row and the panel tell the whole picture's size.
        EXPECT_TRUE(panel("resolution").startsWith(QStringLiteral("2400 x 1800")))
            << panel("resolution").toStdString();

        // "Actual Size" brings the whole picture in.
        w->mnuPreviewFit[1]->trigger();
        EXPECT_FALSE(b->fncShowsReduced());
        EXPECT_EQ(w->ibMainBox.image().size(), whole);
        EXPECT_EQ(testsupport::quartersWrong(w->ibMainBox.image()), QString());
        w->mnuPreviewFit[0]->trigger();
        b->subShowClickedRow(w->lvFolderModel, folderRow(QStringLiteral("dunes.png")));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
    }
}

// The preview's first picture of a photo whose file carries a wide-gamut profile (a JPEG larger
// than the pane, decoded reduced; a PNG through the image loader; a TIFF) is in the screen's
// colours, as ImageMagick converts the file to sRGB, while the box keeps the file's own numbers
// for what is saved.
TEST_F(BrowseWindowTest, AWideGamutPhotoIsPreviewedInTheScreensColours) {
    QTemporaryDir folder;
    const QImage numbers = testsupport::colourQuadrants(1600);
    QImage carrier = numbers;
    carrier.setColorSpace(QColorSpace::fromIccProfile(testsupport::proPhotoProfile(2)));
    ASSERT_TRUE(carrier.save(folder.filePath(QStringLiteral("wide.jpg")), "JPEG", 95));
    ASSERT_TRUE(carrier.save(folder.filePath(QStringLiteral("wide.png"))));
    if (testsupport::runProgram(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("convert \"$0\" \"$1\" && echo ok"),
             folder.filePath(QStringLiteral("wide.png")),
             folder.filePath(QStringLiteral("wide.tif"))}) != QLatin1String("ok"))
        GTEST_SKIP() << "ImageMagick is not installed";

    startAndList(folder.path());
    for (const char* name : {"wide.jpg", "wide.png", "wide.tif"}) {
        SCOPED_TRACE(name);
        const QImage reference =
            testsupport::imageMagickInSrgb(folder.filePath(QLatin1String(name)));
        ASSERT_FALSE(reference.isNull());
        b->subShowClickedRow(w->lvFolderModel, folderRow(QLatin1String(name)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return b->fncPreviewSettled(); }, testsupport::kWorkerWaitMs));
        ASSERT_TRUE(w->ibMainBox.HasImage());
        w->ibMain->renderedView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ibMain->convertingColours(); }));
        const QImage shown = w->ibMain->renderedView();
        const QSize size(w->ibMainBox.ViewWidth(), w->ibMainBox.ViewHeight());
        for (const double x : {0.25, 0.75})
            for (const double y : {0.25, 0.75}) {
                const QRgb seen = shown.pixel(int(size.width() * x), int(size.height() * y));
                EXPECT_TRUE(
                    testsupport::nearColour(seen, testsupport::colourAt(reference, x, y), 3))
                    << std::hex << seen << " " << testsupport::colourAt(reference, x, y);
                EXPECT_TRUE(
                    testsupport::nearColour(testsupport::colourAt(w->ibMainBox.image(), x, y),
                                            testsupport::colourAt(numbers, x, y), 3));
            }
    }
}
