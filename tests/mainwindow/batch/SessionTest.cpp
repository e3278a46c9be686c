// A long sitting at the program's window while the disk changes under it: photos in the basket
// and on the preview replaced by other pictures, deleted, their folder removed; batches cancelled,
// run again, and the window closed while one runs. Nothing is shown as it was, nothing gone is
// passed over in silence, and no batch goes on writing for a window that is gone.
#include "BasketItem.h"
#include "FolderRows.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "MainWindowBasketMenu.h"
#include "MainWindowWidgets.h"
#include "PermissionsObeyed.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modSaveBatch.h"
#include "modSaveOpenImageList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool savePhoto(const QString& path, int width, int height, unsigned seed) {
    ImageBox box;
    return box.setBitmapHandle(testsupport::makePhoto(width, height, seed)) && box.SaveFile(path);
}

int rowOf(const QStandardItemModel& model, const QString& path) {
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 0).data(kTagRole).toString() == path)
            return r;
    return -1;
}

// Calls `act` once, from the event loop, as soon as `ready` holds.
class WhenReady : public QObject {
  public:
    WhenReady(std::function<bool()> ready, std::function<void()> act)
        : mReady(std::move(ready)), mAct(std::move(act)) {
        connect(&mPoll, &QTimer::timeout, this, [this] {
            if (mDone || !mReady())
                return;
            mDone = true;
            mAct();
        });
        mPoll.start(2);
    }
    bool done() const { return mDone; }

