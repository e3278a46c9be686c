#pragma once
// Sending error reports and reading the program's stored keys.
//
// A report travels as one GET request to the configured report endpoint, opened in the user's own
// browser, where they see it go. Nothing here is hidden from the user: the browser is the one they
// set up (the "Browser" key) or the desktop's default. No endpoint is built in; where none is set
// the caller tells the user instead of sending.
//
// The stored keys are the "Registry" groups of the program's per-user settings store; a key path
// is given with backslashes as separators ("Software\Quillomar\Browser").
#include <QString>
#include <QUrl>
#include <functional>

namespace modGlobalErrorHandling {
struct ErrorReport;
}

namespace modWWW {

// The predefined roots of stored keys, with the numbers callers know them by.
enum class RegistryRoot : unsigned long {
    ClassesRoot = 0x80000000ul,
    CurrentUser = 0x80000001ul,
    LocalMachine = 0x80000002ul,
    Users = 0x80000003ul,
};

// The path without one leading and one trailing backslash.
QString fncTrimBackslashes(const QString& path);

// The text stored under root\keyPath as valueName ("*" or empty: the key's unnamed value), or
// defaultValue when there is none or it is empty.
QString fncGetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName,
                            const QString& defaultValue);
// Stores a value where fncGetRegistryValue finds it (for set-up and tests).
bool subSetRegistryValue(RegistryRoot root, const QString& keyPath, const QString& valueName,
                         const QString& value);

// The browser the user chose for reports, or an empty text: the desktop's default then.
QString fncGetBrowserPath();

// True unless the system knows it has no network connection.
bool fncIsConnected();
// Replaces the connection test (tests); an empty function restores the system's.
using ConnectionProbe = std::function<bool()>;
ConnectionProbe subSetConnectionProbe(ConnectionProbe probe);

// Where reports go: the setting ErrorReport/Endpoint (an http or https address, to which
// "email/reportError.asp" is added), and the e-mail sent when the user gives none
// (ErrorReport/PlaceholderEmail). An invalid or empty endpoint gives an empty URL.
QUrl fncReportEndpoint();
QString fncPlaceholderEmail();

// The request of one report: the endpoint and the eight keys in their fixed order, every value
// fully percent-encoded so that any text arrives as one value. An empty email is not replaced
// here; the caller passes the placeholder.
QUrl fncBuildReportUrl(const QUrl& endpoint, const QString& appName, const QString& email,
                       const modGlobalErrorHandling::ErrorReport& report,
                       const QString& userDescription);

// Hands the request to the browser. With no connection shows "No active internet connection
// detected on your system!" and returns false. With a browser configured, starts it visibly with
// the address and then shows the confirmation; otherwise opens the address with the desktop's
// default handler. Returns true once handed over; whether the server got it is not known.
bool fncSubmitURL(const QUrl& url, const QString& confirmation);

// Closing windows of other programs is not done here: always false.
bool fncCloseSuccessWindow();

} // namespace modWWW
