// The pictures of the user manual, taken of the window as this build draws it and written over the
// pictures of the manual installed beside the program (and, when asked, of the source tree's), so
// the manual shows the window as it is. They are taken on a sample folder with neutral names, with
// the folder tree starting at the sample's parent so no folder of the machine shows.
#include "AcquireOptionsDialog.h"
#include "EditViewFixture.h"
#include "FolderTree.h"
#include "MainWindowOutputs.h"
#include "SaneTestDevice.h"
#include "ScanSession.h"
#include "SourceCommands.h"
#include "TestSupport.h"
#include "frmAlbum.h"
#include "frmCapture.h"
#include "frmGreetingDemo.h"
#include "frmHolders.h"
#include "frmMainMetadata.h"
#include "frmSaveAdvanced.h"
#include "frmSaveSinglePage.h"
#include "frmScreensaverDemo.h"
#include "frmSettings.h"
#include "frmSlideShow.h"
#include "frmTwain.h"
#include "isExplorerBar.h"
#include "modINI.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>

namespace {

QDir manualFolder() {
    return QDir(QStringLiteral(QUILLOMAR_MANUAL_SOURCE));
}

// Every picture the manual shows, by its path inside the manual.
const QSet<QString> kPicturesMadeHere{
    QStringLiteral("images/browse.png"), QStringLiteral("images/edit-view.png"),
    QStringLiteral("images/album.png"), QStringLiteral("images/package-slideshow.png")};

// The src values of the img elements of every page.
QSet<QString> picturesShown() {
    static const QRegularExpression image(QStringLiteral("<img\\b[^>]*\\bsrc\\s*=\\s*\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    QSet<QString> shown;
    for (QDirIterator it(manualFolder().path(), {QStringLiteral("*.html")}, QDir::Files);
         it.hasNext();) {
        QFile page(it.next());
        EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
        const QString text = QString::fromUtf8(page.readAll());
        for (const QRegularExpressionMatch& match : image.globalMatch(text))
            shown.insert(match.captured(1));
    }
    return shown;
}

// The texts a page sets in <em>: the captions of the controls it tells the user to use.
QSet<QString> emphasised(const QString& page) {
    static const QRegularExpression em(QStringLiteral("<em>([^<]*)</em>"));
    QFile file(manualFolder().filePath(page));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    QSet<QString> texts;
    for (const QRegularExpressionMatch& match : em.globalMatch(QString::fromUtf8(file.readAll())))
        texts.insert(match.captured(1).simplified());
    return texts;
}

// The captions of a window's buttons, radio buttons and check boxes as it stands.
QSet<QString> captions(const QWidget& window) {
    QSet<QString> texts;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts.insert(button->text().remove(QLatin1Char('&')).simplified());
    return texts;
}

// A text as the manual quotes it: without its shortcut mark, its closing colon or markup.
void addText(QSet<QString>& texts, const QString& text) {
    QString plain =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    plain = plain.remove(QLatin1Char('&')).simplified();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    if (!plain.isEmpty())
        texts.insert(plain);
}

void addMenuTexts(QSet<QString>& texts, const QMenu& menu) {
    addText(texts, menu.title());
    for (const QAction* action : menu.actions()) {
        addText(texts, action->text());
        if (action->menu())
            addMenuTexts(texts, *action->menu());
    }
}

// Every text a window and its children show, shown now or in another state: captions, labels,
// titles, tabs, list entries, tool tips and menu entries.
QSet<QString> shownTexts(const QWidget& window) {
    QSet<QString> texts;
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        addText(texts, widget->windowTitle());
        addText(texts, widget->toolTip());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            addText(texts, button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            addText(texts, label->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            addText(texts, group->title());
        else if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            addText(texts, line->text());
        else if (const auto* menu = qobject_cast<const QMenu*>(widget))
            addMenuTexts(texts, *menu);
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                addText(texts, tabs->tabText(i));
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                addText(texts, combo->itemText(i));
    }
    return texts;
}

// The names a page puts in double quotes: the window's texts it tells the reader to look for.
QStringList quotedNames(const QString& page) {
    QFile file(manualFolder().filePath(page));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString text =
        QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText();
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QStringList names;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text))
        names << match.captured(1).simplified();
    return names;
}

} // namespace

class ManualPictures : public EditViewTest {
  protected:
    void SetUp() override {
        EditViewTest::SetUp();
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        ASSERT_TRUE(sample.isValid());
        pictures = sample.path();
        for (const char* folder : {"Birthday", "Garden", "Holiday 2026"})
            ASSERT_TRUE(QDir(pictures).mkpath(QString::fromLatin1(folder)));
        photos = pictures + QStringLiteral("/Holiday 2026");
        writePhoto(QStringLiteral("beach.jpg"), 1200, 800, 1);
        writePhoto(QStringLiteral("harbour.jpg"), 1200, 800, 2);
        writePhoto(QStringLiteral("old town.jpg"), 800, 1200, 3);
        writePhoto(QStringLiteral("sunset.jpg"), 1200, 800, 4);
    }

