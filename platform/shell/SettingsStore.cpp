/*
 * Reads and writes text settings in one INI file per program name. fncGetSetting, subSaveSetting
 * and subDeleteSetting each open the store afresh, act on one key path and, for a write, sync
 * before the QSettings is destroyed. keyPath joins section and key with "/", which QSettings reads
 * as a group and key.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QStandardPaths>

namespace shell {
namespace {

// "Paths" and "Last" give "Paths/Last"; an empty key gives "Paths" alone, which remove() deletes
// as a whole group.
QString keyPath(const QString& section, const QString& key) {
    return key.isEmpty() ? section : section + QLatin1Char('/') + key;
}

} // namespace

QString fncSettingsStoreFolder() {
    QString folder;
    const QString home = qEnvironmentVariable("QUILLOMAR_HOME");
    if (!home.isEmpty())
        folder = home + QStringLiteral("/config");
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/Quillomar");
    QDir().mkpath(folder);
    // cleanPath folds doubled and trailing separators, so a home of "/tmp/q/" gives
    // "/tmp/q/config".
    return QDir::cleanPath(folder);
}

std::unique_ptr<QSettings> fncOpenSettingsStore(const QString& appName) {
    return std::make_unique<QSettings>(fncSettingsStoreFolder() + QLatin1Char('/') + appName +
                                           QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

QString fncGetSetting(const QString& appName, const QString& section, const QString& key,
                      const QString& defaultValue) {
    return fncOpenSettingsStore(appName)->value(keyPath(section, key), defaultValue).toString();
}

bool subSaveSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& value) {
    auto store = fncOpenSettingsStore(appName);
    store->setValue(keyPath(section, key), value);
    // sync writes the file now, so status() reports the outcome of this write.
    store->sync();
    return store->status() == QSettings::NoError;
}

void subDeleteSetting(const QString& appName, const QString& section, const QString& key) {
    auto store = fncOpenSettingsStore(appName);
    store->remove(keyPath(section, key));
    store->sync();
}

} // namespace shell
