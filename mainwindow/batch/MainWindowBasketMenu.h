#pragma once
// The one-image outputs of the main window and the basket's context menu.
//
// The preview's "Save Preview As" menu writes the picture the preview shows in one of four ways
// (the image box's own save, the interactive save window, a greeting, a one-image screensaver).
// The right button on the basket offers the same four for the selected row, which is shown in the
// preview first, beside its album description, renaming its title and removal; a double-click on
// a row opens its album description.
#include <QPoint>

class frmMain;
class QMenu;

// Fills the "Save Preview As" menu and the basket's context menu and wires them.
void subPlugBasketMenu(frmMain& window);

// The four outputs of the picture in the preview, by the menu's index (0 to 3).
void mnuSavePreviewAs_Click(frmMain& window, int index);
// The basket context menu's entries, by index (0 to 7; 4 is the separator).
void mnuContext_Click(frmMain& window, int index);
// Enables the context menu's entries for the basket as it stands and pops it up at `globalPos`.
void lvPages_ContextMenu(frmMain& window, const QPoint& globalPos);
// The album description of the selected row.
void lvPages_DblClick(frmMain& window);
// The basket's context menu, made by subPlugBasketMenu (nullptr before).
QMenu* fncBasketMenu(frmMain& window);
