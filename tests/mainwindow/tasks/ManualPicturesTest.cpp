// The pictures of the user manual, taken of the window as this build draws it and written over the
// pictures of the manual installed beside the program (and, when asked, of the source tree's), so
// the manual shows the window as it is. They are taken on a sample folder with neutral names, with
// the folder tree starting at the sample's parent so no folder of the machine shows.
#include "EditViewFixture.h"
#include "FolderTree.h"
#include "MainWindowOutputs.h"
#include "SourceCommands.h"
#include "frmAlbum.h"
#include "frmCapture.h"
#include "frmMainMetadata.h"
#include "frmSlideShow.h"
#include "modINI.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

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

TEST_F(ManualPictures, BrowseViewWithAFilledBasket) {
    frmMain& w = startWholeWindow();
    showSampleFoldersOnly();
    w.lvFolder->selectAll();
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lvPagesModel.rowCount() == 4; }));
    QTest::mouseClick(w.lvFolder->viewport(), Qt::LeftButton, {},
                      w.lvFolder->visualRect(w.lvFolderModel.index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.browse()->fncShownFile().isEmpty(); }));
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
