// Start-up, shutdown and the saved view of the main window.
#include "FolderFilePatterns.h"
#include "FolderTree.h"
#include "MainWindowFixture.h"
#include "MainWindowWidgets.h"
#include "ModalDriver.h"
#include "Splitter.h"
#include "TempFolderCleanup.h"
#include "frmSettings.h"
#include "isExplorerBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// Creates or truncates the file and writes one byte; a failed open returns only from this helper.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST_F(MainWindowTest, StartsWithItsPanesTaskChooserAndStatusPanelsAndSavesOnClose) {
    // With no settings file yet, start() takes the first-start path and close must create the
    // file.
    ASSERT_FALSE(QFileInfo::exists(settingsFile()));
    frmMain& w = start();
    EXPECT_FALSE(w.fncRefused());

    // Each of the five panes must be shown and larger than 100 pixels both ways; the object name
    // labels any failure.
    for (QWidget* pane : {w.picBrowse, w.picView, w.PicMetadata, w.PicFolder, w.PicQueue}) {
        EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
        EXPECT_GT(pane->width(), 100) << pane->objectName().toStdString();
        EXPECT_GT(pane->height(), 100) << pane->objectName().toStdString();
    }
    // Top row browse, preview, metadata; bottom row folder and basket.
    const auto at = [&w](QWidget* pane) { return pane->mapTo(&w, QPoint(0, 0)); };
    EXPECT_LT(at(w.picBrowse).x(), at(w.picView).x());
    EXPECT_LT(at(w.picView).x(), at(w.PicMetadata).x());
    EXPECT_LT(at(w.PicFolder).x(), at(w.PicQueue).x());
    EXPECT_LT(at(w.picBrowse).y(), at(w.PicFolder).y());
    EXPECT_EQ(w.fncViewState(), frmMain::ViewState::Explorer);

    const auto& special = w.eb->model().m_SpecialGroup;
    EXPECT_EQ(special.sCaption, QStringLiteral("Tasks Chart"));
    const QStringList keys{"Resize",   "Canvas",  "Crop",  "Rotate",     "Flip", "Invert",
                           "Contrast", "Sharpen", "Blur",  "Brightness", "Text", "Watermark",
                           "Mask",     "Shadow",  "Frame", "RedEye"};
    // The size is asserted before the loop so that Items[i] and keys[i] stay in range for i from 0
    // to 15.
    ASSERT_EQ(special.Items.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(special.Items[i].sKey, keys[i]);
        EXPECT_GT(special.Items[i].iIcon, 0) << keys[i].toStdString();
    }
    // Index 11 has the key "Watermark" but a longer caption, so key and caption are checked apart.
    EXPECT_EQ(special.Items[11].sCaption, QStringLiteral("Watermark/Merge"));
    // With the group count asserted as 2, the groups are read at indices 1 and 2.
    ASSERT_EQ(w.eb->model().groupCount(), 2);
    EXPECT_EQ(w.eb->model().m_Groups[1].sKey, QStringLiteral("Dialog"));
    EXPECT_EQ(w.eb->model().m_Groups[2].sKey, QStringLiteral("Editing"));

    const QStringList panels{"filename", "pages",  "resolution", "queue",
                             "metadata", "folder", "status"};
    // ASSERT rather than EXPECT, since the lines below call text() on these panels and a null one
    // would crash.
    for (const QString& key : panels)
        ASSERT_NE(w.sbPanel(key), nullptr) << key.toStdString();
    EXPECT_EQ(w.sbPanel("queue")->text(), QStringLiteral("No files in basket"));
    EXPECT_EQ(w.sbPanel("filename")->text(), QStringLiteral("No file selected"));
    EXPECT_EQ(w.sbPanel("status")->text(), QStringLiteral("100%"));
    EXPECT_TRUE(w.sbPanel("queue")->hasPicture());
    // The first start opens the tree among the user's photos, never in the program's folder.
    EXPECT_NE(QDir(w.ftvBrowse->Path()), QDir(modAppPaths::fncAppPath()));

    // Fixed lists of the task panels.
    EXPECT_EQ(w.comboFontSize->count(), 93);
    EXPECT_EQ(w.comboFontSize->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(w.cboPosition->itemText(9), QStringLiteral("Mouse-Click Position"));

    // Closing writes the settings file; an empty reports list means no step of start or shutdown
    // recorded an error.
    closeWindow();
    EXPECT_TRUE(QFileInfo(settingsFile()).isFile());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// HOME and XDG_CONFIG_HOME point into a temporary folder, so both the default photo folder and the
// settings file are found there.
TEST_F(MainWindowTest, FirstStartOpensThePicturesFolderElseHome) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    QDir(home.path()).mkdir(QStringLiteral("Pictures"));
    // The cases run in order: first with a Pictures folder, then with it removed, which must fall
    // back to the home folder itself.
    const struct {
        bool pictures;
        QString expected;
    } cases[] = {{true, home.filePath(QStringLiteral("Pictures"))}, {false, home.path()}};
    for (const auto& c : cases) {
        if (!c.pictures)
            QDir(home.filePath(QStringLiteral("Pictures"))).removeRecursively();
        // Removing the file and resetting gSetup makes each start a first start again.
        QFile::remove(settingsFile());
        modINI::gSetup = SetupRecord();
        frmMain& w = start();
        EXPECT_EQ(QDir(w.ftvBrowse->Path()), QDir(c.expected)) << w.ftvBrowse->Path().toStdString();
        closeWindow();
    }
    // Once chosen, the stored folder is where the next start opens.
    EXPECT_EQ(QDir(readSettings().FolderTreeSettings.LastFolder), QDir(home.path()));
    // The old environment is restored; XDG_CONFIG_HOME is unset when it was empty before, rather
    // than being left set to an empty value.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MainWindowTest, SecondCopyIsRefusedWithTheMessageAndLeavesTheSettingsAlone) {
    frmMain& first = start();
    {
        // A second window is built while the first still runs; it must refuse with exactly one
        // critical message.
        frmMain second;
        EXPECT_TRUE(second.fncRefused());
        ASSERT_EQ(dialogs.messages.size(), 1);
        const shell::MessageRequest& box = dialogs.messages.first();
        EXPECT_EQ(box.text, QStringLiteral("There is already an instance of Quillomar running!\r\n"
                                           "Multiple instance is unsupported."));
        EXPECT_EQ(box.caption, QStringLiteral("Quillomar Photo Batch Processor"));
        EXPECT_EQ(box.icon, shell::MsgIcon::Critical);
        second.close();
    }
    // Neither copy has written settings yet: the refused one writes none, and the first writes
    // only when it closes.
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    // The first copy runs on unchanged.
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(frmMain::instance(), &first);
    closeWindow();
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
}

