#pragma once
// What every harness shares: the application object, the input as a file for the readers that
// take a path, quiet reports, and seeds written by our own writers.
#include "modGlobalErrorHandling.h"
#include "modUserMessage.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzinput {

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The application object the readers expect, without a display; made once, in
// LLVMFuzzerInitialize.
inline void startApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

// Writes the input to one file of this process (replaced by every call) and returns its path.
inline QString asFile(const QByteArray& content, const QString& name = QStringLiteral("input")) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

// Reports and messages go nowhere: the harness looks for crashes, not for what is told.
inline void silenceReports() {
    modGlobalErrorHandling::subSetErrorSink([](const auto&) {});
    modUserMessage::subSetMessageSink([](const auto&) {});
}

// A harness whose seed is easiest made by our own writer writes it to $FUZZ_SEED_OUT and ends
// the process there (make-seeds.sh); without that variable it does nothing.
inline void writeSeed(const QByteArray& seed) {
    const QByteArray out = qgetenv("FUZZ_SEED_OUT");
    if (out.isEmpty())
        return;
    {
        QFile file(QString::fromLocal8Bit(out));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(seed);
    } // closed before the exit, which unwinds nothing
    std::exit(0);
}

} // namespace fuzzinput