  private:
    std::function<bool()> mReady;
    std::function<void()> mAct;
    QTimer mPoll;
    bool mDone = false;
};

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        photos = dir.filePath(QStringLiteral("photos"));
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(photos));
        window = roadsupport::startWindow();
        modINI::gSetup.BatchSaveSettings.UseDestinationFolder = 1;
        modINI::gSetup.BatchSaveSettings.DestinationFolder = out;
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    QString photo(int i) const {
        return photos + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    }

    void makePhotos(int count, int width, int height) {
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(savePhoto(photo(i), width, height, unsigned(i)));
    }

    // Photos large enough, and halved by the task list, for a batch that takes long enough to
    // be cancelled or closed half-way.
    void makeSlowBatch(int count) {
        makePhotos(count, 1600, 1200);
        roadsupport::openHalvingTaskList(*window, dir.filePath(QStringLiteral("half.tbf")));
        modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    }

    void listFolder(const QString& folder) {
        frmMainBrowse* browse = window->browse();
        browse->ftvBrowse_FolderSelected(folder);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !browse->fncListingDue() && !browse->fncListing() &&
                   browse->fncCurrentFolder() == folder;
        }));
    }

    // A click on the basket row of `path`, and the wait for its decode.
    void clickBasketRow(const QString& path) {
        const int row = rowOf(window->lvPagesModel, path);
        ASSERT_GE(row, 0) << path.toStdString();
        const QModelIndex index = window->lvPagesModel.index(row, 0);
        window->lvPages->scrollTo(index);
        QTest::mouseClick(window->lvPages->viewport(), Qt::LeftButton, {},
                          window->lvPages->visualRect(index).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            return window->browse()->fncPreviewSettled();
        }));
    }

    // "Save images into JPEG files in batch", started as the options stand.
    void runBatch() {
        roadsupport::whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
        });
        QTest::mouseClick(window->cmdBatch[0], Qt::LeftButton);
    }

    frmStatus* statusWindow() const { return window->findChild<frmStatus*>(); }
    bool batchPast(int photosDone) const {
        frmStatus* status = statusWindow();
        return status && status->isVisible() && status->pbQueue->value() >= photosDone;
    }

    QString panel(const char* name) const {
        return window->sbPanel(QString::fromLatin1(name))->text();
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

// A photo on the preview is replaced by another picture under its name: a click on its row shows
// the new picture, and its rows in the basket and the folder view describe the new file. A photo
// deleted is named as gone when clicked; rows of a removed folder do not enter the basket, nor do
// the gone photos of a basket file, and each is told.
TEST_F(SessionTest, ChangedAndVanishedPhotosAreShownAsTheyAreNowAndTold) {
    makePhotos(3, 320, 240);
    roadsupport::listAndAddAll(*window, photos, 3);
    const QString replaced = photo(2);
    clickBasketRow(replaced);
    ASSERT_EQ(window->ibMainBox.ImageWidth(), 320);
    const QImage oldThumbnail = window->lvPagesModel.index(rowOf(window->lvPagesModel, replaced), 0)
                                    .data(Qt::DecorationRole)
                                    .value<QImage>();

    ASSERT_TRUE(savePhoto(replaced, 500, 500, 99));
    clickBasketRow(replaced);
    // The click shows a pane-sized decode first; the whole picture is the file as it is now.
    ASSERT_TRUE(window->browse()->fncBringFullPicture());
    EXPECT_EQ(window->ibMainBox.ImageWidth(), 500) << "the new picture, not the one shown before";
    EXPECT_EQ(window->ibMainBox.ImageHeight(), 500);
    const int basketRow = rowOf(window->lvPagesModel, replaced);
    EXPECT_EQ(window->lvPagesModel.index(basketRow, BasketItem::Resolution).data().toString(),
              QStringLiteral("500 x 500"));
    EXPECT_EQ(window->lvPagesModel.index(basketRow, BasketItem::Size).data(kSortKeyRole),
              QFileInfo(replaced).size());
    EXPECT_NE(window->lvPagesModel.index(basketRow, 0).data(Qt::DecorationRole).value<QImage>(),
              oldThumbnail);
    const int folderRow = rowOf(window->lvFolderModel, replaced);
    EXPECT_TRUE(window->lvFolderModel.index(folderRow, FolderItem::Resolution)
                    .data()
                    .toString()
                    .startsWith(QStringLiteral("500 ")));
    EXPECT_TRUE(panel("resolution").startsWith(QStringLiteral("500 x 500")))
        << panel("resolution").toStdString();

    // Gone: the click says so at once.
    const QString deleted = photo(3);
    ASSERT_TRUE(QFile::remove(deleted));
    clickBasketRow(deleted);
    EXPECT_FALSE(window->ibMainBox.HasImage());
    EXPECT_EQ(panel("filename"), QStringLiteral("p03.jpg cannot be shown: it is no longer there"));

    // The basket, saved now, is opened again with a photo gone meanwhile: the others come back
    // and the gone one is named.
    QStandardItemModel& basket = window->lvPagesModel;
    QString basketFile = dir.filePath(QStringLiteral("sitting.ibf"));
    ASSERT_TRUE(modSaveOpenImageList::fncSaveImageBasket(1, basketFile, basket));
    // The rows were added by hand and saved behind the window's back: No drops them.
    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.answerOpen(basketFile);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    window->dummy()->mnuBatch[11]->trigger();
    // What was left out is told once the opened rows' checks are in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() >= 2; }, 10000));
    EXPECT_EQ(basket.rowCount(), 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("This photo is no longer there and was not added to the basket:\n") +
                  deleted);

    // A second folder, listed and then removed: its rows stay until listed again, but they add
    // nothing to the basket, and listing it again says why it is empty.
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(savePhoto(other + QStringLiteral("/o1.jpg"), 64, 48, 7));
    ASSERT_TRUE(savePhoto(other + QStringLiteral("/o2.jpg"), 64, 48, 8));
    listFolder(other);
    ASSERT_EQ(window->lvFolderModel.rowCount(), 2);
    ASSERT_TRUE(QDir(other).removeRecursively());
    dialogs.messages.clear();
    dialogs.answerMessage(shell::MsgAnswer::OK);
    window->lvFolder->selectAll();
    QTest::mouseClick(window->cmdAddToQueue, Qt::LeftButton);
    EXPECT_EQ(basket.rowCount(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("These photos are no longer there and were not added to the basket:\n")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(other + QStringLiteral("/o2.jpg")));
    listFolder(other);
    EXPECT_EQ(window->lvFolderModel.rowCount(), 0);
    EXPECT_EQ(panel("folder"), QStringLiteral("Current Folder - ") + other +
                                   QStringLiteral(": the folder is no longer there"));

    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A batch cancelled half-way tells how many photos it did not reach; run again with Overwrite off
// it saves only those. A click on the main window's progress bar while photos were being added
// (which does not stop an add) does not cancel the batch that follows.
TEST_F(SessionTest, ACancelledBatchCountsWhatItLeftAndTheNextRunFinishesIt) {
    constexpr int kPhotos = 12;
    makeSlowBatch(kPhotos);
    listFolder(photos);
    WhenReady clickBar([&] { return window->pbQueue->isVisible(); },
                       [&] { QTest::mouseClick(window->pbQueue, Qt::LeftButton); });
    window->lvFolder->selectAll();
    QTest::mouseClick(window->cmdAddToQueue, Qt::LeftButton);
    ASSERT_EQ(window->lvPagesModel.rowCount(), kPhotos);
    ASSERT_TRUE(clickBar.done());

    WhenReady cancel([&] { return batchPast(2); },
                     [&] { QTest::mouseClick(statusWindow()->cmdCancel, Qt::LeftButton); });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_TRUE(cancel.done());
    ASSERT_EQ(dialogs.messages.size(), 1);
    const int saved = int(QDir(out).entryList(QDir::Files).size());
    ASSERT_GE(saved, 2);
    ASSERT_LT(saved, kPhotos);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Saved %1, skipped 0, failed 0. The batch was cancelled; %2 photos were "
                       "not processed.")
            .arg(QString::number(saved), QString::number(kPhotos - saved))))
        << dialogs.messages[0].text.toStdString();

    modINI::gSetup.BatchSaveSettings.Overwrite = 0;
    dialogs.messages.clear();
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Saved %1, skipped %2, failed 0.\n")
            .arg(QString::number(kPhotos - saved), QString::number(saved))))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), kPhotos);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Closing the window while a batch runs stops the batch at its next photo; the window closes
