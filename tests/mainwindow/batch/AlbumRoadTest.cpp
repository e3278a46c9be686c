// The web album through the program's own window: "Generate web album" from the batch buttons,
// the options dialog answered with real clicks, the album built with the status window, opened
// when done, Cancel pressed in the status window, and the question before an album is replaced.
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "MainWindowOutputs.h"
#include "PermissionsObeyed.h"
#include "ScriptedDialogService.h"
#include "ShellOpen.h"
#include "TestSupport.h"
#include "frmAlbum.h"
#include "frmInsertMetadata.h"
#include "frmMain.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Calls `act` on the first top-level widget of type T that `ready` accepts, once, from the
// event loop (the modal and modeless windows of the album do not return to the test).
template <typename T> void whenShown(std::function<bool(T*)> ready, std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(w);
            if (found && found->isVisible() && ready(found)) {
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
    });
    timer->start();
}

class AlbumRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        previousOpener = shell::subSetUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        album = dir.filePath("album");
        QDir().mkpath(album);
        window = std::make_unique<frmMain>();
        subPlugOutputCommands(*window);
        window->resize(1024, 768);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            const QString path = dir.filePath(name);
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(400, 300, unsigned(i))));
            ASSERT_TRUE(box.SaveFile(path));
            QList<QStandardItem*> row;
            for (int c = 0; c < BasketItem::ColumnCount; ++c)
                row << new QStandardItem;
            row[BasketItem::FileName]->setText(name);
            row[BasketItem::FileName]->setData(path, kTagRole);
            row[BasketItem::Path]->setText(path);
            row[BasketItem::Description]->setText(QStringLiteral("Photo number %1").arg(i));
            window->lvPagesModel.appendRow(row);
        }
    }
    void TearDown() override {
        window.reset();
        shell::subSetUrlOpener(previousOpener);
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    frmAlbum* openAlbumDialog() {
        QTest::mouseClick(window->cmdBatch[1], Qt::LeftButton);
        frmAlbum* dialog = window->findChild<frmAlbum*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    QTemporaryDir dir;
    QString album;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    QStringList opened;
    modGlobalErrorHandling::ErrorSink previousSink;
    shell::UrlOpener previousOpener;
};

} // namespace

