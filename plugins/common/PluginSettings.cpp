/*
 * Reads and writes the plug-in settings inside the SETTINGS group of a store the caller has
 * opened, keeping each value as decimal text. fncLoad parses every key through readInt, clamping
 * the counts and treating a switch as on only when it holds 1; subSave writes all twelve keys back
 * and flushes the store.
 */
#include "PluginSettings.h"

#include <algorithm>

namespace pluginsettings {

namespace {

int readInt(QSettings& store, const char* key, int fallback) {
    bool ok = false;
    // The value is read as text and trimmed, so " 42 " reads as 42, while "4.2", an empty value or
    // a number beyond int falls back.
    const int value = store.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The numbers the settings dialog offers; a stored value outside them (written by hand or by a
// damaged file) is brought to the nearest one, so no timer is set from a number that overflows.
int readCount(QSettings& store, const char* key, int fallback, int maximum) {
    // Example: with maximum 50, a stored 0 reads as 1 and a stored 900 as 50.
    return std::clamp(readInt(store, key, fallback), 1, maximum);
}

bool readSwitch(QSettings& store, const char* key, bool fallback) {
    // Only a stored 1 is on: "2" or "-1" read as off, and a missing or unreadable value takes the
    // fallback as 1 or 0.
    return readInt(store, key, fallback ? 1 : 0) == 1;
}

} // namespace

PluginSettings fncLoad(QSettings& store, Reader reader) {
    const PluginSettings defaults;
    PluginSettings s;
    store.beginGroup(QStringLiteral("SETTINGS"));
    s.TailLength = readCount(store, "TailLength", defaults.TailLength, kMaxTailLength);
    s.RocketSpeed = readCount(store, "RocketSpeed", defaults.RocketSpeed, kMaxRocketSpeed);
    // The dialog's fallback is 100 and the screensaver's is 200, so an unset LaunchRate reads
    // differently in the two.
    s.LaunchRate =
        readCount(store, "LaunchRate", reader == Reader::Dialog ? 100 : 200, kMaxLaunchRate);
    s.Transition = readCount(store, "Transition", defaults.Transition, kMaxTransition);
    // BgColor is not clamped: any whole int passes, including the negative value of
    // kMenuTextColor.
    s.BgColor = readInt(store, "BgColor", defaults.BgColor);
    s.ShowRegular = readSwitch(store, "ShowRegular", defaults.ShowRegular);
    s.ShowSmiley = readSwitch(store, "ShowSmiley", defaults.ShowSmiley);
    s.ShowStar = readSwitch(store, "ShowStar", defaults.ShowStar);
    s.ShowSpiral = readSwitch(store, "ShowSpiral", defaults.ShowSpiral);
    s.ShowRandom = readSwitch(store, "ShowRandom", defaults.ShowRandom);
    s.PlayMusic = readSwitch(store, "PlayMusic", defaults.PlayMusic);
    s.UseDesktop = readSwitch(store, "UseDesktop", defaults.UseDesktop);
    store.endGroup();
    return s;
}

void subSave(QSettings& store, const PluginSettings& s) {
    store.beginGroup(QStringLiteral("SETTINGS"));
    auto put = [&](const char* key, int value) {
        store.setValue(QLatin1String(key), QString::number(value));
    };
    put("TailLength", s.TailLength);
    put("LaunchRate", s.LaunchRate);
    put("RocketSpeed", s.RocketSpeed);
    put("Transition", s.Transition);
    // Each bool reaches the int parameter and is stored as 0 or 1.
    put("ShowRegular", s.ShowRegular);
    put("ShowSmiley", s.ShowSmiley);
    put("ShowStar", s.ShowStar);
    put("ShowSpiral", s.ShowSpiral);
    put("ShowRandom", s.ShowRandom);
    put("UseDesktop", s.UseDesktop);
    put("BgColor", s.BgColor);
    put("PlayMusic", s.PlayMusic);
    // Only the store is corrected; the caller's struct still has every pattern off.
    if (!s.ShowRegular && !s.ShowSmiley && !s.ShowStar && !s.ShowSpiral && !s.ShowRandom)
        put("ShowRegular", 1);
    store.endGroup();
    // sync writes the changes out at once.
    store.sync();
}

} // namespace pluginsettings
