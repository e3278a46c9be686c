#include "PluginSettings.h"

namespace pluginsettings {

namespace {

int readInt(QSettings& store, const char* key, int fallback) {
    bool ok = false;
    const int value = store.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool readSwitch(QSettings& store, const char* key, bool fallback) {
    return readInt(store, key, fallback ? 1 : 0) == 1;
}

} // namespace

PluginSettings fncLoad(QSettings& store, Reader reader) {
    const PluginSettings defaults;
    PluginSettings s;
    store.beginGroup(QStringLiteral("SETTINGS"));
    s.TailLength = readInt(store, "TailLength", defaults.TailLength);
    s.RocketSpeed = readInt(store, "RocketSpeed", defaults.RocketSpeed);
    s.LaunchRate = readInt(store, "LaunchRate", reader == Reader::Dialog ? 100 : 200);
    s.Transition = readInt(store, "Transition", defaults.Transition);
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
    put("ShowRegular", s.ShowRegular);
    put("ShowSmiley", s.ShowSmiley);
    put("ShowStar", s.ShowStar);
    put("ShowSpiral", s.ShowSpiral);
    put("ShowRandom", s.ShowRandom);
    put("UseDesktop", s.UseDesktop);
    put("BgColor", s.BgColor);
    put("PlayMusic", s.PlayMusic);
    if (!s.ShowRegular && !s.ShowSmiley && !s.ShowStar && !s.ShowSpiral && !s.ShowRandom)
        put("ShowRegular", 1);
    store.endGroup();
    store.sync();
}

} // namespace pluginsettings
