// View states, tabs, scrolling, header menus and the batch command dispatch of the main window.
#include "FolderTree.h"
#include "ImageBoxView.h"
#include "MainWindowFixture.h"
#include "MainWindowWidgets.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "Splitter.h"
#include "TestSupport.h"
#include "WebPages.h"
#include "frmHolders.h"
#include "isExplorerBar.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <stdexcept>

namespace {

// Only the number of rows matters to the batch checks; the model takes ownership of each new item.
void addBasketRows(frmMain& w, int count) {
    for (int i = 0; i < count; ++i)
        w.lvPagesModel.appendRow(new QStandardItem(QStringLiteral("image%1.jpg").arg(i)));
}

// Maps the widget's origin into window coordinates so widgets with different parents can be
// compared by rectangle.
QRect inWindow(const frmMain& w, const QWidget* c) {
    return QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
}

// Popups can be stacked, so each active one is closed in turn until none is left to catch the next
// click.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

TEST_F(MainWindowTest, TheThreeViewStatesSwitch) {
    frmMain& w = start();
    ASSERT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    EXPECT_FALSE(w.eb->isVisible());
    // With no image loaded yet, the preview box is hidden and the Edit button is off.
    EXPECT_FALSE(w.ibMain->isVisible());
    EXPECT_FALSE(w.CmdPreviewEdit->isEnabled());

    // A file without metadata detaches the metadata pane: the preview fills its splitter and
    // its scroll bar stops 10 pixels before the pane's edge.
    w.subShowMetadataPane(false, false);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::ExplorerDetached);
    EXPECT_EQ(w.picView->geometry(), QRect(QPoint(0, 0), w.splView->size()));
    EXPECT_EQ(w.vsbView->x() + w.vsbView->width(), w.picView->width() - 10);
    w.subShowMetadataPane(false, true);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    // Back in the Explorer state the scroll bar runs right up to the preview's edge, without the
    // 10-pixel gap.
    EXPECT_EQ(w.vsbView->x() + w.vsbView->width(), w.picView->width());
    // The preview is narrower than its splitter because it shares it with the attached metadata
    // pane again.
    EXPECT_LT(w.picView->width(), w.splView->width());

    const QImage photo = testsupport::makePhoto(800, 600);
    // A folder of the test's own: another run of the suite on the machine writes its own photo.
    const QTemporaryDir folder;
    const QString file = folder.filePath("viewstates.png");
    ASSERT_TRUE(photo.save(file));
    ASSERT_TRUE(w.ibMainBox.LoadFile(file));
    // The test goes on with the image already loaded; the file is not read again.
    QFile::remove(file);
    // Laying out again is what shows the preview box and enables Edit for the loaded image.
    w.subResize();
    EXPECT_TRUE(w.ibMain->isVisible());
    EXPECT_TRUE(w.CmdPreviewEdit->isEnabled());

    QTest::mouseClick(w.CmdPreviewEdit, Qt::LeftButton);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Edit);
    EXPECT_TRUE(w.eb->isVisible());
    // In Edit state the preview covers the whole central widget; the rectangles are compared in
    // window coordinates because their parents differ.
    EXPECT_EQ(inWindow(w, w.picView), inWindow(w, w.centralWidget()));
    // The image area ends exactly where its scroll bar and then the task chooser begin.
    EXPECT_EQ(w.PicViewImage->x() + w.PicViewImage->width(), w.vsbView->x());
    EXPECT_EQ(w.vsbView->x() + w.vsbView->width(), w.eb->x());
    // The button's caption flips to Finish; trimmed() ignores any padding around the text.
    EXPECT_EQ(w.CmdPreviewEdit->text().trimmed(), QStringLiteral("Finish"));

    QTest::mouseClick(w.CmdPreviewEdit, Qt::LeftButton);
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);
    EXPECT_FALSE(w.eb->isVisible());
    EXPECT_LT(w.picView->width(), w.splView->width());
    EXPECT_EQ(w.CmdPreviewEdit->text().trimmed(), QStringLiteral("Edit"));
}

