/*
 * Fills the version record once from compiled-in macros, then derives the short version text and
 * the web address from that record.
 */
#include "VersionInfo.h"

#include "SettingsStore.h"
#include "VersionTexts.h"

#include <QStringList>

namespace shell {

const VersionInfo& fncVersionInfo() {
    // The lambda initialises a function-local static, so it runs on the first call only and every
    // caller gets the same record.
    static const VersionInfo info = [] {
        VersionInfo v;
        v.title = QStringLiteral(QUILLOMAR_TEXT_TITLE);
        v.comments = QStringLiteral(QUILLOMAR_TEXT_COMMENTS);
        v.fileDescription = QStringLiteral(QUILLOMAR_TEXT_DESCRIPTION);
        v.companyName = QStringLiteral(QUILLOMAR_TEXT_COMPANY);
        v.legalCopyright = QStringLiteral(QUILLOMAR_TEXT_COPYRIGHT);
        v.legalTrademarks = QStringLiteral(QUILLOMAR_TEXT_TRADEMARKS);
        v.fullVersion = QStringLiteral(QUILLOMAR_TEXT_VERSION);
        v.major = QUILLOMAR_VERSION_MAJOR;
        v.minor = QUILLOMAR_VERSION_MINOR;
        v.build = QUILLOMAR_VERSION_BUILD;
        return v;
    }();
    return info;
}

QString fncVersionText() {
    return fncShortVersion(fncVersionInfo().fullVersion);
}

QString fncShortVersion(const QString& fullVersion) {
    const QStringList numbers = fullVersion.split(QLatin1Char('.'));
    if (numbers.size() != 4)
        return fullVersion;
    return numbers.at(0) + QLatin1Char('.') + numbers.at(1) + QLatin1Char('.') + numbers.at(3);
}

QString fncWebAddress() {
    // The program title picks the settings store read; an empty or unset value falls back to the
    // compiled-in address.
    return fncGetSetting(fncVersionInfo().title, QStringLiteral("Links"),
                         QStringLiteral("WebAddress"), QStringLiteral(QUILLOMAR_TEXT_WEB_ADDRESS));
}

} // namespace shell
