#pragma once
// The canonical paths of many files at once, as QFileInfo::canonicalFilePath gives them, for the
// lists of thousands of photos that a batch and the basket compare by the file they name. Each
// folder is resolved once per object, and a file that is no symbolic link is its resolved folder
// and its name, found with one lstat instead of a lookup of every folder of its path: thousands of
// photos cost milliseconds, not the tenth of a second the window would wait.
//
// An object remembers the folders it resolved: make one for a single comparison of many files,
// not one for the program's life, since a folder link may be changed later.
#include <QHash>
#include <QString>

class CanonicalPaths {
  public:
    // The canonical path of the file at `path`; empty when there is no such file.
    QString fncFilePath(const QString& path);
    // The canonical path of the folder `folder`; empty when there is no such folder.
    QString fncFolderPath(const QString& folder);

  private:
    QHash<QString, QString> mFolders;
};