TEST_F(MainWindowTest, MinimumSizeAndPreviewScrolling) {
    frmMain& w = start();
    // Later resizes lay out again but leave the tree where the user put it.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(w.ftvBrowse->setPath(elsewhere.path()));
    w.resize(900, 700);
    QCoreApplication::processEvents();
    // Canonical paths are compared so a symbolic link inside the temporary path does not fail the
    // check.
    EXPECT_EQ(QDir(w.ftvBrowse->Path()).canonicalPath(), QDir(elsewhere.path()).canonicalPath());
    w.resize(300, 200);
    // The window is never left smaller than 533 by 400; the wait lets the size settle through the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.width() >= 533 && w.height() >= 400; }));

    w.resize(1024, 768);
    const QImage big = testsupport::makePhoto(3000, 2000);
    const QTemporaryDir folder;
    const QString file = folder.filePath("scrolling.png");
    ASSERT_TRUE(big.save(file));
    ASSERT_TRUE(w.ibMainBox.LoadFile(file));
    QFile::remove(file);
    w.ibMainBox.setAutoZoom(false);
    // With auto zoom off and the zoom at 100, the image is drawn at its full 3000 by 2000 pixels,
    // larger than the view, so both scroll bars are needed.
    w.ibMainBox.setZoom(100);
    w.subResize();
    EXPECT_TRUE(w.vsbView->isEnabled());
    // The horizontal range is the image width less the visible width, e.g. an 800-pixel view gives
    // a maximum of 2200.
    EXPECT_EQ(w.hsbView->maximum(), 3000 - w.PicViewImage->contentsRect().width());
    w.vsbView->setValue(120);
    w.hsbView->setValue(70);
    // The preview box is moved by the negatives of the two scroll values.
    EXPECT_EQ(w.ibMain->pos(), QPoint(-70, -120));
}

TEST_F(MainWindowTest, PaneTabsSwitchTheirContents) {
    frmMain& w = start();
    w.tbsBrowse->setCurrentIndex(1);
    EXPECT_TRUE(w.lvEdit->isVisible());
    EXPECT_FALSE(w.picFileSystem->isVisible());
    EXPECT_EQ(w.lblBrowse->text(), QStringLiteral("Task Basket"));
    w.tbsBrowse->setCurrentIndex(0);
    EXPECT_FALSE(w.lvEdit->isVisible());
    EXPECT_EQ(w.lblBrowse->text(), QStringLiteral("Browse File System"));

    w.tbsMetadata->setCurrentIndex(1);
    // The global gMetadataTab follows the metadata tab that is shown.
    EXPECT_EQ(modMetadata::gMetadataTab, 1);
    EXPECT_TRUE(w.lvIPTC->isVisible());
    EXPECT_TRUE(w.picIPTCBar->isVisible());
    EXPECT_FALSE(w.lvExif->isVisible());
    w.tbsMetadata_Click(); // the same tab again changes nothing
    EXPECT_EQ(modMetadata::gMetadataTab, 1);
    // The IPTC list takes the EXIF list's place exactly, so switching tabs swaps them in place.
    EXPECT_EQ(w.lvIPTC->geometry(), w.lvExif->geometry());
    w.tbsMetadata->setCurrentIndex(0);
    EXPECT_EQ(modMetadata::gMetadataTab, 0);
    EXPECT_TRUE(w.picEXIFBar->isVisible());
}

