/*
 * Checks that a web address is set up before any page opens, builds the message shown when it is
 * missing, and opens addresses through the watched shell opener, reporting refusals in a message
 * box.
 */
#include "WebPages.h"

#include "DialogService.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace shell {

QString fncNoWebAddressMessage(NoAddressReader reader) {
    if (reader == NoAddressReader::PackageRecipient)
        return QStringLiteral("No web page is set up, so there is no web page to open.");
    // Only the program user's text names the settings file, as <store folder>/<title>.ini.
    return QStringLiteral("No web address is set up, so there is no web page to open.\n\n"
                          "To set one, add the line WebAddress=<address> to the [Links] "
                          "section of ") +
           fncSettingsStoreFolder() + QLatin1Char('/') + fncVersionInfo().title +
           QStringLiteral(".ini");
}

bool fncWebAddressSetUp(QWidget* owner, NoAddressReader reader) {
    // An address of whitespace alone counts as not set up.
    if (!fncWebAddress().trimmed().isEmpty())
        return true;
    fncMsgBox(fncNoWebAddressMessage(reader), MsgButtons::OK, MsgIcon::Information, {}, owner);
    return false;
}

bool subOpenWebPage(const QString& page, QWidget* owner, NoAddressReader reader) {
    if (!fncWebAddressSetUp(owner, reader))
        return false;
    // No separator is added: an address ending in "/" plus "help.html" gives ".../help.html".
    return subOpenWebAddress(fncWebAddress().trimmed() + page, owner);
}

bool subOpenWebAddress(const QString& address, QWidget* owner) {
    // The flag is shared so it outlives this call when the opener reports later; only a refusal
    // reported before subShellOpenWatched returns changes the result.
    const auto refused = std::make_shared<bool>(false);
    QObject* context = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
    subShellOpenWatched(address, context,
                        [refused, address, owner = QPointer<QWidget>(owner)](const QString& why) {
                            *refused = true;
                            // The QPointer turns null if the owner is destroyed before a late
                            // report, instead of leaving a dangling parent.
                            fncMsgBox(QStringLiteral("The web page could not be opened:\n") +
                                          address + QLatin1Char('\n') + why,
                                      MsgButtons::OK, MsgIcon::Exclamation, {}, owner.data());
                        });
    return !*refused;
}

} // namespace shell
