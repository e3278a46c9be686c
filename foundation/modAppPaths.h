#pragma once
// The program's folder and the working folders below it.
//
// The program keeps its settings file and its Temp, Captured and Acquired folders in "the program's
// folder". That is the executable's folder when it is writable and does not hold the program under
// the settings file's name, else $XDG_DATA_HOME/Quillomar (~/.local/share/Quillomar).
// QUILLOMAR_HOME overrides both; tests always set it.
#include <QString>

namespace modAppPaths {

// The program's folder with exactly one trailing '/'. Created when missing.
QString fncAppPath();

// A folder below the program's folder, created when missing; ends without a separator.
QString fncTempFolder();     // "Temp": page files, temporary JPEGs, extracted plug-ins
QString fncCapturedFolder(); // "Captured": screen captures
QString fncAcquiredFolder(); // "Acquired": scanner acquisitions

// Full path of the settings file ("Quillomar", no extension) in the program's folder.
QString fncSettingsFilePath();

// Whether a folder can be the program's folder: writable, and not holding a program file or a
// folder under the settings file's name (the executable's folder usually holds the program
// "Quillomar" itself, which saving the settings would otherwise replace).
bool fncFolderCanHoldSettings(const QString& folder);

// Forget the cached folder so that a changed QUILLOMAR_HOME takes effect (tests).
void subResetForTests();

} // namespace modAppPaths
