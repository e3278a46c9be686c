// The folder view and the basket as lists the user reads and handles: sorting by value, the
// preview after a multiple selection, room for names beside the pictures, the metadata value
// column, a damaged file in the icon view or in a basket file, and a basket file of thousands of
// photos.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"
#include "ListRoles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// A picture of noise, which no encoder can shrink much: its file size follows its pixel count.
QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

QPoint rowCentre(QTreeView* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
}

void clickHeader(QTreeView* list, int column) {
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST_F(BrowseWindowTest, SizesResolutionsAndDatesSortByValueNotByText) {
    // By name, by text and by value the three files stand in different orders.
    QTemporaryDir folder;
    const struct {
        const char* name;
        QSize size;
        QDate modified;
    } files[] = {
        {"a.png", {700, 500}, {2023, 12, 5}},
        {"b.png", {24, 24}, {2022, 6, 30}},
        {"c.png", {300, 200}, {2024, 1, 20}},
    };
    for (const auto& f : files) {
        const QString path = folder.filePath(QLatin1String(f.name));
        ASSERT_TRUE(noise(f.size).save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(f.modified, QTime(12, 0)),
                                     QFileDevice::FileModificationTime));
    }
    startAndList(folder.path(), 3);
    const QStringList smallToLarge{"b.png", "c.png", "a.png"};

    clickHeader(w->lvFolder, FolderItem::Size);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName), smallToLarge);
    clickHeader(w->lvFolder, FolderItem::Size);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName),
              (QStringList{"a.png", "c.png", "b.png"}));
    clickHeader(w->lvFolder, FolderItem::Resolution);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName), smallToLarge);
    b->lvFolder_ColumnClick(FolderItem::DateModified);
    EXPECT_EQ(column(w->lvFolderModel, FolderItem::FileName),
              (QStringList{"b.png", "a.png", "c.png"}));

    // The basket's rows take their sizes along.
    w->lvFolder->selectAll();
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 3);
    clickHeader(w->lvPages, BasketItem::Size);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"b", "c", "a"}));
    clickHeader(w->lvPages, BasketItem::FileName);
    clickHeader(w->lvPages, BasketItem::Resolution);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"b", "c", "a"}));
}

TEST_F(BrowseWindowTest, AClickAfterAMultipleSelectionPreviewsThatPhoto) {
    startAndList(photos.dir.path());
    const auto selectThenClick = [this](QTreeView* list, int last, int clicked) {
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          rowCentre(list, last));
        ASSERT_EQ(list->selectionModel()->selectedRows().size(), last + 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, clicked));
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    };
    // Folder view: beach, broken, dunes, scan; dunes is clicked out of the first three.
    selectThenClick(w->lvFolder, 2, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("dunes.png"); },
                                testsupport::kWorkerWaitMs))
        << b->fncShownFile().toStdString();
    // Enter adds the photo on screen, and only that one.
    QTest::keyClick(w->lvFolder, Qt::Key_Return);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), QStringList{"dunes"});

    // Basket: dunes, beach, scan1 to scan3; beach is clicked out of the first four.
    w->lvFolder->selectAll();
    dialogs.answerMessage(shell::MsgAnswer::OK); // the damaged file was not added
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 5);
    selectThenClick(w->lvPages, 3, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == photos.path("beach.jpg"); },
                                testsupport::kWorkerWaitMs))
        << b->fncShownFile().toStdString();
}

