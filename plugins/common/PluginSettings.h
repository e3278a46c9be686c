#pragma once
// The screensaver's twelve stored settings, kept per program file in the per-user settings store
// (INI, section "SETTINGS", opened by the caller under the program's name), so every package
// built from the template has settings of its own.
// The screensaver and its settings dialog read them with different defaults for LaunchRate.
#include <QSettings>
#include <QString>
#include <cstdint>

namespace pluginsettings {

enum class Reader { Screensaver, Dialog };

// A system colour: the menu text, as an OLE colour value.
inline constexpr std::int32_t kMenuTextColor = std::int32_t(0x80000007u);

// The largest value of each number; the smallest is 1.
inline constexpr int kMaxTailLength = 255;
inline constexpr int kMaxRocketSpeed = 50;
inline constexpr int kMaxLaunchRate = 5000;
inline constexpr int kMaxTransition = 60;

struct PluginSettings {
    int TailLength = 30;
    int RocketSpeed = 20;
    int LaunchRate = 200;
    int Transition = 3;
    std::int32_t BgColor = kMenuTextColor;
    bool ShowRegular = true;
    bool ShowSmiley = false;
    bool ShowStar = false;
    bool ShowSpiral = false;
    bool ShowRandom = true;
    bool PlayMusic = true;
    bool UseDesktop = false;
    bool operator==(const PluginSettings&) const = default;
};

// A value that is missing or not a whole number of its type reads as its default; a number outside
// the range the dialog offers reads as the nearest end of it.
PluginSettings fncLoad(QSettings& store, Reader reader);
// Stores all twelve keys in the dialog's order; with every pattern off, ShowRegular is stored
// as 1 afterwards so that at least mono bursts stay on.
void subSave(QSettings& store, const PluginSettings& settings);

} // namespace pluginsettings
