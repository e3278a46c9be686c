#pragma once
// Full-row selection of the program's list views (folder view, basket).
class QAbstractItemView;

namespace modListViewFunctions {

// Switches full-row selection on (a click anywhere in a row selects and highlights the whole row)
// or off (only the cell clicked). Returns true.
bool fncListViewFullRowSelect(QAbstractItemView* listView, bool enable);

} // namespace modListViewFunctions