TEST_F(BrowseWindowTest, NamesFitBesideEveryPictureSizeAndValuesFillTheirPane) {
    startAndList(photos.dir.path());
    for (int side : {40, 96, 160}) {
        SCOPED_TRACE(side);
        modINI::gSetup.FolderViewSettings.ThumbWidth = qint16(side);
        modINI::gSetup.FolderViewSettings.ThumbHeight = qint16(side);
        w->subUpdateForm();
        list(photos.dir.path());
        ASSERT_EQ(w->lvFolder->iconSize().width(), side);
        const int room = w->lvFolder->header()->sectionSize(FolderItem::FileName) - side;
        EXPECT_GE(room,
                  w->lvFolder->fontMetrics().horizontalAdvance(QStringLiteral("beach.jpg")) + 8);
    }
    b->subShowFileInfo(w->lvFolderModel, 0); // a JPEG: the EXIF list is shown
    ASSERT_TRUE(w->lvExif->isVisible());
    QHeaderView* header = w->lvExif->header();
    EXPECT_EQ(header->sectionPosition(1) + header->sectionSize(1), w->lvExif->viewport()->width());
}

// A drag from another program (files offered for copying, or for moving only) is refused on both
// lists, so the program that offered them is never told they were taken; nothing changes.
TEST_F(BrowseWindowTest, DropsFromOtherProgramsAreRefused) {
    startAndList(photos.dir.path());
    selectFolderRows({"beach.jpg"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photos.path("dunes.png"))});
    for (QTreeView* list : {w->lvPages, w->lvFolder}) {
        for (const Qt::DropActions offered :
             {Qt::DropActions(Qt::CopyAction | Qt::MoveAction), Qt::DropActions(Qt::MoveAction)}) {
            SCOPED_TRACE((list == w->lvPages ? "basket, actions " : "folder view, actions ") +
                         std::to_string(offered.toInt()));
            const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
            QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, {});
            QDragMoveEvent move(at, offered, &data, Qt::LeftButton, {});
            QDropEvent drop(at, offered, &data, Qt::LeftButton, {});
            for (QDropEvent* event :
                 {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
                QApplication::sendEvent(list->viewport(), event);
                // An event left unaccepted tells the source that nothing was taken.
                EXPECT_FALSE(event->isAccepted()) << event->type();
            }
        }
    }
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), QStringList{"beach"});
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