TEST_F(MainWindowTest, PaneHeadersPopTheirMenusBelowThemselves) {
    frmMain& w = start();
    // For each case, prepare picks the tab first, and expected is the menu the label should pop,
    // or nullptr where no menu should appear.
    struct Case {
        HeaderLabel* label;
        std::function<void()> prepare;
        QMenu* expected;
    };
    const std::vector<Case> cases{
        {w.lblBrowse, [&] { w.tbsBrowse->setCurrentIndex(0); }, nullptr},
        {w.lblBrowse, [&] { w.tbsBrowse->setCurrentIndex(1); },
         w.frameDummy()->mnuTaskBasketParent},
        {w.lblMetadata, [&] { w.tbsMetadata->setCurrentIndex(0); }, w.frameDummy()->mnuEXIFParent},
        {w.lblMetadata, [&] { w.tbsMetadata->setCurrentIndex(1); }, w.frameDummy()->mnuIPTCParent},
        {w.lblQueue, [] {}, w.dummy()->mnuBatchParent},
        {w.Label4, [] {}, w.mnuPreviewParent},
        {w.lblFolder, [] {}, nullptr},
    };
    for (const Case& c : cases) {
        c.prepare();
        // Clearing the last popup keeps a menu from an earlier case from passing this one.
        w.mLastPopup = nullptr;
        QTest::mouseClick(c.label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(w.mLastPopup.data(), c.expected) << c.label->objectName().toStdString();
        if (c.expected) {
            const QRect label = inWindow(w, c.label);
            // QRect::bottom() is the last row inside the label, so the menu opens on the first row
            // just below it, at its left edge.
            EXPECT_EQ(w.mLastPopupPos, QPoint(label.left(), label.bottom() + 1));
        }
        // An open menu would catch the next case's click, so every popup is closed first.
        closePopups();
    }
    EXPECT_TRUE(w.mnuPreviewFitParent->menuAction()->isVisible());
    EXPECT_EQ(w.dummy()->mnuBatch[0]->text(),
              QStringLiteral("Save images into JPEG files in batch"));
}

// What the dispatcher does for each batch command with baskets of 0, 1 and 2 images.
TEST_F(MainWindowTest, BatchCommandsNeedTheImagesTheyCanWorkOn) {
    frmMain& w = start();
    QStringList ran;
    // record gives a handler that appends its name; name points to a string literal, so it stays
    // valid inside the lambda.
    const auto record = [&ran](const char* name) { return [&ran, name] { ran << name; }; };
    // The options stub sets Proceed, so the dispatcher goes on to the save as if the user had
    // confirmed.
    w.Commands.batchSaveOptions = [] { modINI::gSetup.BatchSaveSettings.Proceed = true; };
    w.Commands.batchSave = [&ran](frmStatus*) { ran << "save"; };
    w.Commands.webAlbum = record("album");
    w.Commands.screensaver = record("screensaver");
    w.Commands.slideShow = record("slideshow");
    w.Commands.acquire = record("acquire");
    w.Commands.capture = record("capture");
    w.Commands.batchPrint = record("print");
    // Once every command has a handler, refreshing enables all the batch buttons, as the next loop
    // checks.
    w.subRefreshCommands();
    for (QPushButton* b : w.cmdBatch)
        EXPECT_TRUE(b->isEnabled());

    // The names are in the same order as the buttons in cmdBatch.
    const QStringList names{"save",    "album",   "screensaver", "slideshow",
                            "acquire", "capture", "print"};
    const QString needOne = "You need at least 1 image in the basket to use this feature!";
    const QString needTwo = "You need at least 2 images in the basket to use this feature!";
    // basket size -> message expected for each index ("" when it runs)
    const std::array<std::array<QString, 7>, 3> expected{{
        {needOne, needOne, needTwo, needTwo, "", "", needOne},
        {"", "", needTwo, needTwo, "", "", ""},
        {"", "", "", "", "", "", ""},
    }};
    for (int rows = 0; rows < 3; ++rows) {
        // The basket is emptied before each size so exactly rows images are in it.
        w.lvPagesModel.removeRows(0, w.lvPagesModel.rowCount());
        addBasketRows(w, rows);
        for (int index = 0; index < 7; ++index) {
            ran.clear();
            // Both records are cleared so each click is judged on its own.
            dialogs.messages.clear();
            QTest::mouseClick(w.cmdBatch[index], Qt::LeftButton);
            const QString want = expected[rows][index];
            SCOPED_TRACE(QStringLiteral("rows %1 index %2").arg(rows).arg(index).toStdString());
            if (want.isEmpty()) {
                EXPECT_EQ(ran, QStringList{names[index]});
                EXPECT_TRUE(dialogs.messages.isEmpty());
            } else {
                EXPECT_TRUE(ran.isEmpty());
                // ASSERT stops the test here, so a wrong message is not also checked for its icon.
                ASSERT_EQ(dialogs.messageTexts(), QStringList{want});
                EXPECT_EQ(dialogs.messages.first().icon, shell::MsgIcon::Information);
            }
        }
    }
    // The "Save Batch" menu reaches the same commands.
    ran.clear();
    // The basket still holds 2 images from the last pass, so print passes its 1-image check
    // through the menu too.
    w.dummy()->mnuBatch[5]->trigger();
    w.dummy()->mnuBatch[8]->trigger();
    // Menu items 5 and 8 run print and capture, in the order they were triggered.
    EXPECT_EQ(ran, (QStringList{"print", "capture"}));
}

TEST_F(MainWindowTest, CommandsWithoutTheirWindowAreDisabled) {
    frmMain& w = start();
    for (QPushButton* b : w.cmdBatch)
        EXPECT_FALSE(b->isEnabled());
    // The basket's own commands (items 10 to 13) come with the main window itself.
    for (int i = 0; i < int(w.dummy()->mnuBatch.size()); ++i) {
        const QAction* a = w.dummy()->mnuBatch[i];
        // Separators carry no command, so only real items are checked.
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isEnabled(), i >= 10 && i <= 13) << a->text().toStdString();
        }
    }
    EXPECT_FALSE(w.cmdEXIFBar[0]->isEnabled());
    // The task basket's commands come with the main window's edit view.
    EXPECT_TRUE(w.frameDummy()->mnuTaskBasket[0]->isEnabled());
    EXPECT_TRUE(w.cmdBrowseSettings->isEnabled());
    EXPECT_TRUE(w.cmdBrowseAbout->isEnabled());
    // Clicking a disabled command does nothing at all.
    w.subGenerateDocument(0);
    // With the commands disabled, even index 0, which warns on an empty basket when enabled, shows
    // no message at all.
    w.subGenerateDocument(4);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A batch that ends by an exception is reported, and leaves no status window and no job behind.
