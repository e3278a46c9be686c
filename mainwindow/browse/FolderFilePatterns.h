#pragma once
// The file patterns of the folder listing: which names in a folder are offered as images.
//
// Each pattern ends in "*", so a name also matches when characters follow the listed extension
// ("*.tif*" takes "photo.tiff"). Matching ignores case, as the file systems the program came from
// did. No widgets.
#include <QString>
#include <QStringList>

namespace folderpatterns {

// The 36 patterns in their order, "*.tga*" twice as they were always listed.
const QStringList& fncPatterns();
// The same joined by semicolons, as a file list takes them.
QString fncPatternText();
// Whether a file name (without folder) matches one of the patterns.
bool fncMatches(const QString& fileName);

} // namespace folderpatterns
