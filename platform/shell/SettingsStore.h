#pragma once
// The per-user settings store: one INI file per program name in the user's configuration folder
// (~/.config/Quillomar/<name>.ini, or <QUILLOMAR_HOME>/config/<name>.ini when QUILLOMAR_HOME is
// set, which keeps tests and portable installs away from the user's own settings). Values are
// texts grouped in sections, like the plug-ins' "SETTINGS".
#include <QSettings>
#include <QString>
#include <memory>

namespace shell {

// The folder of the INI files, created when missing; ends without a separator.
QString fncSettingsStoreFolder();

// The store of one program ("Quillomar", a plug-in's name).
std::unique_ptr<QSettings> fncOpenSettingsStore(const QString& appName);

QString fncGetSetting(const QString& appName, const QString& section, const QString& key,
                      const QString& defaultValue = {});
// Returns whether the value reached the file.
bool subSaveSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& value);
// Removes one key, or the whole section when key is empty.
void subDeleteSetting(const QString& appName, const QString& section, const QString& key = {});

} // namespace shell
