#include "ScannerDevices.h"

#include "DialogService.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <cstring>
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
        started = sane_init(&version,
                            [](SANE_String_Const resource, SANE_Char* user, SANE_Char* password) {
                                subAnswerLogin(resource, user, password);
                            }) == SANE_STATUS_GOOD;
    }
    return started;
}

namespace {

// Copies as much of `text` as fits into a buffer of `size` bytes, whole characters only, ended by
// a zero byte.
void copyInto(const QString& text, char* buffer, int size) {
    QByteArray bytes = text.toUtf8();
    int length = int(std::min<qsizetype>(bytes.size(), size - 1));
    while (length > 0 && length < bytes.size() && (uchar(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, bytes.constData(), std::size_t(length));
    buffer[length] = '\0';
    bytes.fill('\0');
}

} // namespace

void subAnswerLogin(const char* resource, char* user, char* password) {
    user[0] = '\0';
    password[0] = '\0';
    // A backend that checks the password itself appends "$MD5$" and its salt to the resource:
    // the user is shown only the device.
    QString device = QString::fromUtf8(resource ? resource : "");
    const qsizetype salt = device.indexOf(QLatin1String("$MD5$"));
    if (salt >= 0)
        device.truncate(salt);
    shell::LoginAnswer answer;
    auto ask = [&] {
        answer = shell::dialogs().askLogin(
            nullptr, QStringLiteral("Scanner sign-in"),
            QStringLiteral("The scanner '%1' asks for a user name and password.").arg(device));
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        ask();
    else
        QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    if (answer.accepted) {
        copyInto(answer.user, user, SANE_MAX_USERNAME_LEN);
        copyInto(answer.password, password, SANE_MAX_PASSWORD_LEN);
    }
    answer.password.fill(QLatin1Char('\0'));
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
