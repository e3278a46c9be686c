#include "ScannerDevices.h"

#include <QMutex>
#include <sane/sane.h>

namespace scanner {

QString DeviceInfo::fncLabel() const {
    QString label = (vendor + QLatin1Char(' ') + model).trimmed();
    if (label.isEmpty())
        return name;
    return label + QStringLiteral(" (") + name + QLatin1Char(')');
}

bool fncEnsureSane() {
    // SANE is left running until the process ends: backends keep device state between sessions,
    // and stopping it while another part of the program scans would pull the device away.
    static QMutex guard;
    static bool started = false;
    QMutexLocker lock(&guard);
    if (!started) {
        SANE_Int version = 0;
        started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return started;
}

QList<DeviceInfo> fncListDevices() {
    QList<DeviceInfo> devices;
    if (!fncEnsureSane())
        return devices;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        devices.append({text(d->name), text(d->vendor), text(d->model), text(d->type)});
    }
    return devices;
}

} // namespace scanner