TEST_F(MainWindowTest, BatchSaveEndingByAnExceptionClosesTheStatusWindow) {
    frmMain& w = start();
    addBasketRows(w, 1);
    QStringList reports;
    // subSetErrorSink hands back the sink in place before, which is restored below.
    const auto previous = modGlobalErrorHandling::subSetErrorSink(
        [&reports](const modGlobalErrorHandling::ErrorReport& r) { reports << r.routine; });
    w.Commands.batchSaveOptions = [] { modINI::gSetup.BatchSaveSettings.Proceed = true; };
    w.Commands.batchSave = [](frmStatus*) { throw std::runtime_error("out of memory"); };
    w.subRefreshCommands();
    QTest::mouseClick(w.cmdBatch[0], Qt::LeftButton);
    // The old sink is put back before any check, so a failing check cannot leave a sink pointing
    // at the local list.
    modGlobalErrorHandling::subSetErrorSink(previous);
    // The exception is reported once, under the routine that ran the save.
    EXPECT_EQ(reports, QStringList{QStringLiteral("FrmMain.subSaveAsSinglePage")});
    EXPECT_FALSE(w.fncLongJobRunning());
    // Proceed is reset even though the save ended by an exception.
    EXPECT_FALSE(modINI::gSetup.BatchSaveSettings.Proceed);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->inherits("frmStatus") && top->isVisible());
}

