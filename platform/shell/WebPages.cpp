#include "WebPages.h"

#include "DialogService.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "VersionInfo.h"

namespace shell {

QString fncNoWebAddressMessage(NoAddressReader reader) {
    if (reader == NoAddressReader::PackageRecipient)
        return QStringLiteral("No web page is set up, so there is no web page to open.");
    return QStringLiteral("No web address is set up, so there is no web page to open.\n\n"
                          "To set one, add the line WebAddress=<address> to the [Links] "
                          "section of ") +
           fncSettingsStoreFolder() + QLatin1Char('/') + fncVersionInfo().title +
           QStringLiteral(".ini");
}

bool fncWebAddressSetUp(QWidget* owner, NoAddressReader reader) {
    if (!fncWebAddress().trimmed().isEmpty())
        return true;
    fncMsgBox(fncNoWebAddressMessage(reader), MsgButtons::OK, MsgIcon::Information, {}, owner);
    return false;
}

bool subOpenWebPage(const QString& page, QWidget* owner, NoAddressReader reader) {
    if (!fncWebAddressSetUp(owner, reader))
        return false;
    const QString address = fncWebAddress().trimmed() + page;
    if (subShellOpen(address))
        return true;
    fncMsgBox(QStringLiteral("The web page could not be opened:\n") + address +
                  QStringLiteral("\nNo web browser is set up to show it."),
              MsgButtons::OK, MsgIcon::Exclamation, {}, owner);
    return false;
}

} // namespace shell