// once the batch has ended and told what it saved, so no file is written after the program has
// gone from the screen, and every file written is whole.
TEST_F(SessionTest, ClosingTheWindowDuringABatchStopsItAndThenCloses) {
    constexpr int kPhotos = 12;
    makeSlowBatch(kPhotos);
    roadsupport::listAndAddAll(*window, photos, kPhotos);
    bool closedWhileRunning = false;
    WhenReady close([&] { return batchPast(2); },
                    [&] {
                        window->close();
                        closedWhileRunning = window->isVisible();
                    });
    dialogs.answerMessage(shell::MsgAnswer::OK);
    dialogs.answerMessage(shell::MsgAnswer::No); // the close drops the basket never saved
    runBatch();
    ASSERT_TRUE(close.done());
    EXPECT_TRUE(closedWhileRunning) << "the window waits for the batch to stop";
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QStringList written = QDir(out).entryList(QDir::Files);
    EXPECT_LT(written.size(), kPhotos);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("The batch was cancelled")))
        << dialogs.messages[0].text.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), written) << "nothing written after the close";
    for (const QString& name : written)
        EXPECT_EQ(QImage(out + u'/' + name).size(), QSize(800, 600)) << name.toStdString();
    EXPECT_FALSE(modMain::gCancel);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// Two photos renamed alike in the basket go to two files, and the summary says which photo was
// saved under another name and why; a photo saved without a naming token that failed is counted
// and listed as saved, not as skipped.
TEST_F(SessionTest, TheSummaryTellsWhichPhotosWereSavedUnderAnotherNameAndWhy) {
    makePhotos(2, 160, 120);
    ImageBox broken;
    ASSERT_TRUE(broken.setBitmapHandle(testsupport::makePhoto(160, 120, 3)));
    ASSERT_TRUE(broken.ExifSetTag(QStringLiteral("DateTimeOriginal"), QStringLiteral("someday")));
    ASSERT_TRUE(broken.SaveFile(photo(3)));
    roadsupport::listAndAddAll(*window, photos, 3);
    // "Rename" of the basket's menu, on the first two rows.
    for (int i : {1, 2}) {
        clickBasketRow(photo(i));
        fncBasketMenu(*window)->actions()[6]->trigger();
        auto* editor = window->lvPages->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("sea"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->lvPagesModel.index(i - 1, 0).data().toString() == QLatin1String("sea");
        }));
    }
    auto& options = modINI::gSetup.BatchSaveSettings;
    options.NamingMode = 1;
    options.PrefixToken = QStringLiteral("[EXIF Date]");
    options.SuffixToken = QStringLiteral("[No Prefix]");

    // The first two carry no EXIF date: their files' date names them, one day for both.
    const QString sea = modSaveBatch::fncShortDateText(QFileInfo(photo(1)).lastModified().date()) +
                        QStringLiteral("_sea");

    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString summary = dialogs.messages[0].text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saved 3, skipped 0, failed 0.")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nSaved ") + photo(2) + QStringLiteral(" as ") +
                                 out + u'/' + sea + QStringLiteral("_2.jpg: the name ") + sea +
                                 QStringLiteral(".jpg goes to another photo of this batch")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nSaved ") + photo(3) + QStringLiteral(" as ") +
                                 out + QStringLiteral("/p03.jpg: [EXIF Date]: ")))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("Skipped"))) << summary.toStdString();
    QStringList written = QDir(out).entryList(QDir::Files);
    written.sort();
    QStringList expected{QStringLiteral("p03.jpg"), sea + QStringLiteral(".jpg"),
                         sea + QStringLiteral("_2.jpg")};
    expected.sort();
    EXPECT_EQ(written, expected);
}

