#pragma once
// Full-row selection and the name column of the program's list views (folder view, basket).
class QAbstractItemView;
class QTreeView;

namespace modListViewFunctions {

// Switches full-row selection on (a click anywhere in a row selects and highlights the whole row)
// or off (only the cell clicked). Returns true.
bool fncListViewFullRowSelect(QAbstractItemView* listView, bool enable);

// Widens the first column, where each row's picture stands beside its name, until a camera's
// usual file name fits beside a picture of the list's icon size. A wider column stays as it is.
void subFitNameColumn(QTreeView* listView);

// From now on widens the column whenever rows come into the view's model until their texts fit
// whole, up to half the view's width. A wider column stays as it is.
void subKeepColumnFitted(QTreeView* listView, int column);

} // namespace modListViewFunctions
