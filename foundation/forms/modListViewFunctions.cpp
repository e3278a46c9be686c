#include "modListViewFunctions.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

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

void subKeepColumnFitted(QTreeView* listView, int column) {
    QAbstractItemModel* model = listView->model();
    // Only the rows that arrive are measured: a list filled row by row stays cheap.
    QObject::connect(
        model, &QAbstractItemModel::rowsInserted, listView,
        [listView, model, column](const QModelIndex& parent, int first, int last) {
            int needed = 0;
            for (int row = first; row <= last; ++row)
                needed = std::max(
                    needed, listView->sizeHintForIndex(model->index(row, column, parent)).width());
            if (column == 0 && listView->rootIsDecorated())
                needed += listView->indentation();
            // The fitted column never takes more than half the list: the columns beside it hold
            // what the user reads, and a long name is elided instead (a narrow pane, a large
            // font, a scaled screen).
            needed = std::min(needed, listView->viewport()->width() / 2);
            QHeaderView* header = listView->header();
            if (header->sectionSize(column) < needed)
                header->resizeSection(column, needed);
        });
}

} // namespace modListViewFunctions