TEST_F(MainWindowTest, SplitterPositionsAndColumnWidthsSurviveARestart) {
    {
        frmMain& w = start();
        // Positions are percentages of the splitter; for example 40 on splLeft gives the folder
        // pane about 40 % of splLeft's width, checked to within 3 pixels at the end.
        w.splMain->setSplitterPosition(60);
        w.splRight->setSplitterPosition(25);
        w.splLeft->setSplitterPosition(40);
        w.splView->setSplitterPosition(65);
        w.lvFolder->header()->resizeSection(2, 77);
        w.lvPages->header()->resizeSection(0, 151);
        // Column 5 is not stored, so after the restart its width must differ from 333.
        w.lvPages->header()->resizeSection(5, 333); // "Description" is not kept
        w.lvExif->header()->resizeSection(0, 122);  // the value column fills the rest
        w.lvIPTC->header()->resizeSection(0, 88);
        w.mnuPreviewFit[1]->setChecked(true);
        closeWindow();
    }
    // The file is read between the two runs to prove the values went through it and not through
    // memory.
    const SetupRecord saved = readSettings();
    EXPECT_EQ(saved.SplitterSettings.Main, 60);
    EXPECT_EQ(saved.BasketViewSettings.ColumnWidths[0], 151);

    frmMain& w = start();
    EXPECT_EQ(w.splMain->SplitterPosition(), 60);
    EXPECT_EQ(w.splRight->SplitterPosition(), 25);
    EXPECT_EQ(w.splLeft->SplitterPosition(), 40);
    EXPECT_EQ(w.splView->SplitterPosition(), 65);
    EXPECT_EQ(w.lvFolder->header()->sectionSize(2), 77);
    EXPECT_EQ(w.lvPages->header()->sectionSize(0), 151);
    EXPECT_NE(w.lvPages->header()->sectionSize(5), 333);
    EXPECT_EQ(w.lvExif->header()->sectionSize(0), 122);
    EXPECT_EQ(w.lvIPTC->header()->sectionSize(0), 88);
    EXPECT_TRUE(w.mnuPreviewFit[1]->isChecked());
    EXPECT_FALSE(w.mnuPreviewFit[0]->isChecked());
    EXPECT_EQ(frmMain::fncButtonCaption(w.cmdPreviewView).trimmed(), QStringLiteral("Actual Size"));
    // The bottom row really is 40 % of the splitter's width.
    EXPECT_NEAR(w.PicFolder->width(), w.splLeft->width() * 0.4, 3);
}

