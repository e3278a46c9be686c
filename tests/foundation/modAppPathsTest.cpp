#include <QDir>
#include <QFileInfo>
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
