// Canonical paths of many files: the same answer QFileInfo gives, through links, missing files and
// names that step between folders.
#include "CanonicalPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CanonicalPaths, GiveWhatQFileInfoGivesForEveryKindOfPath) {
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("photos/sub")));
    QFile(root + QStringLiteral("/photos/a.jpg")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/photos"), root + QStringLiteral("/linked")));
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/photos/a.jpg"), root + QStringLiteral("/a.lnk")));
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/nowhere.jpg"), root + QStringLiteral("/dead.lnk")));
    const QString paths[] = {
        QStringLiteral("/photos/a.jpg"),
        QStringLiteral("/linked/a.jpg"),
        QStringLiteral("/a.lnk"),
        QStringLiteral("/dead.lnk"),
        QStringLiteral("/photos/missing.jpg"),
        QStringLiteral("/nofolder/a.jpg"),
        QStringLiteral("/photos/sub/../a.jpg"),
        QStringLiteral("/photos/sub/.."),
        QStringLiteral("/photos/sub/."),
        QStringLiteral("//photos//a.jpg"),
        QStringLiteral("/linked/sub"),
        QStringLiteral("/photos/"),
        QStringLiteral("/photos/a.jpg/x"),
    };
    CanonicalPaths canonical;
    for (int round = 0; round < 2; ++round) // the second from the folders it has resolved
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(canonical.fncFilePath(root + path),
                      QFileInfo(root + path).canonicalFilePath());
        }
    EXPECT_EQ(canonical.fncFilePath(root + QStringLiteral("/linked/a.jpg")),
              root + QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(canonical.fncFolderPath(root + QStringLiteral("/linked")),
              root + QStringLiteral("/photos"));
    EXPECT_EQ(canonical.fncFolderPath(root + QStringLiteral("/none")), QString());
}
