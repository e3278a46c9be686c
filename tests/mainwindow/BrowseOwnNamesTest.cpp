// Every photo stays itself in the window: rows moved inside the basket keep each photo once, a
// basket list file never drops a name it cannot hold without saying so, nor loses the rows around
// a line another program wrote in its own character set, and the folder view shows each file
// under its own name, also one it cannot open.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"
#include "modSaveOpenImageList.h"
#include "modUserMessage.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The centre of the row, scrolled into view: the basket may show only a few rows.
QPoint rowCentre(QTreeView* list, int row) {
    list->scrollTo(list->model()->index(row, 0));
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

TEST_F(BrowseWindowTest, BasketRowsDroppedUpOrDownKeepEveryPhotoOnceInOrder) {
    QTemporaryDir folder;
    QStringList all;
    for (unsigned i = 1; i <= 5; ++i) {
        all << QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(testsupport::makePhoto(32, 24, i).save(folder.filePath(all.last() + ".png")));
    }
    startAndList(folder.path());
    const struct {
        QList<int> selected; // clicked in this order: the last one is the anchor
        int target;
        const char* result;
    } cases[] = {
        {{3, 4}, 0, "b004 b005 b001 b002 b003"}, // two rows up onto the first
        {{4, 3}, 1, "b001 b004 b005 b002 b003"}, // the same, anchored on the upper one
        {{0, 1}, 3, "b003 b004 b001 b002 b005"}, // two rows down
        {{1, 4}, 0, "b002 b005 b001 b003 b004"}, // apart, up
        {{0, 2}, 4, "b002 b004 b005 b001 b003"}, // apart, down
        {{4, 1}, 3, "b001 b003 b004 b002 b005"}, // apart, onto a row between them
        {{2, 3}, 3, "b001 b002 b003 b004 b005"}, // onto the anchor: they stay
        {{0, 3}, 3, "b002 b003 b001 b004 b005"}, // apart, onto the anchor: gathered after it
        {{1, 3}, 1, "b001 b002 b004 b003 b005"}, // onto the other selected row, above the anchor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        if (w->lvPagesModel.rowCount() > 0)
            dialogs.answerMessage(shell::MsgAnswer::No); // the moved basket was never saved
        w->cmdPagesNew->click();
        w->lvFolder->selectAll();
        w->cmdAddToQueue->click();
        ASSERT_EQ(column(w->lvPagesModel, BasketItem::FileName), all);

        w->lvPages->setFocus();
        QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {},
                          rowCentre(w->lvPages, c.selected.first()));
        for (int row : c.selected.mid(1))
            QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              rowCentre(w->lvPages, row));
        ASSERT_EQ(w->lvPages->selectionModel()->selectedRows().size(), c.selected.size());
        ASSERT_EQ(w->lvPages->currentIndex().row(), c.selected.last());
        // The offscreen platform runs no drag: the drop reaches the basket as one from itself.
        b->lvPages_OLEDragDrop(w->lvPages, rowCentre(w->lvPages, c.target));

        const QStringList expected = QString::fromLatin1(c.result).split(u' ');
        EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), expected);
        QStringList paths;
        for (const QString& name : expected)
            paths << folder.filePath(name + ".png");
        EXPECT_EQ(column(w->lvPagesModel, BasketItem::Path), paths);
        EXPECT_EQ(w->lvPages->selectionModel()->selectedRows().size(), c.selected.size())
            << "the moved rows stay selected";
    }
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BrowseWindowTest, APathWithALineBreakIsNeverDroppedFromABasketListFile) {
    QTemporaryDir folder;
    const QString odd = folder.filePath("harbour\nat dusk.png");
    const QString plain = folder.filePath("plain.png");
    ASSERT_TRUE(testsupport::makePhoto(32, 24, 1).save(odd, "PNG"));
    ASSERT_TRUE(testsupport::makePhoto(32, 24, 2).save(plain, "PNG"));
    startAndList(folder.path());
    w->lvFolder->selectAll();
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);

    // Asked for a list file, the save names the photo, writes nothing and offers the other kind.
    const QString list = folder.filePath("trip.ibf");
    dialogs.answerSave(list, 1);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    w->cmdPagesSave->click();
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves[0].filterIndex, 2) << "the description file is offered first";
    EXPECT_FALSE(QFileInfo::exists(list));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(told.contains(folder.filePath(QStringLiteral("harbour\u21B5at dusk.png"))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(".ibd")) << told.toStdString();
    EXPECT_FALSE(told.contains(plain)) << told.toStdString();

    // The description file keeps it, and opens with both photos there.
    const QString described = folder.filePath("trip.ibd");
    dialogs.answerSave(described, 2);
    w->cmdPagesSave->click();
    ASSERT_TRUE(QFileInfo::exists(described));
    dialogs.answerOpen(described, 1);
    w->cmdPagesOpen->click();
    waitForBasketChecks();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Path), (QStringList{odd, plain}));
    EXPECT_EQ(dialogs.messageTexts().size(), 1) << dialogs.messageTexts().join("; ").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A description file of the program's own with one description's "ö" stored as the single byte F6