TEST_F(AlbumRoadTest, GenerateBuildsTheAlbumOfTheBasketAndOpensIt) {
    frmAlbum* dialog = openAlbumDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal()) << "the main window stays usable";
    dialogs.answerFolder(album);
    QTest::mouseClick(dialog->cmdFolder, Qt::LeftButton);
    EXPECT_EQ(dialog->txtFolder->text(), album);
    dialog->TAlbumTitle->setText("Harbour");
    whenShown<frmInsertMetadata>([](frmInsertMetadata*) { return true; },
                                 [](frmInsertMetadata* chooser) {
                                     QTest::mouseClick(chooser->chkSelectAll, Qt::LeftButton);
                                     QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
                                 });
    QTest::mouseClick(dialog->cmdChooseMetadata, Qt::LeftButton);
    EXPECT_EQ(dialog->lstMetadataModel.rowCount(), 65);
    QTest::mouseClick(dialog->chkOpenWhenOver, Qt::LeftButton);

    QPointer<frmAlbum> watched(dialog);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); })) << "closed when done";
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty())
        << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_EQ(QDir(album).entryList(QDir::Files, QDir::Name),
              (QStringList{"Harbour_p1.jpg.html", "Harbour_p2.jpg.html", "Harbour_p3.jpg.html",
                           "index.htm"}));
    QFile page(album + "/Harbour_p2.jpg.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains("Photo number 2"));
    EXPECT_EQ(opened, QStringList{album + "/index.htm"});
    // Generate stored the dialog's values.
    EXPECT_EQ(modINI::gSetup.AlbumSettings.Output.Folder, album);
    EXPECT_EQ(modINI::gSetup.AlbumSettings.Output.Title, "Harbour");
    EXPECT_EQ(modINI::gSetup.AlbumSettings.Output.OpenWhenDone, 1);
    EXPECT_TRUE(window->cmdBatch[1]->isEnabled()) << "the other jobs may run again";
    EXPECT_TRUE(window->findChildren<frmStatus*>().isEmpty());
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// The folder typed under "Folder Path" is where the album goes, made when missing. One nothing
// can be placed in is told as Generate is pressed, with the dialog still open and no photo read.
TEST_F(AlbumRoadTest, TheTypedFolderIsWhereTheAlbumGoes) {
    modINI::gSetup.AlbumSettings.Output.OpenWhenDone = 0;
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    frmAlbum* dialog = openAlbumDialog();
    ASSERT_NE(dialog, nullptr);

    testsupport::retypeBox(dialog->txtFolder, locked);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    {
        PermissionsObeyed obeyed;
        QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    }
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The folder " + locked + " cannot be written: Permission denied."});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->txtFolder->text(), locked);
    EXPECT_TRUE(window->findChildren<frmStatus*>().isEmpty()) << "no photo was read";
    EXPECT_NE(modINI::gSetup.AlbumSettings.Output.Folder, locked);

    const QString typed = dir.filePath("albums/harbour");
    testsupport::retypeBox(dialog->txtFolder, typed);
    QPointer<frmAlbum> watched(dialog);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(dialogs.messageTexts().size(), 1) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(typed + "/index.htm"));
    EXPECT_TRUE(QFile::exists(typed + "/My Album_p3.jpg.html"));
    EXPECT_EQ(modINI::gSetup.AlbumSettings.Output.Folder, typed);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AlbumRoadTest, CancelInTheStatusWindowLeavesAnAlbumOfThePhotosDone) {
    modINI::gSetup.AlbumSettings.Output.Folder = album;
    modINI::gSetup.AlbumSettings.Output.OpenWhenDone = 0;
    frmAlbum* dialog = openAlbumDialog();
    ASSERT_NE(dialog, nullptr);
    // One photo at a time: the click lands while the run waits for the second photo.
    const batchpipeline::Limits saved = batchpipeline::gLimits();
    batchpipeline::gLimits().photos = 1;
    bool pressed = false;
    QString heading;
    whenShown<frmStatus>([](frmStatus* status) { return status->pbQueue->value() == 1; },
                         [&](frmStatus* status) {
                             heading = status->lblStatus->text();
                             QTest::mouseClick(status->cmdCancel, Qt::LeftButton);
                             pressed = true;
                         });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QPointer<frmAlbum> watched(dialog);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    batchpipeline::gLimits() = saved;
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(modMain::gCancel);
    QFile index(album + "/index.htm");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(index.readAll());
    EXPECT_EQ(text.count("<td align="), 1);
    EXPECT_TRUE(text.contains("My%20Album_p1.jpg.html"));
    EXPECT_FALSE(QFile::exists(album + "/My Album_p2.jpg.html"));
    EXPECT_TRUE(opened.isEmpty());
    // The heading says the step under way, and the end says what was made.
    EXPECT_TRUE(heading.startsWith(QStringLiteral("Making the album's pictures of photo ")))
        << heading.toStdString();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("The album was cancelled: %1/index.htm holds 1 of the 3 "
                                         "photos.")
                              .arg(album)});
}

