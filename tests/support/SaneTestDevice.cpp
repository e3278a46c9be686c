#include "SaneTestDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

void subUseSaneTestDevice(bool withDevice) {
    // Lives as long as the process, as SANE reads it when it starts; removed when the process ends.
    static QTemporaryDir folder;
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    };
    write(folder.filePath(QStringLiteral("dll.conf")), withDevice ? "test\n" : "");
    write(folder.filePath(QStringLiteral("test.conf")),
          "number_of_devices 1\n"
          "mode Color\n"
          "depth 8\n"
          "resolution 50.0\n"
          "test-picture \"Color pattern\"\n"
          "read-limit false\n"
          "read-delay false\n"
          "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    qputenv("SANE_CONFIG_DIR", QDir::toNativeSeparators(folder.path()).toUtf8());
}

} // namespace testsupport
