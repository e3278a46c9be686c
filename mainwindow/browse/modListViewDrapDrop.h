#pragma once
// Row operations shared by the list views: moving the selected rows to a dropped-on row, sorting
// by a clicked column, removing the selected rows. They work on the list's model and the row
// numbers the view hands over (0-based), so they are tested without a view.
#include <QItemSelection>
#include <QList>
#include <QStandardItemModel>
#include <functional>

namespace modListViewDrapDrop {

// Moves the rows `selected` (any order) to the dropped-on row `target`, the anchor being the row
// with the focus: they land after the target when it stands at or below the anchor, before it
// otherwise, keeping their order. Every column and role of a row moves with it (its thumbnail
// too). Returns the new row numbers of the moved rows, top to bottom; nothing moves (and the
// result is empty) when the target or the anchor is not a row or no row is selected.
QList<int> subMoveListItems(QStandardItemModel& model, const QList<int>& selected, int anchor,
                            int target);

// The sort state a list keeps: the sort column, its order and whether the list is sorted.
struct SortState {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool sorted = false;
};
// A click on column `column`: a new column sorts ascending, the current one flips its order.
// The rows are sorted by the column's sort keys (kSortKeyRole) where it has them, else by its
// texts.
void subSortListColumn(QStandardItemModel& model, SortState& state, int column);
// Sorts again by the kept state when the list is sorted (after rows were appended).
void subKeepSorted(QStandardItemModel& model, const SortState& state);

// Sets a resolution text ("640 x 480", "640 X 480 X 24") with its pixel count as the sort key.
void subSetResolutionText(QStandardItem& item, const QString& text);

// The whole rows `rows` (any order; rows that are not there are left out) as a selection of one
// range per run of neighbouring rows.
QItemSelection fncRowRuns(const QStandardItemModel& model, const QList<int>& rows);

// Removes the rows `selected` (any order); the others keep their order. A run of neighbouring rows
// goes a slice of rows at a time, from its end, and `between` (when given) is called between two
// slices: it may let the window's events in, as long as the rows chosen stay as they are
// meanwhile (rows put in elsewhere are fine: each slice finds its rows anew).
void subRemoveSelectedItems(QStandardItemModel& model, const QList<int>& selected,
                            const std::function<void()>& between = {});

} // namespace modListViewDrapDrop
