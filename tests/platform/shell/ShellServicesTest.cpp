#include "ScriptedDialogService.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "VersionInfo.h"
#include "WebPages.h"
#include "modGlobalErrorHandling.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell;

TEST(SettingsStore, ValuesLiveInTheProgramsOwnIniFileBelowTheHome) {
    EXPECT_TRUE(fncSettingsStoreFolder().startsWith(qEnvironmentVariable("QUILLOMAR_HOME")));
    EXPECT_EQ(fncGetSetting("Fireworks", "SETTINGS", "Speed", "7"), QStringLiteral("7"));
    ASSERT_TRUE(subSaveSetting("Fireworks", "SETTINGS", "Speed", "12 & more = fine"));
    EXPECT_EQ(fncGetSetting("Fireworks", "SETTINGS", "Speed"), QStringLiteral("12 & more = fine"));
    EXPECT_EQ(fncGetSetting("Other", "SETTINGS", "Speed"), QString());
    EXPECT_TRUE(QFileInfo::exists(fncSettingsStoreFolder() + "/Fireworks.ini"));
    subDeleteSetting("Fireworks", "SETTINGS");
    EXPECT_EQ(fncGetSetting("Fireworks", "SETTINGS", "Speed", "gone"), QStringLiteral("gone"));
}

TEST(ShellOpen, AddressesStayAddressesAndPathsBecomeFileUrls) {
    struct Case {
        QString target;
        QString expected;
    };
    const Case cases[] = {
        {"https://quillomar.example/help?a=1&b=2", "https://quillomar.example/help?a=1&b=2"},
        {"mailto:someone@quillomar.example", "mailto:someone@quillomar.example"},
        {"/tmp/my photos/Help.chm", "file:///tmp/my photos/Help.chm"},
        {"relative/../Help.chm", "file:Help.chm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncShellOpenUrl(c.target).toString(), c.expected) << c.target.toStdString();

    QList<QUrl> opened;
    const UrlOpener previous = subSetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(subShellOpen("https://quillomar.example/"));
    EXPECT_FALSE(subShellOpen("   "));
    subSetUrlOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://quillomar.example/")});
}

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>("Quillomar", dir.path());
    ASSERT_TRUE(first->fncAcquire());
    EXPECT_TRUE(first->fncAcquire());
    SingleInstance second("Quillomar", dir.path());
    EXPECT_FALSE(second.fncAcquire());
    first.reset();
    EXPECT_TRUE(second.fncAcquire());
}

TEST(VersionInfo, VersionTextSkipsTheThirdNumber) {
    EXPECT_EQ(fncShortVersion("1.2.0.200"), QStringLiteral("1.2.200"));
    EXPECT_EQ(fncShortVersion("1.2"), QStringLiteral("1.2"));
    // The program's own numbers, as the error reports show them too.
    EXPECT_EQ(fncVersionText(), fncShortVersion(fncVersionInfo().fullVersion));
    EXPECT_EQ(fncVersionText(), modGlobalErrorHandling::fncReportVersion());
    EXPECT_EQ(fncWebAddress(), QString()); // no maker's site is built in
}

TEST(WebPages, WithoutAnAddressTheUserLearnsHowToSetOneUp) {
    ScriptedDialogService dialogs;
    QList<QUrl> opened;
    const auto previous = subSetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(subOpenWebPage(QStringLiteral("samples/")));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts()[0];
    for (const QString& part :
         {QStringLiteral("No web address is set up"), QStringLiteral("WebAddress="),
          QStringLiteral("[Links]"), fncSettingsStoreFolder() + QStringLiteral("/Quillomar.ini")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();

    // Set up as the message says, the page opens below the address.
    ASSERT_TRUE(subSaveSetting("Quillomar", "Links", "WebAddress", "https://photos.test/"));
    EXPECT_TRUE(fncWebAddressSetUp());
    EXPECT_TRUE(subOpenWebPage(QStringLiteral("samples/")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://photos.test/samples/"))});
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    subDeleteSetting("Quillomar", "Links");
    subSetUrlOpener(previous);
}

TEST(WebPages, ABrowserThatNeverStartsIsToldWithItsReason) {
    ScriptedDialogService dialogs;
    const testsupport::OpenerWithoutBrowser opener;
    const auto previous = subSetUrlOpener({});
    ASSERT_TRUE(subSaveSetting("Quillomar", "Links", "WebAddress", "https://photos.test/"));
    // The opener starts; that it found no browser is known, and told, once it has ended.
    EXPECT_TRUE(subOpenWebPage(QStringLiteral("samples/")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, 10000));
    subDeleteSetting("Quillomar", "Links");
    subSetUrlOpener(previous);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    const QString told = dialogs.messageTexts().constFirst();
    for (const QString& part :
         {QStringLiteral("https://photos.test/samples/"),
          QStringLiteral("No web browser could be started"), QStringLiteral("status 3")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
}
