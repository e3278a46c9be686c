#include "modListViewFunctions.h"

#include <QAbstractItemView>
#include <QTreeView>

namespace modListViewFunctions {

bool fncListViewFullRowSelect(QAbstractItemView* listView, bool enable) {
    if (!listView)
        return true;
    listView->setSelectionBehavior(enable ? QAbstractItemView::SelectRows
                                          : QAbstractItemView::SelectItems);
    if (auto* tree = qobject_cast<QTreeView*>(listView))
        tree->setAllColumnsShowFocus(enable);
    listView->viewport()->update();
    return true;
}

} // namespace modListViewFunctions
