#include "modListViewFunctions.h"

#include <QAbstractItemView>
#include <QHeaderView>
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

void subFitNameColumn(QTreeView* listView) {
    if (!listView || !listView->model() || listView->model()->columnCount() == 0)
        return;
    // The picture, the gaps the style leaves around it and its text, and the name itself.
    constexpr int kGaps = 16;
    const int needed = listView->iconSize().width() + kGaps +
                       listView->fontMetrics().horizontalAdvance(QStringLiteral("IMG_0000.jpg"));
    QHeaderView* header = listView->header();
    if (header->sectionSize(0) < needed)
        header->resizeSection(0, needed);
}

} // namespace modListViewFunctions
