#pragma once
// Helpers of the image box tests: a second reader for what the box writes.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace imageboxtest {

// Standard output of a command; empty when it cannot run.
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One value as the exiv2 command reads it from a file (empty when absent).
inline QString exiv2Value(const QString& path, const QString& key) {
    return run(QStringLiteral("exiv2"),
               {QStringLiteral("-q"), QStringLiteral("-K"), key, QStringLiteral("-Pv"), path})
        .trimmed();
}

} // namespace imageboxtest