// A position of 10 is at the lowest accepted value and must be kept as is, both on load and on the
// next save.
TEST_F(MainWindowTest, StoredLayoutAtTheMinimumIsKept) {
    SetupRecord record = defaults();
    record.SplitterSettings.Main = 10;
    record.SplitterSettings.Right = 10;
    record.BasketViewSettings.LastBasketPath = QStringLiteral("/somewhere/else.ibf");
    writeSettings(record);

    frmMain& w = start();
    EXPECT_EQ(w.splMain->SplitterPosition(), 10);
    EXPECT_EQ(w.splRight->SplitterPosition(), 10);
    EXPECT_EQ(w.gLastBasketPath, QStringLiteral("/somewhere/else.ibf"));
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
    closeWindow();
    EXPECT_EQ(readSettings().SplitterSettings.Main, 10);
    EXPECT_EQ(readSettings().SplitterSettings.Right, 10);
}

// One field out of range is reset alone: Main 300 becomes 70 while Left 40 stays, preview type 7
// falls back to entry 1, and column width -5 becomes 100 while 123 stays.
TEST_F(MainWindowTest, AValueThatCannotBeAppliedIsResetAloneAndTheFileIsKept) {
    SetupRecord record = defaults();
    record.SplitterSettings.Main = 300;
    record.SplitterSettings.Left = 40;
    record.PreviewMenuSettings.PreviewType = 7;
    record.PreviewMenuSettings.FitMode = 1;
    record.BasketViewSettings.ColumnWidths[1] = -5;
    record.BasketViewSettings.ColumnWidths[2] = 123;
    writeSettings(record);

    frmMain& w = start();
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(w.splMain->SplitterPosition(), 70);
    EXPECT_EQ(w.splLeft->SplitterPosition(), 40);
    EXPECT_TRUE(w.mnuPreviewType[1]->isChecked());
    EXPECT_TRUE(w.mPreviewOptimized);
    EXPECT_EQ(frmMain::fncButtonCaption(w.cmdPreviewType).trimmed(), QStringLiteral("Optimized"));
    EXPECT_TRUE(w.mnuPreviewFit[1]->isChecked());
    EXPECT_EQ(w.lvPages->header()->sectionSize(1), 100);
    EXPECT_EQ(w.lvPages->header()->sectionSize(2), 123);
    // The repair records no error and keeps the settings file.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(MainWindowTest, OriginalPreviewTypeAndTipsOff) {
    SetupRecord record = defaults();
    record.PreviewMenuSettings.PreviewType = 0;
    record.GeneralSettings.ShowTips = 0;
    writeSettings(record);
    frmMain& w = start();
    EXPECT_TRUE(w.mnuPreviewType[0]->isChecked());
    EXPECT_FALSE(w.mPreviewOptimized);
    EXPECT_EQ(frmMain::fncButtonCaption(w.cmdPreviewType).trimmed(), QStringLiteral("Original"));
    for (QWidget* c : {static_cast<QWidget*>(w.ftvBrowse), static_cast<QWidget*>(w.lvFolder),
                       static_cast<QWidget*>(w.lvExif), static_cast<QWidget*>(w.lvIPTC),
                       static_cast<QWidget*>(w.lvPages), w.PicViewImage})
        EXPECT_TRUE(c->toolTip().isEmpty()) << c->objectName().toStdString();
    // Turning tips back on in the global setup and calling subUpdateForm restores the tooltips, so
    // they follow gSetup each time the form updates.
    modINI::gSetup.GeneralSettings.ShowTips = 1;
    w.subUpdateForm();
    EXPECT_EQ(w.lvPages->toolTip(), QStringLiteral("List all added files or pages in the basket"));
    EXPECT_EQ(w.PicViewImage->toolTip(), QStringLiteral("Container for the preview file."));
}

