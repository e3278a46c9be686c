// The screensaver's twelve stored values: both readers' defaults, the round trip, and the rule
// that keeps mono bursts on.
#include "PluginSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pluginsettings;

// With an empty store, the screensaver reader and the dialog reader differ only in LaunchRate here
// (200 and 100). The screensaver result equals a default-constructed PluginSettings, so the
// struct's defaults are the screensaver's.
TEST(PluginSettings, MissingKeysGiveEachReadersDefaults) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Saver.ini")), QSettings::IniFormat);
    const PluginSettings saver = fncLoad(store, Reader::Screensaver);
    EXPECT_EQ(saver.LaunchRate, 200);
    EXPECT_EQ(saver.BgColor, kMenuTextColor);
    EXPECT_EQ(fncLoad(store, Reader::Dialog).LaunchRate, 100);
    EXPECT_EQ(saver, (PluginSettings{}));

    // Text that is not a number falls back to RocketSpeed's default of 20, while a valid "0" for
    // PlayMusic is read as false.
    store.setValue(QStringLiteral("SETTINGS/RocketSpeed"), QStringLiteral("fast"));
    store.setValue(QStringLiteral("SETTINGS/PlayMusic"), QStringLiteral("0"));
    const PluginSettings edited = fncLoad(store, Reader::Screensaver);
    EXPECT_EQ(edited.RocketSpeed, 20);
    EXPECT_FALSE(edited.PlayMusic);
}

// Each case overwrites one key and checks one field through its member pointer. -5 becomes 1 and
// 2147483647 becomes 5000, so LaunchRate is kept within 1 to 5000; TailLength 300 is cut to 255,
// and 255 itself is kept as the top of its range.
TEST(PluginSettings, NumbersOutsideTheDialogsRangeAreBroughtIntoIt) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Saver.ini")), QSettings::IniFormat);
    const struct {
        const char* key;
        const char* stored;
        // A pointer to member lets one loop check different int fields of the struct.
        int PluginSettings::*field;
        int expected;
    } cases[] = {
        {"Transition", "3000000", &PluginSettings::Transition, 60},
        {"LaunchRate", "-5", &PluginSettings::LaunchRate, 1},
        {"LaunchRate", "2147483647", &PluginSettings::LaunchRate, 5000},
        {"RocketSpeed", "0", &PluginSettings::RocketSpeed, 1},
        {"TailLength", "300", &PluginSettings::TailLength, 255},
        {"TailLength", "255", &PluginSettings::TailLength, 255},
    };
    for (const auto& c : cases) {
        store.setValue(QStringLiteral("SETTINGS/") + QLatin1String(c.key), QLatin1String(c.stored));
        EXPECT_EQ(fncLoad(store, Reader::Screensaver).*c.field, c.expected) << c.key << c.stored;
    }
}

TEST(PluginSettings, SavesTwelveDecimalKeysAndReadsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Saver.ini"));
    PluginSettings settings;
    settings.TailLength = 255;
    settings.LaunchRate = 1;
    settings.ShowStar = true;
    settings.UseDesktop = true;
    {
        QSettings store(path, QSettings::IniFormat);
        subSave(store, settings);
    }
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("SETTINGS"));
    // All twelve keys are written even though only four fields were changed from their defaults.
    EXPECT_EQ(store.childKeys().size(), 12);
    // The default BgColor is stored as a signed decimal string and compared as text.
    EXPECT_EQ(store.value(QStringLiteral("BgColor")).toString(), QStringLiteral("-2147483641"));
    EXPECT_EQ(store.value(QStringLiteral("ShowStar")).toString(), QStringLiteral("1"));
    store.endGroup();
    // endGroup comes first because fncLoad opens the SETTINGS group itself.
    EXPECT_EQ(fncLoad(store, Reader::Dialog), settings);
}

// With regular and random turned off and the other three patterns off by default, no pattern is
// left, so saving stores ShowRegular as on.
TEST(PluginSettings, AllPatternsOffStoresMonoOn) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Saver.ini")), QSettings::IniFormat);
    PluginSettings settings;
    settings.ShowRegular = settings.ShowRandom = false;
    subSave(store, settings);
    const PluginSettings read = fncLoad(store, Reader::Screensaver);
    EXPECT_TRUE(read.ShowRegular);
    EXPECT_FALSE(read.ShowRandom || read.ShowSmiley || read.ShowStar || read.ShowSpiral);
}
