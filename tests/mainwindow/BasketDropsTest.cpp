// Drags into the basket as the program's own lists make them: rows of the folder view go in, rows
// of the basket show where they will land. Only a real drag tells a drop where it comes from, so
// these run on a display.
#include "BasketItem.h"
#include "BrowseWindowFixture.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

class BasketDropsTest : public BrowseWindowTest {
  protected:
    void startActive() {
        // The drag's first look is at the pointer: away from the window, it meets no list.
        QCursor::setPos(QPoint(1270, 1010));
        startAndList(photos.dir.path());
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Runs `act` while a drag from `source` is under way, made as the lists make their own, and
    // then calls the drag off.
    static void duringDragFrom(QObject* source, const std::function<void()>& act) {
        auto* drag = new QDrag(source);
        drag->setMimeData(new QMimeData);
        bool done = false;
        QTimer::singleShot(0, source, [&] {
            act();
            done = true;
            QDrag::cancel();
        });
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    }
    static bool offer(QWidget* viewport, QEvent::Type type, QPoint at) {
        QMimeData data;
        QDropEvent* event = nullptr;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        event = type == QEvent::DragEnter ? &enter : type == QEvent::DragMove ? &move : &drop;
        QApplication::sendEvent(viewport, event);
        return event->isAccepted() && event->dropAction() == Qt::CopyAction;
    }
};

} // namespace

TEST_F(BasketDropsTest, RowsDraggedFromTheFolderViewGoIntoTheBasket) {
    startActive();
    selectFolderRows({"beach.jpg", "dunes.png"});
    QWidget* basket = w->lvPages->viewport();
    const QPoint at(10, 10);
    duringDragFrom(w->lvFolder, [&] {
        EXPECT_TRUE(offer(basket, QEvent::DragEnter, at));
        EXPECT_TRUE(offer(basket, QEvent::DragMove, at));
        EXPECT_TRUE(offer(basket, QEvent::Drop, at));
    });
    EXPECT_EQ(column(w->lvPagesModel, BasketItem::FileName), (QStringList{"beach", "dunes"}));
    // Nothing is dropped into the folder view, not even its own rows.
    duringDragFrom(w->lvFolder,
                   [&] { EXPECT_FALSE(offer(w->lvFolder->viewport(), QEvent::DragEnter, at)); });
}

TEST_F(BasketDropsTest, RowsDraggedInsideTheBasketShowWhereTheyWillLand) {
    startActive();
    selectFolderRows({"beach.jpg", "dunes.png"});
    w->cmdAddToQueue->click();
    ASSERT_EQ(w->lvPagesModel.rowCount(), 2);
    w->lvPages->setFocus();
    ASSERT_EQ(b->mActiveList, "lvPages");

    QMimeData data;
    QWidget* viewport = w->lvPages->viewport();
    duringDragFrom(w->lvPages, [&] {
        const auto enterAt = [&](QPoint at) {
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &enter);
        };
        const auto dragTo = [&](QPoint at) {
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        };
        const QRect first = w->lvPages->visualRect(w->lvPagesModel.index(0, 0));
        const QRect second = w->lvPages->visualRect(w->lvPagesModel.index(1, 0));
        ASSERT_LT(second.bottom() + 8, viewport->height()) << "room below the last row";

        // The first row is dragged.
        w->lvPages->setCurrentIndex(w->lvPagesModel.index(0, 0));
        enterAt(first.center());
        auto* line = viewport->findChild<QWidget*>(QStringLiteral("lvPagesDropPlace"));
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->isVisible()) << "over the dragged row itself nothing moves";
        dragTo(second.center());
        EXPECT_TRUE(line->isVisible());
        EXPECT_NEAR(line->geometry().center().y(), second.bottom(), 2) << "after a row below";
        dragTo(QPoint(5, second.bottom() + 6));
        EXPECT_FALSE(line->isVisible()) << "below the last row";
        dragTo(second.center());
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        EXPECT_FALSE(line->isVisible());

        // The second row is dragged onto the first.
        w->lvPages->setCurrentIndex(w->lvPagesModel.index(1, 0));
        enterAt(first.center());
        EXPECT_TRUE(line->isVisible());
        EXPECT_NEAR(line->geometry().center().y(), first.top(), 2) << "before a row above";
        // A drag that does not come from the basket has no landing place among its rows.
        w->lvFolder->setFocus();
        dragTo(first.center());
        EXPECT_FALSE(line->isVisible());
    });
}
