#pragma once
// The scanners and cameras SANE drives, as the program lists them.
//
// SANE is started once per process on first use; its backends and their configuration come from
// the system (SANE_CONFIG_DIR points elsewhere, as the tests do).
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace scanner {

struct DeviceInfo {
    QString name;   // what a session opens ("test:0", "epson2:net:192.0.2.7")
    QString vendor; // "Noname"
    QString model;  // "frontend-tester"
    QString type;   // "virtual device", "flatbed scanner"
    // "vendor model (name)", as a list shows it.
    QString fncLabel() const;
};

// Every device SANE lists now, local and on the network; empty when there is none or SANE could
// not be started.
QList<DeviceInfo> fncListDevices();

// What the last listing of this process found; nothing before the first.
std::optional<QList<DeviceInfo>> fncLastListedDevices();

// Lists the devices on a thread of its own, since SANE may search the network for seconds, and
// hands the list to `done` on the GUI thread; not at all when `context` is gone by then.
void subListDevicesInBackground(QObject* context,
                                std::function<void(const QList<DeviceInfo>&)> done);

// Tests: a listing in place of SANE's (an empty function: SANE's again).
void subSetDeviceLister(std::function<QList<DeviceInfo>()> lister);

// Starts SANE when it has not been started; false when it cannot be.
bool fncEnsureSane();

// What SANE calls when a device (a protected network scanner) wants a user name and password:
// the user is asked through the dialog service, on the GUI thread whichever thread SANE calls
// from, and the answer goes into SANE's buffers (`user` and `password` hold SANE_MAX_USERNAME_LEN
// and SANE_MAX_PASSWORD_LEN bytes) and nowhere else. Both stay empty when the user cancels.
void subAnswerLogin(const char* resource, char* user, char* password);

} // namespace scanner