TEST_F(BrowseWindowTest, AnUnreadableFileListedFirstKeepsTheRowsAsTallAsThumbnails) {
    QFile damaged(photos.path("0-damaged.jpg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no photo");
    damaged.close();
    startAndList(photos.dir.path());
    ASSERT_EQ(folderRow("0-damaged.jpg"), 0);
    const int thumbnail = w->lvFolder->iconSize().height();
    for (int r = 0; r < w->lvFolderModel.rowCount(); ++r) {
        const QRect place = w->lvFolder->visualRect(w->lvFolderModel.index(r, 0));
        EXPECT_GE(place.height(), thumbnail) << r;
    }
}

TEST_F(BrowseWindowTest, AnUnreadableFileIsListedInTheIconViewAndItsAddSaysWhy) {
    startAndList(photos.dir.path());
    const int broken = folderRow("broken.jpg");
    ASSERT_GE(broken, 0) << "the icon view lists it by its name";
    const QStandardItem* row = w->lvFolderModel.item(broken);
    EXPECT_EQ(row->data(Qt::DecorationRole).value<QImage>(), FolderRows::fncGenericFileIcon());

    // Clicked with the photos beside it and added: the photos go in, the damaged file is named
    // with the reason in one message.
    w->lvFolder->setFocus();
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {}, rowCentre(w->lvFolder, 0));
    // Its row is as tall as a thumbnail's: the last one may lie below the short pane.
    w->lvFolder->scrollTo(w->lvFolderModel.index(broken + 1, 0));
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      rowCentre(w->lvFolder, broken + 1));
    ASSERT_EQ(w->lvFolder->selectionModel()->selectedRows().size(), broken + 2);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    w->cmdAddToQueue->click();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"beach", "dunes"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"This photo cannot be read and was not added to the basket:\n" +
                          photos.path("broken.jpg") +
                          ": The file is no picture of any kind this program knows."});

    // Enter on the damaged file alone says the same.
    w->lvFolder->scrollTo(w->lvFolderModel.index(broken, 0));
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {}, rowCentre(w->lvFolder, broken));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::keyClick(w->lvFolder, Qt::Key_Return);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 2);
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// The details view read only the files' headers: an add takes its rows at once, with the folder
// view's facts, and reads the pictures on the thread pool; a file that no decoder reads then goes,
// named with the reason once the reads are in.
TEST_F(BrowseWindowTest, AnAddFromTheDetailsViewTakesItsRowsAtOnceAndThePicturesFollow) {
    startAndList(photos.dir.path(), 3);
    selectFolderRows({"beach.jpg", "broken.jpg", "dunes.png"});
    dialogs.answerMessage(shell::MsgAnswer::OK);
    w->cmdAddToQueue->click();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName),
              (QStringList{"beach", "broken", "dunes"}));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->basket().fncThumbnailsPending(), 0);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"beach", "dunes"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"This photo cannot be read and was not added to the basket:\n" +
                          photos.path("broken.jpg") +
                          ": The file is no picture of any kind this program knows."});
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Resolution),
              (QStringList{"640 x 480 x 24", "640 x 480 x 24"}));
    EXPECT_EQ(w->lvPagesModel.item(0, BasketItem::Size)->text(),
              w->lvFolderModel.item(folderRow("beach.jpg"), FolderItem::Size)->text());
    // The thumbnails are in: the photos, not the white box they waited in.
    for (int r = 0; r < 2; ++r) {
        const QImage thumbnail = w->lvPagesModel.item(r)->data(Qt::DecorationRole).value<QImage>();
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_NE(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2),
                  QColor(Qt::white))
            << r;
    }
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BrowseWindowTest, ABasketFileTellsOnceWhichOfItsFilesWereLeftOutAndWhy) {
    startAndList(photos.dir.path());
    const QString moved = photos.path("moved.jpg");
    const QString list = photos.path("trip.ibf");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& path :
             {photos.path("beach.jpg"), photos.path("broken.jpg"), moved, photos.path("dunes.png")})
            file.write(path.toUtf8() + "\r\n");
    }
    dialogs.answerOpen(list, 1);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);

    // One message, once the thumbnails are read: the missing file and the damaged one with why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(b->basket().fncThumbnailsPending(), 0);
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"beach", "dunes"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"This photo is no longer there and was not added to the basket:\n" +
                          moved +
                          "\n\nThis photo cannot be read and was not added to the basket:\n" +
                          photos.path("broken.jpg") +
                          ": The file is no picture of any kind this program knows."});
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Each field of a basket line is read in its own character set: a description an older tool
// wrote in Windows-1252 leaves the UTF-8 path beside it as it is, and the photo opens. A file whose
// name holds a byte no character set defines is there, but cannot be asked for by that name:
// the message says so instead of calling it gone.
TEST_F(BrowseWindowTest, ABasketLineIsReadFieldByFieldAndAnUnnameableFileIsToldAsSuch) {
    startAndList(photos.dir.path());
    const QString accented = photos.path(QStringLiteral("plage \u00E9t\u00E9.jpg"));
    ASSERT_TRUE(QFile::copy(photos.path("beach.jpg"), accented));
    const QByteArray odd = QFile::encodeName(photos.dir.path()) + "/odd\x81.jpg";
    std::FILE* raw = std::fopen(odd.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fclose(raw);
    const QString list = photos.path("old.ibd");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\"" + accented.toUtf8() + "\",\"sch\xF6n\"\r\n\"" + odd + "\",\"\"\r\n");
    }
    dialogs.answerOpen(list, 1);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); },
                                testsupport::kWorkerWaitMs));
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), QStringList{"plage \u00E9t\u00E9"});
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Description), QStringList{"sch\u00F6n"});
    const QString told = dialogs.messageTexts().join("\n---\n");
    EXPECT_TRUE(told.startsWith("This photo cannot be read and was not added to the basket:\n" +
                                photos.path("odd\uFFFD.jpg") +
                                ": its name is not in the system's character set"))
        << told.toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A basket file of 2,000 photos (a few small files named again and again, with a gone, a damaged
// and a truncated one among them) is usable as soon as its rows show: the basket's commands and
// the folder view's add arrow are enabled at once, a row can be removed while the files are
// checked, the window answers meanwhile, and the count follows the rows that leave.
// Basket rows whose files are removed or moved away on disk say so without a click: the row greys,
// its picture fades, its size reads "no longer there" and the status bar counts it, also when the
// whole folder goes. The rows stay; once the files are back, a row shows what it showed, or, when
// another photo came back under the name, that photo.
TEST_F(BrowseWindowTest, BasketRowsWhoseFilesWentSaySoAndRecoverWhenTheyAreBack) {
    QTemporaryDir other;
    const QString trip = other.filePath(QStringLiteral("trip"));
    const QString pier = trip + QStringLiteral("/pier.jpg");
    ASSERT_TRUE(QDir().mkpath(trip));
    ASSERT_TRUE(QFile::copy(photos.path("beach.jpg"), pier));
    ASSERT_TRUE(QFile::copy(photos.path("beach.jpg"), trip + QStringLiteral("/quay.jpg")));
    startAndList(trip);
    selectFolderRows({"pier.jpg", "quay.jpg"});
    w->cmdAddToQueue->click();
    list(photos.dir.path());
    selectFolderRows({"beach.jpg", "dunes.png"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(column(w->lvPagesModel, BasketItem::FileName),
              (QStringList{"pier", "quay", "beach", "dunes"}));
    const QStringList sizes = column(w->lvPagesModel, BasketItem::Size);
    const auto thumbnail = [&](int row) {
        return w->lvPagesModel.item(row)->data(Qt::DecorationRole).value<QImage>();
    };
    const QImage pierThumb = thumbnail(0);
    const QImage dunesThumb = thumbnail(3);
    const auto settles = [&](const QString& queue) {
        return QTest::qWaitFor([&] { return panel("queue") == queue; }, testsupport::kWorkerWaitMs);
    };

    // A photo moved away from the folder shown, and a folder that is not shown removed whole.
    const QString dunesAside = other.filePath(QStringLiteral("dunes.png"));
    ASSERT_TRUE(QFile::rename(photos.path("dunes.png"), dunesAside));
    ASSERT_TRUE(settles("4 file(s) in basket, 1 no longer there"));
    ASSERT_TRUE(QDir(trip).removeRecursively());
    ASSERT_TRUE(settles("4 file(s) in basket, 3 no longer there"));
    const QString gone = QStringLiteral("no longer there");
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Size), (QStringList{gone, gone, sizes[2], gone}));
    EXPECT_EQ(w->lvPagesModel.item(3)->data(Qt::ToolTipRole).toString(),
              "This photo is no longer there: " + photos.path("dunes.png"));
    EXPECT_NE(thumbnail(3), dunesThumb);
    EXPECT_TRUE(w->lvPagesModel.item(0, BasketItem::Path)->data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(w->lvPagesModel.item(2, BasketItem::Path)->data(Qt::ForegroundRole).isValid());
    // The user takes one of them out.
    w->lvPages->selectionModel()->select(w->lvPagesModel.index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(w->cmdPagesDelete, Qt::LeftButton);
    EXPECT_EQ(panel("queue"), "3 file(s) in basket, 2 no longer there");

    // Both come back, the pier as another photo: nothing was asked or dropped meanwhile.
    ASSERT_TRUE(QFile::rename(dunesAside, photos.path("dunes.png")));
    ASSERT_TRUE(QDir().mkpath(trip));
    ASSERT_TRUE(testsupport::makePhoto(320, 240, 9).save(pier, "JPEG", 70));
    ASSERT_TRUE(settles("3 file(s) in basket"));
    EXPECT_EQ(thumbnail(2), dunesThumb);
    EXPECT_EQ(w->lvPagesModel.item(2, BasketItem::Size)->text(), sizes[3]);
    EXPECT_EQ(w->lvPagesModel.item(0, BasketItem::Size)->data(kSortKeyRole).toLongLong(),
              QFileInfo(pier).size());
    EXPECT_NE(thumbnail(0), pierThumb);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(w->lvPagesModel.item(row, BasketItem::Size)->text(), gone) << row;
        EXPECT_FALSE(w->lvPagesModel.item(row)->data(Qt::ToolTipRole).isValid()) << row;
        EXPECT_FALSE(w->lvPagesModel.item(row)->data(Qt::ForegroundRole).isValid()) << row;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("; ").toStdString();
}

TEST_F(BrowseWindowTest, ABigBasketFileIsUsableAsSoonAsItsRowsShow) {
    startAndList(photos.dir.path());
    constexpr int kRows = 2000;
    QStringList small;
    for (unsigned i = 0; i < 8; ++i) {
        small << photos.path(QStringLiteral("small%1.jpg").arg(i));
        ASSERT_TRUE(testsupport::makePhoto(64, 48, i + 1).save(small.last(), "JPEG", 80));
    }
    const QString truncated = photos.path(QStringLiteral("truncated.jpg"));
    {
        QFile whole(photos.path(QStringLiteral("beach.jpg")));
        QFile cut(truncated);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(200)); // it ends before its image size
    }
    const QString moved = photos.path(QStringLiteral("moved.jpg"));
    const QString broken = photos.path(QStringLiteral("broken.jpg"));
    const QString list = photos.path(QStringLiteral("big.ibd"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < kRows; ++i) {
            const QString path = i == 500    ? moved
                                 : i == 1000 ? broken
                                 : i == 1500 ? truncated
                                             : small[i % small.size()];
            file.write("\"" + path.toUtf8() + "\",\"photo " + QByteArray::number(i) + "\"\r\n");
        }
    }

    dialogs.answerOpen(list, 1);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);
    const qint64 rowsShown = clock.elapsed();
    ASSERT_EQ(w->lvPagesModel.rowCount(), kRows);
    EXPECT_EQ(panel("queue"), "2000 file(s) in basket");
    for (QPushButton* button :
         {w->cmdPagesNew, w->cmdPagesOpen, w->cmdPagesSave, w->cmdPagesDelete, w->cmdAddToQueue})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    // The user takes the first row out at once.
    w->lvPages->selectionModel()->select(w->lvPagesModel.index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(w->cmdPagesDelete, Qt::LeftButton);
    EXPECT_EQ(panel("queue"), "1999 file(s) in basket");

    // The window answers while the files are checked: a timer's ticks never wait long.
    QElapsedTimer sinceTick;
    qint64 longestWait = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestWait = std::max(longestWait, sinceTick.restart()); });
    sinceTick.start();
    tick.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }, 60000));
    const qint64 checked = clock.elapsed();
    RecordProperty("rows_shown_ms", int(rowsShown));
    RecordProperty("checked_ms", int(checked));
    RecordProperty("longest_wait_ms", int(longestWait));
    EXPECT_LT(rowsShown, 5000);
    EXPECT_LT(longestWait, 1000);

    EXPECT_EQ(w->lvPagesModel.rowCount(), kRows - 4);
    EXPECT_EQ(panel("queue"), "1996 file(s) in basket");
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(told.startsWith("This photo is no longer there and was not added to the basket:\n" +
                                moved +
                                "\n\nThese photos cannot be read and were not added to "
                                "the basket:\n" +
                                broken + ": "))
        << told.toStdString();
    EXPECT_TRUE(told.contains("\n" + truncated + ": ")) << told.toStdString();
    EXPECT_EQ(b->basket().fncThumbnailsPending(), 0);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