TEST_F(AlbumRoadTest, MakingItAgainIntoTheSameFolderAsksFirstAndNoKeepsTheOldAlbum) {
    modINI::gSetup.AlbumSettings.Output.Folder = album;
    modINI::gSetup.AlbumSettings.Output.OpenWhenDone = 0;
    const QByteArray oldIndex = "<html><body>the album made last week</body></html>\r\n";
    const QByteArray oldPage = "<html><body>last week's page</body></html>\r\n";
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(album + "/index.htm", oldIndex));
    ASSERT_TRUE(write(album + "/My Album_p1.jpg.html", oldPage));
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString question = "This Web Album ('" + album +
                             "/index.htm') Already Exists!\r\nWould You Like To Replace It?";

    frmAlbum* dialog = openAlbumDialog();
    ASSERT_NE(dialog, nullptr);
    dialogs.answerMessage(shell::MsgAnswer::No);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{question});
    EXPECT_TRUE(dialog->isVisible()) << "another folder or title can be chosen";
    EXPECT_EQ(read(album + "/index.htm"), oldIndex);
    EXPECT_EQ(read(album + "/My Album_p1.jpg.html"), oldPage);
    EXPECT_EQ(QDir(album).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"My Album_p1.jpg.html", "index.htm"}));
    EXPECT_TRUE(window->findChildren<frmStatus*>().isEmpty());

    dialogs.answerMessage(shell::MsgAnswer::Yes);
    QPointer<frmAlbum> watched(dialog);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{question, question}));
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(read(album + "/index.htm").contains("My%20Album_p3.jpg.html"));
    EXPECT_TRUE(read(album + "/My Album_p1.jpg.html").contains("Photo number 1"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A caption list saved in one opening of the dialog is read whole in the next one, whose album
// pages then carry the captions; saving it again rewrites the same captions.
TEST_F(AlbumRoadTest, ACaptionListSavedEarlierOpensInAFreshDialogAndReachesThePages) {
    modINI::gSetup.AlbumSettings.Output.OpenWhenDone = 0;
    {
        ImageBox box;
        ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(400, 300, 2)));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Make"), QStringLiteral("Harbourcam")));
        ASSERT_TRUE(box.ExifSetTag(QStringLiteral("Model"), QStringLiteral("HC 2")));
        ASSERT_TRUE(box.SaveFile(dir.filePath("p2.jpg")));
    }
    const QStringList captions{"EXIF - Make", "EXIF - Model"};
    const QString list = dir.filePath("captions.mbf");
    frmAlbum* first = openAlbumDialog();
    ASSERT_NE(first, nullptr);
    whenShown<frmInsertMetadata>(
        [](frmInsertMetadata*) { return true; },
        [captions](frmInsertMetadata* chooser) {
            for (int i = 0; i < chooser->lstMetadata->count(); ++i)
                if (captions.contains(chooser->lstMetadata->item(i)->text()))
                    chooser->lstMetadata->item(i)->setSelected(true);
            QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
        });
    QTest::mouseClick(first->cmdChooseMetadata, Qt::LeftButton);
    ASSERT_EQ(first->fncCaptions(), captions);
    dialogs.answerSave(list);
    QTest::mouseClick(first->cmdSave, Qt::LeftButton);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    QPointer<frmAlbum> closing(first);
    QTest::mouseClick(first->cmdCancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));

    frmAlbum* dialog = openAlbumDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->lstMetadataModel.rowCount(), 0);
    // Saving the empty list writes nothing, and says so.
    const qsizetype savesBefore = dialogs.saves.size();
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(dialog->cmdSave, Qt::LeftButton);
    EXPECT_EQ(dialogs.saves.size(), savesBefore);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("The caption list is empty"))
        << dialogs.messageTexts()[0].toStdString();
    dialogs.answerOpen(list);
    QTest::mouseClick(dialog->cmdOpen, Qt::LeftButton);
    EXPECT_EQ(dialog->fncCaptions(), captions);
    dialogs.answerSave(list);
    dialogs.answerMessage(shell::MsgAnswer::Yes); // replace the file saved above
    QTest::mouseClick(dialog->cmdSave, Qt::LeftButton);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();

    dialog->txtFolder->setText(album);
    QPointer<frmAlbum> watched(dialog);
    QTest::mouseClick(dialog->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }));
    QFile page(album + "/My Album_p2.jpg.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(text.contains("<b>Make</b> - Harbourcam")) << text.toStdString();
    EXPECT_TRUE(text.contains("<b>Model</b> - HC 2")) << text.toStdString();
    EXPECT_EQ(dialogs.messageTexts().size(), 2) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