// A write-protected destination folder is told before any photo is worked on, with the system's
// reason, as Save is pressed: the options dialog stays open and nothing is written; once the folder
// takes files again the batch runs.
TEST_F(SessionTest, AWriteProtectedDestinationIsToldBeforeTheFirstPhoto) {
    makePhotos(3, 160, 120);
    roadsupport::listAndAddAll(*window, photos, 3);
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
    bool keptOpen = false;
    roadsupport::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialogs.answerMessage(shell::MsgAnswer::OK);
        {
            PermissionsObeyed obeyed;
            QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
        }
        keptOpen = dialog->isVisible();
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    });
    QTest::mouseClick(window->cmdBatch[0], Qt::LeftButton);
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(statusWindow(), nullptr) << "no photo was worked on";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("The folder %1 cannot be written: Permission denied.").arg(out))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, shell::MsgIcon::Exclamation);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    dialogs.messages.clear();
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith(QStringLiteral("Saved 3, skipped 0, failed 0.")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Writing beside the originals with naming tokens asks only when a photo's real name is an
// original's: tokens that give each photo a name of its own write beside it unasked; a token left
// empty for the photo lands on the original and asks at that photo; the plain name asks before
// anything is written.
TEST_F(SessionTest, TheOriginalsQuestionComesOnlyWhenARealNameIsAnOriginal) {
    makePhotos(2, 160, 120);
    roadsupport::listAndAddAll(*window, photos, 2);
    const QByteArray first = [&] {
        QFile file(photo(1));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto& options = modINI::gSetup.BatchSaveSettings;
    options.UseDestinationFolder = 0;
    options.Overwrite = 1;
    options.NamingMode = 1;
    options.PrefixToken = QStringLiteral("[Source resolution]");
    options.SuffixToken = QStringLiteral("[Resulting resolution]");
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith(QStringLiteral("Saved 2, skipped 0, failed 0.")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(QDir(photos).entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(QFileInfo::exists(photo(1)));
    EXPECT_TRUE(QFileInfo::exists(photo(2)));

    // These photos carry no EXIF artist: the name is the original's.
    const struct {
        int namingMode;
        const char* prefix;
        const char* asked;
        const char* summary;
    } cases[] = {
        {1, "[EXIF Artist]", "would write over 1 of your original photos",
         "Saved 0, skipped 2, failed 0."},
        {0, "", "would write over 2 of your original photos", "Nothing was saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        options.NamingMode = c.namingMode;
        options.PrefixToken = QLatin1String(c.prefix);
        options.SuffixToken = QStringLiteral("[No Prefix]");
        dialogs.messages.clear();
        dialogs.answerMessage(shell::MsgAnswer::No);
        dialogs.answerMessage(shell::MsgAnswer::OK);
        runBatch();
        ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messageTexts().join("\n").toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(QLatin1String(c.asked)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[1].text.startsWith(QLatin1String(c.summary)))
            << dialogs.messages[1].text.toStdString();
        QFile file(photo(1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), first) << "the original stays";
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A name longer than the file system takes is shortened so the photo is still written, and the
// summary tells it among the photos saved under another name than asked, with the name used.
TEST_F(SessionTest, ANameCutToFitTheFileSystemIsTold) {
    const QString source =
        photos + QLatin1Char('/') + QString(246, QLatin1Char('n')) + QStringLiteral(".jpg");
    ASSERT_TRUE(savePhoto(source, 160, 120, 1));
    roadsupport::listAndAddAll(*window, photos, 1);
    auto& options = modINI::gSetup.BatchSaveSettings;
    options.NamingMode = 1;
    options.PrefixToken = QStringLiteral("[Source resolution]");
    options.SuffixToken = QStringLiteral("[Resulting resolution]");
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    const QStringList written = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_LE(written[0].toUtf8().size(), 255); // room is left for the temporary name beside it
    EXPECT_TRUE(written[0].startsWith(QStringLiteral("160x120"))) << written[0].toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString summary = dialogs.messages[0].text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saved 1, skipped 0, failed 0.")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nSaved ") + source + QStringLiteral(" as ") +
                                 out + QLatin1Char('/') + written[0] +
                                 QStringLiteral(": the name asked for is longer than the file "
                                                "system takes and was shortened")))
        << summary.toStdString();
}

// A title with a line break keeps its other characters in the file name, and the summary says
// what was left out, as it says a name was shortened.
TEST_F(SessionTest, ANameWithALineBreakIsToldWhatWasLeftOut) {
    const QString source = photos + QStringLiteral("/line\nbreak.jpg");
    ASSERT_TRUE(savePhoto(source, 160, 120, 1));
    roadsupport::listAndAddAll(*window, photos, 1);
    modINI::gSetup.BatchSaveSettings.NamingMode = 0;
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("linebreak.jpg")});
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString summary = dialogs.messages[0].text;
    EXPECT_TRUE(
        summary.contains(QStringLiteral(" as ") + out +
                         QStringLiteral("/linebreak.jpg: the name \"line\u23CEbreak\" holds "
                                        "line breaks, which a file name cannot hold: left "
                                        "out")))
        << summary.toStdString();
}
