#pragma once
// Columns of the image basket (lvPages). Column 0 holds the display name, with the full path of
// the file the row stands for as its tag (kTagRole); for a page of a split multipage file that is
// the page file, while "Path" names the multipage source.
namespace BasketItem {
enum Column { FileName = 0, Resolution, Size, Type, Path, Description, ColumnCount };
} // namespace BasketItem
