#pragma once
// Which files of the program's Temp folder this run may remove at exit.
//
// Only one copy of the program runs at a time, so a file that appears in Temp during the run was
// written by this run. The cleanup notes what Temp held at start; at exit it removes the page
// files (TIFF) and temporary JPEGs that were not there then, and nothing else: files of earlier
// runs, the extracted plug-in and anything a user put there stay. A missing or unreadable folder
// is not an error.
#include <QSet>
#include <QString>
#include <QStringList>

class TempFolderCleanup {
  public:
    // Notes the files `folder` holds now.
    void subRemember(const QString& folder);
    // The files that would be removed now.
    QStringList fncFilesToRemove() const;
    // Removes them; errors are ignored. Returns how many were removed.
    int fncClean() const;
    QString folder() const { return mFolder; }

  private:
    QString mFolder;
    QSet<QString> mAtStart;
};
