// Photos added to the basket, rows moved, removed or renamed and album descriptions typed in are
// the user's work: a new basket, opening another and closing the program ask before they drop what
// was never saved (Yes saves it through the basket's own save, No drops it, Cancel keeps it), and
// nothing is asked about a basket safe in its file.
#include "../BrowseWindowFixture.h"
#include "BasketItem.h"
#include "MainWindowOutputs.h"
#include "ModalDriver.h"
#include "frmAlbumDescription.h"
#include "modSaveOpenImageList.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace {

using modSaveOpenImageList::BasketEntry;

class BasketQuestionsTest : public BrowseWindowTest {
  protected:
    void SetUp() override {
        BrowseWindowTest::SetUp();
        startAndList(photos.dir.path());
        subPlugOutputCommands(*w);
    }
    // Adds the folder rows with the add button, as the user does.
    void addPhotos(const QStringList& names) {
        selectFolderRows(names);
        QTest::mouseClick(w->cmdAddToQueue, Qt::LeftButton);
    }
    // Types a description for basket row `row` in the dialog its double-click opens.
    void describe(int row, const QString& text) {
        shell::subWhenModal<frmAlbumDescription>([text](frmAlbumDescription* dialog) {
            dialog->txtDescription->setPlainText(text);
            QTest::mouseClick(dialog->cmdAdd, Qt::LeftButton);
        });
        const QRect at = w->lvPages->visualRect(w->lvPagesModel.index(row, 0));
        QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(w->lvPages->viewport(), Qt::LeftButton, {}, at.center());
    }
    QString description(int row) const {
        return w->lvPagesModel.index(row, BasketItem::Description).data().toString();
    }
    qsizetype questions() const { return dialogs.messages.size(); }
    static QList<BasketEntry> readBack(const QString& path) {
        return modSaveOpenImageList::fncReadImageBasket(path).value_or(QList<BasketEntry>{});
    }
};

