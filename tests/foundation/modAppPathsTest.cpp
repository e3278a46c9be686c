#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "modAppPaths.h"

TEST(AppPaths, FollowQuillomarHomeAndCreateWorkingFolders) {
    const QString home = QDir(qEnvironmentVariable("QUILLOMAR_HOME")).absolutePath();
    EXPECT_EQ(modAppPaths::fncAppPath(), home + "/");
    EXPECT_EQ(modAppPaths::fncTempFolder(), home + "/Temp");
    EXPECT_TRUE(QFileInfo(modAppPaths::fncTempFolder()).isDir());
    EXPECT_TRUE(QFileInfo(modAppPaths::fncCapturedFolder()).isDir());
    EXPECT_TRUE(QFileInfo(modAppPaths::fncAcquiredFolder()).isDir());
    EXPECT_EQ(modAppPaths::fncSettingsFilePath(), home + "/Quillomar");
}

// The settings file is named like the program file: a folder where the program itself lies must
// not become the program's folder, or saving the settings would overwrite the program.
TEST(AppPaths, FolderHoldingTheProgramFileIsNotTheProgramFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(modAppPaths::fncFolderCanHoldSettings(dir.path()));

    QFile settings(dir.filePath("Quillomar"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("settings");
    settings.close();
    EXPECT_TRUE(modAppPaths::fncFolderCanHoldSettings(dir.path())) << "an earlier settings file";

    settings.setPermissions(settings.permissions() | QFileDevice::ExeOwner);
    EXPECT_FALSE(modAppPaths::fncFolderCanHoldSettings(dir.path())) << "the program file";
    EXPECT_FALSE(modAppPaths::fncFolderCanHoldSettings(QString()));
}
