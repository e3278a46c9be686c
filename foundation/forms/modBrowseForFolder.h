#pragma once
// The folder browser of the program's windows.
#include <QString>

class QWidget;

namespace modBrowseForFolder {

// Asks for a destination folder, starting at startFolder (empty: the browser's default place).
// Returns the folder chosen, or an empty text when the user cancelled or chose nothing.
QString fncBrowseForFolder(QWidget* ownerForm, const QString& startFolder);

// The general browser behind it; flags are accepted for the callers and not needed by Qt.
QString Folder_Browse(QWidget* ownerWindow, const QString& title, long flags);

} // namespace modBrowseForFolder
