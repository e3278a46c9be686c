/*
 * Builds the basket's menus: four "save preview as" entries in the preview's save menu, and an
 * eight-entry context menu that is found by its object name each time it pops up. Each entry
 * passes its index to mnuSavePreviewAs_Click or mnuContext_Click. subPlugBasketMenu must run once,
 * after the window's widgets exist; it also hooks the browse pane's context-menu callback and the
 * list's double click.
 */
#include "MainWindowBasketMenu.h"

#include "BasketItem.h"
#include "DialogService.h"
#include "ListRoles.h"
#include "MainWindowPackages.h"
#include "frmAlbumDescription.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveAdvanced.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <array>

namespace {

// Indices into kContext; 4 is the separator.
enum ContextEntry { Rename = 6, Remove = 7 };

constexpr std::array<const char*, 4> kSavePreviewAs{"Image document", "Interactive save utility",
                                                    "Greeting image", "Single image screensaver"};
constexpr std::array<const char*, 8> kContext{"Save as image document",
                                              "Save image interactively",
                                              "Save as greeting image",
                                              "Save as single-image screensaver",
                                              "-",
                                              "Add album description",
                                              "Rename title",
                                              "Remove from basket"};

// The row the basket's commands work on: the current row when it is selected, else none.
int fncSelectedRow(frmMain& window) {
    const QModelIndex current = window.lvPages->currentIndex();
    QItemSelectionModel* selection = window.lvPages->selectionModel();
    // A current index that is no longer selected counts as no row, so commands never act on a row
    // the user deselected.
    if (!current.isValid() || !selection || !selection->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

} // namespace

QMenu* fncBasketMenu(frmMain& window) {
    return window.findChild<QMenu*>(QStringLiteral("mnuContextBasket"));
}

void subPlugBasketMenu(frmMain& window) {
    for (int i = 0; i < int(kSavePreviewAs.size()); ++i) {
        QAction* entry = window.mnuPreviewSaveParent->addAction(
            QString::fromLatin1(kSavePreviewAs[std::size_t(i)]));
        entry->setObjectName(QStringLiteral("mnuSavePreviewAs%1").arg(i));
        QObject::connect(entry, &QAction::triggered, &window,
                         [&window, i] { mnuSavePreviewAs_Click(window, i); });
    }
    auto* menu = new QMenu(QStringLiteral("Context Basket"), &window);
    menu->setObjectName(QStringLiteral("mnuContextBasket"));
    for (int i = 0; i < int(kContext.size()); ++i) {
        const QString caption = QString::fromLatin1(kContext[std::size_t(i)]);
        QAction* entry =
            caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
        entry->setObjectName(QStringLiteral("mnuContext%1").arg(i));
        QObject::connect(entry, &QAction::triggered, &window,
                         [&window, i] { mnuContext_Click(window, i); });
    }
    // Without a browse pane, the context menu is never offered.
    if (frmMainBrowse* browse = window.browse())
        browse->basketContextMenu = [&window](const QPoint& at) {
            lvPages_ContextMenu(window, at);
        };
    QObject::connect(window.lvPages, &QTreeView::doubleClicked, &window,
                     [&window] { lvPages_DblClick(window); });
    window.subRefreshCommands();
}

void lvPages_ContextMenu(frmMain& window, const QPoint& globalPos) {
    QMenu* menu = fncBasketMenu(window);
    // Nothing pops up while the basket is empty.
    if (!menu || window.lvPagesModel.rowCount() == 0)
        return;
    const bool single = window.browse() && window.browse()->mSelectedCount < 2;
    const bool hasRow = fncSelectedRow(window) >= 0;
    const QList<QAction*> entries = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        if (i == 4)
            continue; // the separator
        // Relies on the menu's actions being in kContext order. Remove stays enabled for any
        // selection; the others need a single selection and a selected current row. For example,
        // with three items selected only Remove is enabled.
        entries[i]->setEnabled(i == Remove || (single && hasRow));
    }
    menu->popup(globalPos);
}

void mnuContext_Click(frmMain& window, int index) {
    const int row = fncSelectedRow(window);
    // Entries 0 to 3 are the same saves as the preview's menu. They act on the picture in the
    // preview, so when the preview shows a different item (its tag differs), the selected row is
    // loaded first.
    if (index >= 0 && index <= 3) {
        if (row < 0 || !window.browse())
            return;
        const QString tag =
            window.lvPagesModel.index(row, BasketItem::FileName).data(kTagRole).toString();
        if (window.ibMainBox.Tag != tag) {
            window.browse()->subShowFileInfo(window.lvPagesModel, row);
            window.subResize();
        }
        mnuSavePreviewAs_Click(window, index);
    } else if (index == 5) {
        lvPages_DblClick(window);
    } else if (index == Rename) {
        if (row >= 0)
            window.lvPages->edit(window.lvPagesModel.index(row, BasketItem::FileName));
    } else if (index == Remove && window.browse()) {
        window.browse()->cmdPagesDelete_Click();
    }
}

void mnuSavePreviewAs_Click(frmMain& window, int index) {
    // What is saved is the whole picture.
    if (window.browse() && !window.browse()->fncBringFullPicture())
        return;
    if (!window.ibMainBox.HasImage())
        return;
    window.subClearSelection();
    window.ibMainBox.Redraw();
    switch (index) {
    case 0:
        // A cancelled dialog is not reported; any other failure shows its description.
        if (!window.ibMainBox.SaveWithDialog() &&
            window.ibMainBox.LastError().number != long(ImageBoxErrorCode::Cancelled))
            shell::fncMsgBox(QStringLiteral("The image could not be saved:\n") +
                                 window.ibMainBox.LastError().description,
                             shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {}, &window);
        break;
    case 1:
        // One window at a time: a second request brings it back, hidden or minimised, and forward.
        if (auto* open = window.findChild<frmSaveAdvanced*>()) {
            open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
            open->show();
            open->raise();
            open->activateWindow();
        } else {
            (new frmSaveAdvanced(window.ibMainBox, &window))->show();
        }
        break;
    case 2:
        subSaveAsGreeting(window);
        break;
    case 3:
        subSaveAsSingleScreensaver(window);
        break;
    default:
        break;
    }
}

void lvPages_DblClick(frmMain& window) {
    const int row = fncSelectedRow(window);
    if (window.lvPagesModel.rowCount() == 0 || row < 0)
        return;
    const QModelIndex description = window.lvPagesModel.index(row, BasketItem::Description);
    const QString before = description.data().toString();
    frmAlbumDescription::subEditDescription(window.lvPagesModel, row, &window);
    // Comparing with the text from before the dialog means the change record is told only of a
    // real change, not of a cancel or unchanged text.
    if (description.data().toString() != before && window.browse())
        window.browse()->basketChanges().subDescribed();
}