    // The window as the program assembles it, so the pictures show every command of the panes
    // available, as the user sees them.
    frmMain& startWholeWindow() {
        frmMain& w = start();
        subPlugOutputCommands(w);
        subPlugSourceCommands(w);
        EXPECT_NE(subPlugMetadataPanel(w), nullptr);
        return w;
    }

    // The tree shows the sample's folders only.
    void showSampleFoldersOnly() {
        auto* tree = window->ftvBrowse;
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(model, nullptr);
        tree->setRootIndex(model->index(pictures));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(pictures)) == 3; }));
        tree->selectionModel()->setCurrentIndex(model->index(photos),
                                                QItemSelectionModel::ClearAndSelect);
    }

    static void save(QWidget& widget, const QString& picture) {
        ASSERT_TRUE(kPicturesMadeHere.contains(picture)) << picture.toStdString();
        widget.show();
        QCoreApplication::processEvents();
        const QImage shot = widget.grab().toImage();
        for (const QDir& manual : picturesFolders()) {
            const QString path = manual.filePath(picture);
            ASSERT_TRUE(shot.save(path)) << path.toStdString();
        }
    }
    // The manual installed beside the program always gets the pictures of this build; the source
    // tree's copies are refreshed only when asked (QUILLOMAR_UPDATE_MANUAL=1), so a test run leaves
    // the checkout as it was.
    static QList<QDir> picturesFolders() {
        QList<QDir> folders{QDir(QStringLiteral(QUILLOMAR_MANUAL_INSTALLED))};
        if (qEnvironmentVariableIntValue("QUILLOMAR_UPDATE_MANUAL") == 1)
            folders << manualFolder();
        for (const QDir& folder : folders)
            folder.mkpath(QStringLiteral("images"));
        return folders;
    }

    // Named so that the folder the status bar shows reads as a photo folder.
    QTemporaryDir sample{QDir::tempPath() + QStringLiteral("/Pictures-XXXXXX")};
    QString pictures;
};

TEST_F(ManualPictures, EveryPictureTheManualShowsIsTakenHere) {
    EXPECT_EQ(picturesShown(), kPicturesMadeHere);
}

// A page names the buttons the window really has, in the states the page walks through.
TEST_F(ManualPictures, EditingAndCapturePagesNameTheWindowsButtons) {
    frmMain& w = start();
    QSet<QString> editing = captions(w);
    click(w.CmdPreviewEdit);
    editing += captions(w);
    chooseTask(QStringLiteral("Resize"));
    editing += captions(w);
    const QSet<QString> capture = captions(*frmCapture::fncLoad(w));
    const struct {
        const char* page;
        const QSet<QString>& buttons;
    } cases[] = {{"editing.html", editing}, {"capture.html", capture}};
    for (const auto& c : cases) {
        const QSet<QString> named = emphasised(QString::fromLatin1(c.page));
        EXPECT_FALSE(named.isEmpty()) << c.page;
        for (const QString& caption : named)
            EXPECT_TRUE(c.buttons.contains(caption)) << c.page << ": " << caption.toStdString();
    }
}

