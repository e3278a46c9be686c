#include "ScannerDevices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <sane/sane.h>

namespace scanner {

namespace {

struct Listing {
    QMutex guard;
    std::function<QList<DeviceInfo>()> lister; // tests' stand-in
    std::optional<QList<DeviceInfo>> last;
};

Listing& listing() {
    static Listing record;
    return record;
}

QList<DeviceInfo> saneDevices() {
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

} // namespace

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
    std::function<QList<DeviceInfo>()> lister;
    {
        QMutexLocker lock(&listing().guard);
        lister = listing().lister;
    }
    const QList<DeviceInfo> devices = lister ? lister() : saneDevices();
    QMutexLocker lock(&listing().guard);
    listing().last = devices;
    return devices;
}

std::optional<QList<DeviceInfo>> fncLastListedDevices() {
    QMutexLocker lock(&listing().guard);
    return listing().last;
}

void subListDevicesInBackground(QObject* context,
                                std::function<void(const QList<DeviceInfo>&)> done) {
    const QPointer<QObject> receiver(context);
    QThread* worker = QThread::create([receiver, done = std::move(done)] {
        const QList<DeviceInfo> devices = fncListDevices();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, devices] {
                if (receiver)
                    done(devices);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void subSetDeviceLister(std::function<QList<DeviceInfo>()> lister) {
    QMutexLocker lock(&listing().guard);
    listing().lister = std::move(lister);
}

} // namespace scanner
