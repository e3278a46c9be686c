// frmMain: the keyboard. Every command of the window is reached without the mouse: Tab reaches the
// toolbar buttons and the pane headers that carry a menu, pane by pane (a click leaves the focus
// where it was, so the lists keep theirs while the preview follows them); Space or Enter presses
// a button or opens a header's menu; the Menu key and Shift+F10 open a list row's menu where the
// right button opens it. The task chooser and the metadata lists take their keys themselves.
#include "FolderTree.h"
#include "MainWindowWidgets.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "isExplorerBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>
#include <functional>
#include <initializer_list>

namespace {

bool plain(const QKeyEvent* key) {
    return key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
}

// Enter presses the button that has the focus, as Space does.
class EnterPresses : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled() || !plain(key) || key->isAutoRepeat() ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        button->click();
        return true;
    }
};

// The row menu of a list from the keyboard: the Menu key or Shift+F10, or a context menu request
// the platform makes of them, opens it at the current row.
class RowMenuKeys : public QObject {
  public:
    RowMenuKeys(QTreeView* list, std::function<void(QPoint viewportPos)> open)
        : QObject(list), mList(list), mOpen(std::move(open)) {
        list->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool menuKey = key->key() == Qt::Key_Menu && plain(key);
            const bool shiftF10 =
                key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
            if (!menuKey && !shiftF10)
                return false;
            subOpen();
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // The key itself may have opened it already.
            if (!QApplication::activePopupWidget())
                subOpen();
            return true;
        }
        return false;
    }

  private:
    void subOpen() {
        const QModelIndex current = mList->currentIndex();
        // The menu acts on the selected rows: a current row left unselected (Ctrl+arrow, or
        // Ctrl+Space) becomes the selection, as a right-click on it does.
        if (current.isValid() && !mList->selectionModel()->isRowSelected(current.row(), {}))
            mList->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        const QRect viewport = mList->viewport()->rect();
        const QRect row = current.isValid() ? mList->visualRect(current) : QRect();
        // Just inside the row's left end, below the middle of its line; a row scrolled away
        // opens it at the list's top.
        QPoint at =
            row.intersects(viewport) ? QPoint(row.left() + 8, row.center().y() + 4) : QPoint(8, 8);
        at.setX(std::clamp(at.x(), 0, std::max(0, viewport.width() - 1)));
        at.setY(std::clamp(at.y(), 0, std::max(0, viewport.height() - 1)));
        mOpen(at);
    }

    QTreeView* mList;
    std::function<void(QPoint)> mOpen;
};

// Chains the focus through `widgets` in this order.
void chainTabs(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace

void frmMain::subSetupKeyboard() {
    // The headers that pop up a menu are stops of their own; the folder view's has none, and the
    // browse pane's has its menu only while the task basket is shown.
    for (HeaderLabel* header : {Label4, lblMetadata, lblQueue})
        header->setFocusPolicy(Qt::TabFocus);
    const auto browseHeader = [this] {
        lblBrowse->setFocusPolicy(tbsBrowse->currentIndex() == 1 ? Qt::TabFocus : Qt::NoFocus);
    };
    browseHeader();
    connect(tbsBrowse, &QTabBar::currentChanged, this, browseHeader);

    auto* enter = new EnterPresses(this);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->installEventFilter(enter);

    if (mBrowse) {
        new RowMenuKeys(lvPages, [this](QPoint at) {
            mBrowse->mSelectedCount = int(lvPages->selectionModel()->selectedRows().size());
            mBrowse->lvPages_MouseUp(Qt::RightButton, lvPages->viewport()->mapToGlobal(at));
        });
        new RowMenuKeys(lvFolder,
                        [this](QPoint at) { mBrowse->lvFolder_MouseUp(Qt::RightButton, at); });
    }

    // Pane by pane, each from its header and toolbar to its lists. The edit view's chooser and
    // its option panels keep the order they were made in, between the preview and the metadata.
    chainTabs({lblBrowse, cmdEditBar[0], cmdEditBar[1], cmdEditBar[2], cmdEditBar[3], tbsBrowse,
               ftvBrowse, lvEdit, Label4, cmdPreviewSave});
    chainTabs({lblMetadata, cmdEXIFBar[0], cmdEXIFBar[1], cmdEXIFBar[2], cmdEXIFBar[3],
               cmdEXIFBar[4], cmdEXIFBar[5], cmdIPTCBar[0], cmdIPTCBar[1], cmdIPTCBar[2],
               cmdIPTCBar[3], cmdIPTCBar[4], tbsMetadata, lvExif, lvIPTC, cmdDetailFolder});
}
