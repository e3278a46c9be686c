/*
 * Maps the stored keys onto the program's settings store, and builds error-report requests and
 * sends them through a browser. A key's root and backslash path become a slash-separated section
 * under "Registry", which is read and written through the shell settings functions with the
 * program's title as the store. A report goes from fncReportEndpoint through fncBuildReportUrl to
 * fncSubmitURL. That last step checks the connection, then starts the configured browser or falls
 * back to the desktop handler. The connection test can be replaced by a probe held in one
 * module-wide function object.
 */
#include "modWWW.h"

#include "DialogService.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "VersionInfo.h"
#include "modGlobalErrorHandling.h"

#include <QNetworkInformation>
#include <QStringList>
#include <QUrlQuery>
#include <utility>

namespace modWWW {
namespace {

// Empty until a test sets it; while it is empty, fncIsConnected asks the system.
ConnectionProbe gConnectionProbe;

const QString kReportPath = QStringLiteral("email/reportError.asp");

// A value outside the four named roots still gets a section, under "Unknown".
QString rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return QStringLiteral("ClassesRoot");
    case RegistryRoot::CurrentUser:
        return QStringLiteral("CurrentUser");
    case RegistryRoot::LocalMachine:
        return QStringLiteral("LocalMachine");
    case RegistryRoot::Users:
        return QStringLiteral("Users");
    }
    return QStringLiteral("Unknown");
}

// "Registry/<root>/<key path with '/'>" and the value's name within it.
QString storedSection(RegistryRoot root, const QString& keyPath) {
    // Empty parts are skipped, so doubled backslashes collapse. Example: CurrentUser with
    // "\Software\Quillomar\Browser\" gives "Registry/CurrentUser/Software/Quillomar/Browser".
    QStringList parts{QStringLiteral("Registry"), rootName(root)};
    for (const QString& part :
         fncTrimBackslashes(keyPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << part;
    return parts.join(QLatin1Char('/'));
}

// An empty name and "*" both map to "Default", so both read and write the same entry.
QString storedValueName(const QString& valueName) {
    return valueName.isEmpty() || valueName == QStringLiteral("*") ? QStringLiteral("Default")
                                                                   : valueName;
}

// Every read and write names the store by the program's title from its version info, so they all
// share one store.
QString programStore() {
    return shell::fncVersionInfo().title;
}

// A reachability backend is loaded only on first need, and later calls reuse the instance. Only a
// known Disconnected state gives false; Unknown, Local, Site and Online all count as connected.
bool systemConnectionState() {
    // Without a backend (no network manager reachable) the state is unknown: let the browser try.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const auto* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

// At most one backslash is removed at each end, so a path starting with two backslashes keeps one.
QString fncTrimBackslashes(const QString& path) {
    QString result = path;
    if (result.startsWith(QLatin1Char('\\')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char('\\')))
        result.chop(1);
    return result;
}

// An empty stored value cannot be told apart from a missing one; both give defaultValue.
QString fncGetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName,
                            const QString& defaultValue) {
    const QString value = shell::fncGetSetting(programStore(), storedSection(root, keyPath),
                                               storedValueName(valueName));
    return value.isEmpty() ? defaultValue : value;
}

bool subSetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName,
                         const QString& value) {
    return shell::subSaveSetting(programStore(), storedSection(root, keyPath),
                                 storedValueName(valueName), value);
}

// The user root's Browser key with "*", which reads the "Default" entry of that section.
QString fncGetBrowserPath() {
    return fncGetRegistryValue(RegistryRoot::CurrentUser,
                               QStringLiteral("Software\\Quillomar\\Browser"), QStringLiteral("*"),
                               QString());
}

bool fncIsConnected() {
    return gConnectionProbe ? gConnectionProbe() : systemConnectionState();
}

// Returns the previous probe so that a test can put it back.
ConnectionProbe subSetConnectionProbe(ConnectionProbe probe) {
    return std::exchange(gConnectionProbe, std::move(probe));
}

QUrl fncReportEndpoint() {
    const QString text = shell::fncGetSetting(programStore(), QStringLiteral("ErrorReport"),
                                              QStringLiteral("Endpoint"))
                             .trimmed();
    QUrl endpoint(text, QUrl::StrictMode);
    if (text.isEmpty() || !endpoint.isValid() || endpoint.host().isEmpty() ||
        (endpoint.scheme() != QStringLiteral("https") &&
         endpoint.scheme() != QStringLiteral("http")))
        return {};
    QString path = endpoint.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    endpoint.setPath(path + kReportPath);
    endpoint.setQuery(QString());
    endpoint.setFragment(QString());
    return endpoint;
}

// The address under the reserved "invalid" top-level domain is the default passed to the settings
// reader.
QString fncPlaceholderEmail() {
    return shell::fncGetSetting(programStore(), QStringLiteral("ErrorReport"),
                                QStringLiteral("PlaceholderEmail"),
                                QStringLiteral("anonymous@invalid"));
}

// The keys keep the array's order because each one is appended in turn; the line number is sent as
// decimal text.
QUrl fncBuildReportUrl(const QUrl& endpoint, const QString& appName, const QString& email,
                       const modGlobalErrorHandling::ErrorReport& report,
                       const QString& userDescription) {
    const std::pair<const char*, QString> items[] = {
        {"ApplicationName", appName},
        {"EmailFrom", email},
        {"ApplicationVersion", report.version},
        {"RoutineName", report.routine},
        {"ErrorLineNumber", QString::number(report.line)},
        {"StringMessage", report.activity},
        {"Error", report.message},
        {"UserDescription", userDescription},
    };
    // Values go in already encoded: QUrlQuery alone would leave characters such as '+', '!' or
    // '/' bare, and a server may read '+' as a blank.
    QUrlQuery query;
    // Example: the description "a+b" is added as "a%2Bb", so the server reads a plus sign and not
    // a blank.
    for (const auto& [key, value] : items)
        query.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QUrl url = endpoint;
    url.setQuery(query);
    return url;
}

bool fncSubmitURL(const QUrl& url, const QString& confirmation) {
    if (!fncIsConnected()) {
        shell::fncMsgBox(QStringLiteral("No active internet connection detected on your system!"),
                         shell::MsgButtons::OK, shell::MsgIcon::Critical);
        return false;
    }
    // FullyEncoded keeps the percent-encoded values intact when the address becomes a single
    // argument.
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString browser = fncGetBrowserPath().trimmed();
    if (browser.isEmpty())
        return shell::subShellOpen(address);
    // The configured browser gets the address as its one argument; no shell reads it.
    QString program = browser;
    // A path stored in double quotes, as paths with blanks often are, is unwrapped, because the
    // program is started directly and no shell strips the quotes; a lone quote character stays.
    if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) &&
        program.endsWith(QLatin1Char('"')))
        program = program.mid(1, program.size() - 2);
    // If the browser fails to start, the address goes to the desktop handler instead, and no
    // confirmation is shown; only the configured-browser path shows it.
    if (!shell::fncStartProgram(program, {address}))
        return shell::subShellOpen(address);
    shell::fncMsgBox(confirmation, shell::MsgButtons::OK, shell::MsgIcon::Information);
    return true;
}

bool fncCloseSuccessWindow() {
    return false;
}

} // namespace modWWW