TEST_F(BasketQuestionsTest, NewAsksBeforeItDropsAddedPhotosAndTypedDescriptions) {
    addPhotos({"beach.jpg", "dunes.png"});
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);
    describe(1, "Dunes at dusk\nsecond line");
    ASSERT_EQ(description(1), "Dunes at dusk\nsecond line");

    // Cancel, and Yes with the save dialog cancelled, keep the basket as it is.
    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
    ASSERT_EQ(questions(), 1);
    EXPECT_EQ(dialogs.messages[0].buttons, shell::MsgButtons::YesNoCancel);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 2);
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.cancelSave();
    QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 2);
    EXPECT_EQ(description(1), "Dunes at dusk\nsecond line");

    // Yes with a description file saves the basket, then starts the new one.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerSave(photos.path("trip"), 2);
    QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(readBack(photos.path("trip.ibd")),
              (QList<BasketEntry>{{photos.path("beach.jpg"), ""},
                                  {photos.path("dunes.png"), "Dunes at dusk\nsecond line"}}));

    // A basket as its file holds it, or emptied, goes without a question.
    dialogs.answerOpen(photos.path("trip.ibd"), 1);
    QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);
    EXPECT_EQ(description(1), "Dunes at dusk\nsecond line");
    const qsizetype asked = questions();
    QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(questions(), asked);

    // A plain list keeps no description: the save offers the description file once one is typed,
    // after a plain save the typed one still counts, Yes with another plain save asks again, and
    // No drops it.
    addPhotos({"beach.jpg"});
    describe(0, "The bay");
    dialogs.answerSave(photos.path("plain"), 1);
    QTest::mouseClick(w->cmdPagesSave, Qt::LeftButton);
    EXPECT_EQ(dialogs.saves.last().filterIndex, 2);
    ASSERT_EQ(readBack(photos.path("plain.ibf")),
              (QList<BasketEntry>{{photos.path("beach.jpg"), ""}}));
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerSave(photos.path("again"), 1);
    dialogs.answerMessage(shell::MsgAnswer::No);
    QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
    EXPECT_EQ(questions(), asked + 2);
    EXPECT_EQ(w->lvPagesModel.rowCount(), 0);
    EXPECT_EQ(readBack(photos.path("again.ibf")),
              (QList<BasketEntry>{{photos.path("beach.jpg"), ""}}));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BasketQuestionsTest, OpeningABasketFileAsksBeforeItDropsATypedDescription) {
    addPhotos({"beach.jpg", "dunes.png"});
    dialogs.answerSave(photos.path("trip"), 2);
    QTest::mouseClick(w->cmdPagesSave, Qt::LeftButton);
    const QList<BasketEntry> other{{photos.path("dunes.png"), "other"}};
    {
        QFile file(photos.path("other.ibd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("\"%1\",\"other\"\r\n").arg(photos.path("dunes.png")).toUtf8());
    }
    auto open = [&](const char* name) {
        dialogs.answerOpen(photos.path(QString::fromLatin1(name)), 1);
        QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);
        waitForBasketChecks();
    };
    // A basket as its file holds it opens another without a question.
    open("trip.ibd");
    EXPECT_EQ(questions(), 0);
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);

    // A typed description: Cancel keeps everything and shows no open dialog.
    describe(0, "The bay");
    const qsizetype opens = dialogs.opens.size();
    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);
    ASSERT_EQ(questions(), 1);
    EXPECT_EQ(dialogs.messages[0].buttons, shell::MsgButtons::YesNoCancel);
    EXPECT_EQ(dialogs.opens.size(), opens);
    EXPECT_EQ(description(0), "The bay");
    EXPECT_EQ(w->lvPagesModel.rowCount(), 2);

    // Yes saves it first, then opens the other file.
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerSave(photos.path("kept"), 2);
    open("other.ibd");
    EXPECT_EQ(readBack(photos.path("kept.ibd")),
              (QList<BasketEntry>{{photos.path("beach.jpg"), "The bay"},
                                  {photos.path("dunes.png"), ""}}));
    ASSERT_EQ(w->lvPagesModel.rowCount(), 1);
    EXPECT_EQ(description(0), "other");

    // No drops it.
    describe(0, "Dunes at dusk");
    dialogs.answerMessage(shell::MsgAnswer::No);
    open("trip.ibd");
    EXPECT_EQ(questions(), 3);
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);
    EXPECT_EQ(description(1), "");
    EXPECT_EQ(readBack(photos.path("other.ibd")), other);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// Rows dragged to another place, sorted by a column, removed or renamed are changes no basket file