TEST_F(MainWindowTest, BatchSaveRunsOnlyWhenStartedAndBlocksOtherJobsMeanwhile) {
    frmMain& w = start();
    addBasketRows(w, 1);
    bool proceed = false;
    int saves = 0;
    // The flag is read by reference at each click, so the test decides per click whether the
    // options are confirmed.
    w.Commands.batchSaveOptions = [&proceed] {
        modINI::gSetup.BatchSaveSettings.Proceed = proceed;
    };
    // Inside the running save every other command is checked to be disabled.
    w.Commands.batchSave = [&](frmStatus* status) {
        ++saves;
        EXPECT_NE(status, nullptr);
        EXPECT_TRUE(w.fncLongJobRunning());
        for (QPushButton* b : w.cmdBatch)
            EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(w.dummy()->mnuBatch[0]->isEnabled());
        EXPECT_FALSE(w.cmdPagesNew->isEnabled());
        EXPECT_FALSE(w.eb->isEnabled());
        EXPECT_FALSE(w.cmdEditBar[1]->isEnabled());
        // A second job asked for meanwhile (say from the menu) does not start.
        w.dummy()->mnuBatch[0]->trigger();
        w.subGenerateDocument(0);
    };
    // With handlers set, these controls are available, so being disabled during the save and
    // enabled after it comes from the job.
    w.Commands.basketNew = [] {};
    w.Commands.editBar = [](int) {};
    w.subRefreshCommands();

    // With proceed false the options are cancelled and no save runs.
    QTest::mouseClick(w.cmdBatch[0], Qt::LeftButton); // cancelled in the options
    EXPECT_EQ(saves, 0);
    proceed = true;
    QTest::mouseClick(w.cmdBatch[0], Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    // Proceed is reset after the save, so the next one asks again.
    EXPECT_FALSE(modINI::gSetup.BatchSaveSettings.Proceed);
    EXPECT_FALSE(w.fncLongJobRunning());
    EXPECT_TRUE(w.cmdBatch[0]->isEnabled());
    EXPECT_TRUE(w.cmdPagesNew->isEnabled());
    EXPECT_TRUE(w.eb->isEnabled());
    // The status window is gone again.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->inherits("frmStatus") && top->isVisible());
}

TEST_F(MainWindowTest, HelpMenuAndProgressBar) {
    // The tutorial address adds action=tutorial to the query, keeping existing items and encoding
    // the space as %20.
    EXPECT_EQ(frmMain::fncTutorialAddress("https://quillomar.example/"),
              QStringLiteral("https://quillomar.example/?action=tutorial"));
    EXPECT_EQ(frmMain::fncTutorialAddress("https://quillomar.example/start?lang=en&x=a b"),
              QStringLiteral("https://quillomar.example/start?lang=en&x=a%20b&action=tutorial"));

    frmMain& w = start();
    QList<QUrl> opened;
    // The replaced opener records each address and reports success, so nothing is really opened.
    const auto previous = shell::subSetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QTest::mouseClick(w.cmdBrowseAbout, Qt::LeftButton);
    EXPECT_EQ(w.mLastPopup.data(), w.mnuAboutParent);
    closePopups();
    // The manual installed beside the program opens at its first page.
    EXPECT_EQ(QFileInfo(w.fncHelpFile()).absolutePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/manual"));
    ASSERT_TRUE(QFileInfo(w.fncHelpFile()).isFile());
    // Item 3 opens the manual file.
    w.mnuAbout[3]->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    // With no web address set up, the web commands say how to set one and open nothing.
    w.mnuAbout[0]->trigger();
    w.mnuAbout[1]->trigger();
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(dialogs.messageTexts()[0], shell::fncNoWebAddressMessage());
    EXPECT_EQ(dialogs.messageTexts()[1], shell::fncNoWebAddressMessage());
    ASSERT_TRUE(shell::subSaveSetting("Quillomar", "Links", "WebAddress", "https://photos.test/"));
    w.mnuAbout[0]->trigger();
    ASSERT_EQ(opened.size(), 2);
    // The first address opened is still the manual, and the tutorial follows it.
    EXPECT_EQ(opened[0].toLocalFile(), w.fncHelpFile());
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("action"), QStringLiteral("tutorial"));
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    // No browser and no viewer: each command says so.
    shell::subSetUrlOpener([](const QUrl&) { return false; });
    for (int item : {0, 1, 3})
        w.mnuAbout[item]->trigger();
    // mid(2) skips the two messages given before the web address was set.
    const QStringList told = dialogs.messageTexts().mid(2);
    ASSERT_EQ(told.size(), 3);
    EXPECT_TRUE(told[0].contains(QStringLiteral("action=tutorial")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("No web browser")));
    EXPECT_TRUE(told[2].contains(w.fncHelpFile()));
    shell::subSetUrlOpener(previous);
    // The web address is removed so later tests start without one.
    shell::subDeleteSetting("Quillomar", "Links");

    modMain::gCancel = false;
    w.pbQueue->show();
    QTest::mouseClick(w.pbQueue, Qt::LeftButton);
    EXPECT_TRUE(modMain::gCancel);
    // gCancel is reset so it does not cancel work in later tests.
    modMain::gCancel = false;
}

// Where the desktop's opener starts but finds no browser, each page of the Help menu says so, with
// the opener's reason and the address or file it was asked for, instead of doing nothing; the
// manual adds the folder of its pages.
TEST_F(MainWindowTest, HelpPagesWithoutABrowserSayWhy) {
    const testsupport::OpenerWithoutBrowser opener;
    // The one set before comes back in previous and is put back at the end of the test.
    const auto previous = shell::subSetUrlOpener({});
    ASSERT_TRUE(shell::subSaveSetting("Quillomar", "Links", "WebAddress", "https://photos.test/"));

    frmMain& w = start();
    ASSERT_TRUE(QFileInfo(w.fncHelpFile()).isFile());
    const QString pages = QFileInfo(w.fncHelpFile()).absolutePath();
    // For each menu item, names is the address or file its message must name, and also is any
    // extra text; an empty also always matches, since every string contains the empty string.
    const struct {
        const char* item;
        QString names;
        QString also;
    } cases[] = {
        {"Online tutorials", QStringLiteral("https://photos.test/?action=tutorial"), {}},
        {"Visit Home Page", QStringLiteral("https://photos.test/"), {}},
        {"Help Manual", w.fncHelpFile(), pages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        dialogs.messages.clear();
        // Through the Help button and its menu, as the user goes.
        QTest::mouseClick(w.cmdBrowseAbout, Qt::LeftButton);
        QMenu* menu = w.mnuAboutParent;
        // The menu shows through the event loop, so the test waits for it before looking up its
        // items.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QAction* item = nullptr;
        // The item is found by its text; if two items had the same text, the last one would be
        // chosen.
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(c.item))
                item = action;
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // The message can come some time after the click, so the wait runs up to 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, 10000));
        ASSERT_EQ(dialogs.messageTexts().size(), 1);
        const QString told = dialogs.messageTexts().constFirst();
        for (const QString& part : {QStringLiteral("could not be opened"),
                                    QStringLiteral("No web browser could be started"),
                                    QStringLiteral("status 3"), c.names, c.also})
            EXPECT_TRUE(told.contains(part)) << told.toStdString();
        // The menu is closed so the next case's click on the Help button opens it fresh.
        closePopups();
    }
    shell::subSetUrlOpener(previous);
    shell::subDeleteSetting("Quillomar", "Links");
}