// by another tool, and a row that tool wrote whole in Windows-1252: every photo opens under its
// name with its description, the file is said once to mix two character sets, and saved again it
// holds every row in UTF-8.
TEST_F(BrowseWindowTest, ABasketFileWithAStrayByteKeepsEveryRowAndSavesThemAgain) {
    QTemporaryDir folder;
    const QString curly = folder.filePath(QStringLiteral("ok 1026, \u201Cx\u201D.png"));
    const QString plain = folder.filePath(QStringLiteral("b.png"));
    const QString windows =
        folder.filePath(QStringLiteral("it\u2019s \u201Cquoted\u201D \u20ACuro.png"));
    for (const QString& path : {curly, plain, windows})
        ASSERT_TRUE(testsupport::makePhoto(32, 24, 1).save(path, "PNG"));
    const QString list = folder.filePath(QStringLiteral("trip.ibd"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray at = QFile::encodeName(folder.path());
        file.write("\"" + curly.toUtf8() + "\",\"Zo\xC3\xAB\"\r\n");
        file.write("\"" + plain.toUtf8() + "\",\"sch\xF6n\"\r\n");
        file.write("\"" + at +
                   "/it\x92s \x93quoted\x94 \x80uro.png\",\"\x93"
                   "Caf\xE9\x94\"\r\n");
    }
    // What the library tells the user, as the program shows it in a message box.
    struct Told {
        QStringList texts;
        modUserMessage::MessageSink previous = modUserMessage::subSetMessageSink(
            [this](const modUserMessage::UserMessage& message) { texts << message.text; });
        ~Told() { modUserMessage::subSetMessageSink(previous); }
    } told;
    startAndList(folder.path());
    dialogs.answerOpen(list, 1);
    w->cmdPagesOpen->click();
    waitForBasketChecks();
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Path), (QStringList{curly, plain, windows}));
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::Description),
              (QStringList{"Zo\u00EB", "sch\u00F6n", "\u201CCaf\u00E9\u201D"}));
    ASSERT_EQ(told.texts.size(), 1) << told.texts.join("; ").toStdString();
    EXPECT_TRUE(told.texts[0].contains(list)) << told.texts[0].toStdString();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty())
        << dialogs.messageTexts().join("; ").toStdString();

    dialogs.answerSave(list, 2);
    dialogs.answerMessage(shell::MsgAnswer::Yes); // written over
    w->cmdPagesSave->click();
    QFile saved(list);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(saved.readAll());
    EXPECT_FALSE(utf8.hasError());
    for (const QString& part : {curly, plain, windows, QStringLiteral("sch\u00F6n")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BrowseWindowTest, EveryFileIsListedUnderItsOwnNameAlsoOneThatCannotBeOpened) {
    QTemporaryDir folder;
    ASSERT_TRUE(testsupport::makePhoto(32, 24, 1).save(folder.filePath("a.png")));
    ASSERT_TRUE(QFile::link(folder.filePath("gone.png"), folder.filePath("b link.png")));
    const QString locked = folder.filePath("c locked.png");
    ASSERT_TRUE(testsupport::makePhoto(32, 24, 2).save(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    // A Latin-1 name, as an old disk wrote "dé.png": no UTF-8 reading of it names the file.
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/d\xE9.png";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(testsupport::makePhoto(32, 24, 3).save(folder.filePath("e.png")));
    const QString undecodable = QStringLiteral("d\uFFFD.png");
    const QStringList names{"a.png", "b link.png", "c locked.png", undecodable, "e.png"};
    // What a non-root user cannot open; root opens the locked file.
    QStringList unopened{"b link.png", undecodable};
    if (::geteuid() != 0)
        unopened << "c locked.png";

    for (int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 0)
            startAndList(folder.path(), mode);
        else
            list(folder.path(), mode);
        ASSERT_EQ(column(w->lvFolderModel, FolderItem::FileName), names);
        for (int r = 0; r < names.size(); ++r) {
            SCOPED_TRACE(names[r].toStdString());
            EXPECT_EQ(w->lvFolderModel.item(r)->data(kTagRole).toString(),
                      folder.filePath(names[r]));
            if (!unopened.contains(names[r])) {
                EXPECT_FALSE(w->lvFolderModel.item(r, FolderItem::Size)->text().isEmpty());
                continue;
            }
            EXPECT_EQ(w->lvFolderModel.item(r)->data(Qt::DecorationRole).value<QImage>(),
                      FolderRows::fncGenericFileIcon());
            for (int c : {FolderItem::Size, FolderItem::Type, FolderItem::DateCreated,
                          FolderItem::DateModified, FolderItem::DateAccessed})
                EXPECT_EQ(w->lvFolderModel.item(r, c)->text(), "") << c;
        }
    }

    // Clicked, the undecodable name says why it is not shown; added, it is named with that
    // reason, not as gone.
    const int row = folderRow(undecodable);
    w->lvFolder->setFocus();
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {}, rowCentre(w->lvFolder, row));
    const QString why = "its name is not in the system's character set (UTF-8), so it cannot be "
                        "opened until it is renamed";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return panel("filename") == undecodable + " cannot be shown: " + why;
    })) << panel("filename").toStdString();
    // Where the bar has no room for the whole reason (even at 1024 pixels it has none), the
    // reason keeps its start, which says what is wrong, and its end gives way.
    const auto shownName = [&] {
        for (const QLabel* label : w->sbPanel(QStringLiteral("filename"))->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                return label->text();
        return QString();
    };
    w->resize(900, w->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownName() != panel("filename"); }))
        << "the bar has no room for all of it";
    EXPECT_TRUE(shownName().startsWith(undecodable + " cannot be shown: its name"))
        << shownName().toStdString();
    w->resize(1024, w->height());
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::keyClick(w->lvFolder, Qt::Key_Return);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"This photo cannot be read and was not added to the basket:\n" +
                          folder.filePath(undecodable) + ": " + why});

    // A link whose photo is gone is called a link, clicked and added alike.
    const QString link = "it is a link to " + folder.filePath("gone.png") + ", which is not there";
    QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {},
                      rowCentre(w->lvFolder, folderRow("b link.png")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return panel("filename") == "b link.png cannot be shown: " + link;
    })) << panel("filename").toStdString();
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::keyClick(w->lvFolder, Qt::Key_Return);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(dialogs.messageTexts().value(1),
              "This photo cannot be read and was not added to the basket:\n" +
                  folder.filePath("b link.png") + ": " + link);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
