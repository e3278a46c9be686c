#pragma once
// Data roles that stand in for the list-view row properties the lists keep beside their texts.
#include <Qt>

// The row's tag (on column 0): the full path of a basket row, the task key of a task record.
constexpr int kTagRole = Qt::UserRole;
// The key of the row's small icon in its list's icon set (task lists: the task key).
constexpr int kIconKeyRole = Qt::UserRole + 1;
// What a column sorts by where its text would sort wrongly: the bytes of a size, the pixels of a
// resolution, the date of a date. Columns without it sort by their text.
constexpr int kSortKeyRole = Qt::UserRole + 3;
// The ticket of a basket row whose thumbnail is still being read (on column 0).
constexpr int kAwaitedThumbnailRole = Qt::UserRole + 4;
