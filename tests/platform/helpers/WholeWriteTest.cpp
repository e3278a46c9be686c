// A file written in two steps, its bytes staged on another thread and put in place on the
// caller's: committed, it holds the new bytes with the old file's permissions; dropped, the old
// file stays as it was and nothing is left beside it. A name too long for the save file's
// temporary sibling goes the same way through a temporary file of a short name.
#include "WholeWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WholeWriteTest, AStagedFileIsPutInPlaceOnlyByItsCommit) {
    // Within the file system's 255 bytes, but without room for six characters and a dot more.
    const QString longName = QString(120, QChar(0x00E9)) + QStringLiteral("photo.jpg");
    const QByteArray old("old bytes");
    const QByteArray fresh(300000, 'n');
    for (const QString& name : {QStringLiteral("photo.jpg"), longName}) {
        for (const bool commit : {true, false}) {
            SCOPED_TRACE(name.size() > 20 ? "long name" : "short name");
            SCOPED_TRACE(commit ? "committed" : "dropped");
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            }
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ReadGroup));
            {
                wholewrite::Staged staged(path);
                bool ok = false;
                std::thread([&] { ok = staged.stage(fresh); }).join();
                ASSERT_TRUE(ok) << staged.errorString().toStdString();
                EXPECT_EQ(readAll(path), old) << "in place before the commit";
                if (commit)
                    ASSERT_TRUE(staged.commit()) << staged.errorString().toStdString();
            }
            EXPECT_EQ(readAll(path), commit ? fresh : old);
            EXPECT_EQ(int(QFile::permissions(path)) & 0x7077,
                      int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
    }
}

TEST(WholeWriteTest, AFolderThatIsGoneFailsTheStageWithItsReason) {
    QTemporaryDir dir;
    wholewrite::Staged staged(dir.filePath(QStringLiteral("gone/photo.jpg")));
    EXPECT_FALSE(staged.stage("bytes"));
    EXPECT_FALSE(staged.errorString().isEmpty());
}