// Files present before start survive; of those made during the run, only .tif, .TIFF and .jpg go,
// in any letter case, while .tmp and files without an extension stay.
TEST_F(MainWindowTest, ShutdownRemovesOnlyThePageFilesAndJpegsOfThisRun) {
    const QString temp = modAppPaths::fncTempFolder();
    touch(temp + "/earlier.jpg");
    touch(temp + "/earlier");
    start();
    touch(temp + "/page_1.tif");
    touch(temp + "/page_2.TIFF");
    touch(temp + "/batch.jpg");
    touch(temp + "/plugin.tmp");
    touch(temp + "/noextension");
    closeWindow();
    QStringList left = QDir(temp).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"earlier", "earlier.jpg", "noextension", "plugin.tmp"}));
}

// Remembering a folder that does not exist cleans nothing and reports 0.
TEST(TempFolderCleanup, MissingFolderAndLinksAreHarmless) {
    QTemporaryDir dir;
    TempFolderCleanup cleanup;
    cleanup.subRemember(dir.path() + "/absent");
    EXPECT_EQ(cleanup.fncClean(), 0);

    QTemporaryDir outside;
    touch(outside.path() + "/precious.jpg");
    cleanup.subRemember(dir.path());
    // A link named like a JPEG points outside the folder; cleaning reports 0 and the target file
    // must still exist.
    ASSERT_TRUE(QFile::link(outside.path() + "/precious.jpg", dir.path() + "/link.jpg"));
    EXPECT_EQ(cleanup.fncClean(), 0);
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/precious.jpg"));
}

TEST_F(MainWindowTest, FailedGatheringAtExitKeepsThePreviousFile) {
    SetupRecord record = defaults();
    record.SplitterSettings.View = 33;
    writeSettings(record);
    frmMain& w = start();
    w.splView->setSplitterPosition(44);
    // The header's maximum is raised first so the resize to 40000 is not capped and the value
    // really overflows the record's field.
    w.lvPages->header()->setMaximumSectionSize(100000);
    w.lvPages->header()->resizeSection(0, 40000); // beyond the record's 16-bit field
    closeWindow();
    // The overflow makes gathering fail at shutdown; the failure is reported under
    // "FrmMain.subEnd" and the old file keeps View 33 instead of 44.
    EXPECT_EQ(reports, QStringList{"FrmMain.subEnd"});
    EXPECT_EQ(readSettings().SplitterSettings.View, 33);
}