// holds: New and Open ask before they drop them. Rows moved back to the order of the file are no
// change, nor is a basket as its file holds it.
TEST_F(BasketQuestionsTest, MovedRemovedOrRenamedRowsAskBeforeNewOrOpenDropsThem) {
    addPhotos({"beach.jpg", "dunes.png"});
    dialogs.answerSave(photos.path("trip"), 2);
    QTest::mouseClick(w->cmdPagesSave, Qt::LeftButton);
    const QStringList saved = column(w->lvPagesModel, BasketItem::FileName);
    ASSERT_EQ(saved, (QStringList{"beach", "dunes"}));
    const auto rowCentre = [&](int row) {
        return w->lvPages->visualRect(w->lvPagesModel.index(row, 0)).center();
    };
    const auto moveRow = [&](int from, int onto) {
        QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {}, rowCentre(from));
        b->lvPages_OLEDragDrop(w->lvPages, rowCentre(onto));
    };
    // As "Rename title" of the basket's menu does.
    const auto rename = [&](int row, const QString& title) {
        QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {}, rowCentre(row));
        w->lvPages->edit(w->lvPagesModel.index(row, BasketItem::FileName));
        auto* editor = w->lvPages->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return w->lvPagesModel.index(row, BasketItem::FileName).data().toString() == title;
        }));
    };
    const struct {
        const char* change;
        std::function<void()> act;
        bool asks;
        QPushButton* command;
    } cases[] = {
        {"a row moved to the top", [&] { moveRow(1, 0); }, true, w->cmdPagesNew},
        {"a row moved and moved back",
         [&] {
             moveRow(1, 0);
             moveRow(0, 1);
         },
         false, w->cmdPagesNew},
        {"a row removed",
         [&] {
             QTest::mouseClick(w->lvPages->viewport(), Qt::LeftButton, {}, rowCentre(0));
             QTest::keyClick(w->lvPages, Qt::Key_Delete);
         },
         true, w->cmdPagesOpen},
        {"a title renamed", [&] { rename(1, QStringLiteral("Dunes at dusk")); }, true,
         w->cmdPagesNew},
        {"nothing", [] {}, false, w->cmdPagesOpen},
        // Last: the basket then stays sorted, also as the file opens.
        {"the rows sorted by their title",
         [&] {
             QHeaderView* header = w->lvPages->header();
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(0) + 5, 5));
         },
         true, w->cmdPagesOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        dialogs.answerOpen(photos.path("trip.ibd"), 1);
        QTest::mouseClick(w->cmdPagesOpen, Qt::LeftButton);
        waitForBasketChecks();
        ASSERT_EQ(column(w->lvPagesModel, BasketItem::FileName), saved);
        const qsizetype asked = questions();
        c.act();
        const QStringList changed = column(w->lvPagesModel, BasketItem::FileName);
        if (c.asks) {
            ASSERT_NE(changed, saved);
            dialogs.answerMessage(shell::MsgAnswer::Cancel);
        } else if (c.command == w->cmdPagesOpen) {
            dialogs.answerOpen(photos.path("trip.ibd"), 1);
        }
        QTest::mouseClick(c.command, Qt::LeftButton);
        waitForBasketChecks();
        EXPECT_EQ(questions(), asked + (c.asks ? 1 : 0));
        if (c.asks) {
            // Cancel kept the change; No drops it.
            EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), changed);
            dialogs.answerMessage(shell::MsgAnswer::No);
            QTest::mouseClick(w->cmdPagesNew, Qt::LeftButton);
            EXPECT_EQ(questions(), asked + 2);
        }
    }
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BasketQuestionsTest, ClosingAsksBeforeItDropsTheBasket) {
    addPhotos({"beach.jpg", "scan.tif"});
    ASSERT_EQ(w->lvPagesModel.rowCount(), 4);
    describe(0, "The bay\nat noon");

    dialogs.answerMessage(shell::MsgAnswer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.messages.last().buttons, shell::MsgButtons::YesNoCancel);
    EXPECT_EQ(description(0), "The bay\nat noon");
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.cancelSave();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->lvPagesModel.rowCount(), 4);

    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerSave(photos.path("kept"), 2);
    EXPECT_TRUE(w->close());
    const QList<BasketEntry> kept = readBack(photos.path("kept.ibd"));
    ASSERT_EQ(kept.size(), 2); // the three pages come from one file
    EXPECT_EQ(kept[0], (BasketEntry{photos.path("beach.jpg"), "The bay\nat noon"}));
    EXPECT_EQ(kept[1].path, photos.path("scan.tif"));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(BasketQuestionsTest, ASavedBasketClosesWithoutAQuestionAndNoDropsAnother) {
    addPhotos({"dunes.png"});
    dialogs.answerSave(photos.path("saved"), 1);
    QTest::mouseClick(w->cmdPagesSave, Qt::LeftButton);
    ASSERT_EQ(readBack(photos.path("saved.ibf")).size(), 1);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messageTexts().join("; ").toStdString();
    window.reset();

    w = &start();
    b = w->browse();
    subPlugOutputCommands(*w);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !b->fncListing() && !b->fncListingDue(); }));
    list(photos.dir.path());
    addPhotos({"beach.jpg"});
    dialogs.answerMessage(shell::MsgAnswer::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

} // namespace