// The window and every dialog it opens, each made as the program makes it; the print dialog is
// Qt's own, around the program's page.
TEST_F(ManualPictures, EveryNameAPageQuotesIsSpelledAsTheWindowSpellsIt) {
    frmMain& w = startWholeWindow();
    QSet<QString> texts = shownTexts(w);
    for (const QMenu* menu : {w.dummy()->mnuBatchParent, w.frameDummy()->mnuEXIFParent,
                              w.frameDummy()->mnuIPTCParent, w.frameDummy()->mnuTaskBasketParent})
        addMenuTexts(texts, *menu);
    // The task chooser draws its group captions itself.
    const explorerbar::ExplorerBarModel& chooser = w.eb->model();
    addText(texts, chooser.m_SpecialGroup.sCaption);
    for (const explorerbar::GroupInfo& group : chooser.m_Groups)
        addText(texts, group.sCaption);
    // A message too long for the screen keeps the rest behind Qt's details button.
    QMessageBox withDetails;
    withDetails.setDetailedText(QStringLiteral("the rest"));
    texts += shownTexts(withDetails);
    // The folder list's menu is made when it is first asked for.
    QTest::mouseClick(w.lvFolder->viewport(), Qt::RightButton, {},
                      w.lvFolder->visualRect(w.lvFolderModel.index(0, 0)).center());
    QMenu* folderMenu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        folderMenu = w.findChild<QMenu*>(QStringLiteral("mnuContextFolderParent"));
        return folderMenu != nullptr;
    }));
    addMenuTexts(texts, *folderMenu);
    folderMenu->hide();
    dialogs.answerPrint([&](QPrinter&) {
        for (const QWidget* page : dialogs.printPages)
            texts += shownTexts(*page);
        return false;
    });
    click(w.cmdPreviewPrint);
    QPrinter printer;
    QPrintDialog printDialog(&printer);
    printDialog.show(); // which fills its list of printers
    QCoreApplication::processEvents();
    texts += shownTexts(printDialog);
    printDialog.hide();
    testsupport::subUseSaneTestDevice();
    scanner::ScanSession session;
    texts += shownTexts(AcquireOptionsDialog(session));

    const modScreensaver::PackageJob job{};
    texts += shownTexts(frmSaveSinglePage());
    texts += shownTexts(frmAlbum({}));
    texts += shownTexts(frmSlideShow(job));
    texts += shownTexts(frmScreensaverDemo(job));
    texts += shownTexts(frmGreetingDemo(job));
    texts += shownTexts(frmSaveAdvanced(w.ibMainBox));
    texts += shownTexts(frmSettings());
    texts += shownTexts(frmTwain(w));
    texts += shownTexts(*frmCapture::fncLoad(w));

    int quoted = 0;
    for (QDirIterator it(manualFolder().path(), {QStringLiteral("*.html")}, QDir::Files);
         it.hasNext();) {
        const QString page = QFileInfo(it.next()).fileName();
        for (const QString& name : quotedNames(page)) {
            ++quoted;
            EXPECT_TRUE(texts.contains(name)) << page.toStdString() << ": " << name.toStdString();
        }
    }
    EXPECT_GT(quoted, 50);
}

TEST_F(ManualPictures, BrowseViewWithAFilledBasket) {
    frmMain& w = startWholeWindow();
    showSampleFoldersOnly();
    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 4; }));
    QTest::mouseClick(w.lvFolder->viewport(), Qt::LeftButton, {},
                      w.lvFolder->visualRect(w.lvFolderModel.index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.browse()->fncShownFile().isEmpty(); },
                                testsupport::kWorkerWaitMs));
    w.subResize();
    save(w, QStringLiteral("images/browse.png"));
}

TEST_F(ManualPictures, EditViewWithATaskBasket) {
    frmMain& w = startWholeWindow();
    showSampleFoldersOnly();
    click(w.CmdPreviewEdit);
    chooseTask(QStringLiteral("Text"));
    panels().picText->txtDraw->setPlainText(QStringLiteral("Holiday 2026"));
    panels().picText->comboFontSize->setCurrentText(QStringLiteral("48"));
    click(w.cmdApply);
    click(w.cmdOK);
    ASSERT_EQ(w.lvEditModel.rowCount(), 1);
    chooseTask(QStringLiteral("Frame"));
    panels().picFrame->OptFrameStyle[0]->click();
    panels().picFrame->OptFrameImage->button(4)->click();
    click(w.cmdApply);
    ASSERT_EQ(w.cmdOK->text(), QStringLiteral("Confirm"));
    // Tall enough for the task basket to show under the options.
    w.resize(1024, 1000);
    w.subResize();
    save(w, QStringLiteral("images/edit-view.png"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(ManualPictures, AlbumAndSlideshowDialogs) {
    frmAlbum album({});
    album.TAlbumTitle->setText(QStringLiteral("Holiday 2026"));
    // A folder as a user would type it; the dialog only shows it here.
    album.txtFolder->setText(QStringLiteral("/home/photos/Pictures/Holiday 2026 album"));
    album.lstMetadataModel.appendRow(new QStandardItem(QStringLiteral("EXIF - Date/Time")));
    album.lstMetadataModel.appendRow(new QStandardItem(QStringLiteral("IPTC - City")));
    save(album, QStringLiteral("images/album.png"));

    modINI::gSetup.SlideShowSettings.BackColor = 0x00804020;
    frmSlideShow slideShow({});
    save(slideShow, QStringLiteral("images/package-slideshow.png"));
}
