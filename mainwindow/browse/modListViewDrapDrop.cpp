#include "modListViewDrapDrop.h"

#include "ListRoles.h"

#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace modListViewDrapDrop {

namespace {

QList<int> sortedValidRows(const QStandardItemModel& model, QList<int> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](int r) { return r < 0 || r >= model.rowCount(); }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<QStandardItem*> cloneRow(const QStandardItemModel& model, int row) {
    QList<QStandardItem*> copy;
    for (int c = 0; c < model.columnCount(); ++c) {
        const QStandardItem* item = model.item(row, c);
        copy << (item ? item->clone() : new QStandardItem);
    }
    return copy;
}

} // namespace

QList<int> subMoveListItems(QStandardItemModel& model, const QList<int>& selected, int anchor,
                            int target) {
    const int count = model.rowCount();
    if (target < 0 || target >= count || anchor < 0 || anchor >= count)
        return {};
    const QList<int> rows = sortedValidRows(model, selected);
    if (rows.isEmpty())
        return {};
    const int insertAt = target >= anchor ? target + 1 : target;

    QList<QPersistentModelIndex> originals;
    for (int r : rows)
        originals << QPersistentModelIndex(model.index(r, 0));
    // Each copy goes in at the insertion place, which moves every row at or below it: a source
    // is found by its persistent index, never by the number it had before the first insert.
    QList<QPersistentModelIndex> copies;
    for (auto it = originals.crbegin(); it != originals.crend(); ++it) {
        model.insertRow(insertAt, cloneRow(model, it->row()));
        copies.prepend(QPersistentModelIndex(model.index(insertAt, 0)));
    }
    for (auto it = originals.crbegin(); it != originals.crend(); ++it)
        model.removeRow(it->row());
    QList<int> moved;
    for (const auto& index : copies)
        moved << index.row();
    return moved;
}

void subSortListColumn(QStandardItemModel& model, SortState& state, int column) {
    if (state.column != column) {
        state.order = Qt::AscendingOrder;
        state.column = column;
    } else {
        state.order = state.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.sorted = true;
    subKeepSorted(model, state);
}

void subKeepSorted(QStandardItemModel& model, const SortState& state) {
    if (!state.sorted)
        return;
    bool keyed = false;
    for (int r = 0; r < model.rowCount() && !keyed; ++r)
        if (const QStandardItem* item = model.item(r, state.column))
            keyed = item->data(kSortKeyRole).isValid();
    model.setSortRole(keyed ? kSortKeyRole : int(Qt::DisplayRole));
    model.sort(state.column, state.order);
}

void subSetResolutionText(QStandardItem& item, const QString& text) {
    item.setText(text);
    static const QRegularExpression size(QStringLiteral("^\\s*(\\d+)\\s*[xX]\\s*(\\d+)"));
    const QRegularExpressionMatch match = size.match(text);
    const qint64 pixels =
        match.hasMatch() ? match.captured(1).toLongLong() * match.captured(2).toLongLong() : 0;
    item.setData(pixels, kSortKeyRole);
}

QItemSelection fncRowRuns(const QStandardItemModel& model, const QList<int>& rows) {
    const QList<int> sorted = sortedValidRows(model, rows);
    QItemSelection runs;
    const int last = std::max(model.columnCount() - 1, 0);
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1)
            ++end;
        runs.append(QItemSelectionRange(model.index(sorted[i], 0), model.index(sorted[end], last)));
        i = end + 1;
    }
    return runs;
}

void subRemoveSelectedItems(QStandardItemModel& model, const QList<int>& selected,
                            const std::function<void()>& between) {
    // Rows go a run at a time: row by row, every view of the model would redo its layout and
    // selection for each, which a basket of thousands feels. A long run goes in slices all the
    // same: once the list was sorted, the model looks for each item it lets go from where the item
    // stood before the sort, so a few thousand sorted rows cost a tenth of a second and more.
    constexpr int kRowsAtOnce = 250;
    const QItemSelection runs = fncRowRuns(model, selected);
    std::vector<std::pair<QPersistentModelIndex, QPersistentModelIndex>> left;
    for (auto run = runs.crbegin(); run != runs.crend(); ++run)
        left.emplace_back(model.index(run->top(), 0), model.index(run->bottom(), 0));
    bool first = true;
    for (auto& [top, bottom] : left) {
        for (;;) {
            if (!std::exchange(first, false) && between)
                between();
            if (!top.isValid() || !bottom.isValid())
                break;
            const int last = bottom.row();
            const int from = std::max(top.row(), last - kRowsAtOnce + 1);
            const bool more = from > top.row();
            if (more)
                bottom = model.index(from - 1, 0);
            model.removeRows(from, last - from + 1);
            if (!more)
                break;
        }
    }
}

} // namespace modListViewDrapDrop