TEST(FolderTree, SettingThePathFromCodeRaisesTheSameEventAsAClick) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b"));
    FolderTree tree;
    tree.resize(300, 400);
    QSignalSpy changed(&tree, &FolderTree::PathChanged);
    // Setting the path from code emits PathChanged once with the new folder; a missing folder or a
    // file returns false and emits nothing.
    ASSERT_TRUE(tree.setPath(dir.path() + "/a/b"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(QDir(changed[0][0].toString()), QDir(dir.path() + "/a/b"));
    EXPECT_EQ(QDir(tree.Path()), QDir(dir.path() + "/a/b"));
    // A folder that is gone, or a file, leaves the selection alone.
    EXPECT_FALSE(tree.setPath(dir.path() + "/missing"));
    touch(dir.path() + "/file.jpg");
    EXPECT_FALSE(tree.setPath(dir.path() + "/file.jpg"));
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(tree.setPath(dir.path() + "/a"));
    EXPECT_EQ(changed.size(), 2);
    // Moving to another folder in the view (click or arrow keys) raises it as well.
    ASSERT_TRUE(QDir(dir.path()).mkpath("c"));
    auto* model = qobject_cast<QFileSystemModel*>(tree.model());
    ASSERT_NE(model, nullptr);
    const QModelIndex c = model->index(dir.path() + "/c");
    tree.show();
    tree.scrollTo(c);
    // The file system model fills in asynchronously, so scrolling is repeated until the row's
    // centre lies inside the viewport before clicking.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        tree.scrollTo(c);
        return tree.viewport()->rect().contains(tree.visualRect(c).center());
    }));
    // A real click on another folder raises the same signal, making three in all.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(c).center());
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(QDir(tree.Path()), QDir(dir.path() + "/c"));
}

TEST(FolderFilePatterns, ImageNamesMatchAndOthersDoNot) {
    // There are 36 patterns and "*.tga*" appears twice; trailing wildcards let "b.png.bak" match,
    // while "jpg" and "tif.doc" do not.
    EXPECT_EQ(folderpatterns::fncPatterns().size(), 36);
    EXPECT_EQ(folderpatterns::fncPatterns().count("*.tga*"), 2);
    const std::vector<std::pair<const char*, bool>> cases{
        {"photo.tiff", true}, {"photo.TIF", true},    {"scan.jpeg", true}, {"a.jp2", true},
        {"b.png.bak", true},  {"notes.txt", false},   {"jpg", false},      {"tif.doc", false},
        {"image.lbm", true},  {"archive.zip", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(folderpatterns::fncMatches(QString::fromLatin1(name)), expected) << name;
}

TEST_F(MainWindowTest, ClosingAlsoClosesTheWindowsOpenedDuringTheRun) {
    frmMain& w = start();
    // Both a dialog owned by the window and an unrelated top-level widget are open when the main
    // window closes.
    auto* status = new QWidget(&w, Qt::Dialog);
    status->show();
    QWidget other;
    other.show();
    closeWindow();
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
}

TEST_F(MainWindowTest, SettingsDialogAppliesItsChoicesToTheWindow) {
    frmMain& w = start();
    ASSERT_FALSE(w.lvPages->toolTip().isEmpty());
    // The handler is registered before the click, which opens the settings dialog modally; it
    // unticks tips, ticks full-row select and presses OK.
    shell::subWhenModal<frmSettings>([](frmSettings* dialog) {
        dialog->chkAllowTip->setChecked(false);
        dialog->chkFolderFullRowSelect->setChecked(true);
        dialog->cmdOK->click();
    });
    QTest::mouseClick(w.cmdBrowseSettings, Qt::LeftButton);
    // After OK the tooltips are gone and the folder list selects whole rows.
    EXPECT_TRUE(w.lvPages->toolTip().isEmpty());
    EXPECT_TRUE(w.ftvBrowse->toolTip().isEmpty());
    EXPECT_EQ(w.lvFolder->selectionBehavior(), QAbstractItemView::SelectRows);
}
