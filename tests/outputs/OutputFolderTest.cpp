// The folder typed or chosen for an output, made ready before any photo is read: taken as typed,
// made when missing, and refused with the system's reason when nothing can be placed in it.
#include "OutputFolder.h"

#include "PermissionsObeyed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using outputfolder::fncReadyFolder;

TEST(OutputFolder, ATypedFolderIsMadeAndAFolderThatTakesNoFileIsToldWhy) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QFile file(root + "/photo.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(root + "/locked"));
    ASSERT_TRUE(QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(root + "/home"));

    struct Case {
        QString typed;
        QString folder;  // made and kept, when the folder takes files
        QString problem; // else what is told
    };
    const Case cases[] = {
        {"  " + root + "/trip/day one/ ", root + "/trip/day one", {}},
        {root + "/./trip/../again", root + "/again", {}},
        {"~/albums", root + "/home/albums", {}},
        {"", {}, "No folder is given: type its full path or choose it."},
        {"  ", {}, "No folder is given: type its full path or choose it."},
        {"Pictures/out",
         {},
         "\"Pictures/out\" is not a full folder path: type it from the top, beginning with / (or "
         "~ for your home folder)."},
        {root + "/photo.jpg", {}, root + "/photo.jpg is a file, not a folder."},
        {root + "/photo.jpg/out", {}, root + "/photo.jpg is a file, not a folder."},
        {root + "/locked",
         {},
         "The folder " + root + "/locked cannot be written: Permission denied."},
        {root + "/locked/inner/deeper",
         {},
         "The folder " + root + "/locked/inner cannot be made: Permission denied."},
    };
    {
        PermissionsObeyed obeyed;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            const outputfolder::ReadyFolder ready = fncReadyFolder(c.typed);
            EXPECT_EQ(ready.problem, c.problem);
            if (!c.folder.isEmpty()) {
                EXPECT_EQ(ready.folder, c.folder);
                EXPECT_TRUE(QFileInfo(c.folder).isDir());
                // The file tried in it is gone again.
                EXPECT_TRUE(
                    QDir(c.folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/locked/inner"));
    qputenv("HOME", home);
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
