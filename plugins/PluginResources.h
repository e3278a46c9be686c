#pragma once
// The three template programs carried in the main program's resources, for the package builders:
// read them with QFile from these paths. Linking q_plugin_resources registers them.
namespace pluginresources {

inline constexpr char kSlideShow[] = ":/PLUGINS/SLIDESHOW";
inline constexpr char kGreeting[] = ":/PLUGINS/GREETING";
inline constexpr char kScreensaver[] = ":/PLUGINS/SCREENSAVER";

} // namespace pluginresources
