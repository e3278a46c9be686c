// The launcher at the front of a package, with stand-in members: it unpacks each member once into
// a private cache folder named after its hash, starts the player on the package with the
// libraries' folders set up, and refuses a damaged member or one that names a path outside its
// folder, leaving nothing behind.
#include "PackageFile.h"
#include "PackageTemplate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString built(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Launcher : public ::testing::Test {
  protected:
    // One member of the given NAME=PATH entries, packed by the build's own packer.
    QByteArray member(const QStringList& entries) {
        const QString out = dir.filePath(QStringLiteral("member-%1").arg(++members));
        QProcess pack;
        pack.start(built(QStringLiteral("bundlepack")),
                   QStringList{out, QStringLiteral("3")} + entries);
        EXPECT_TRUE(pack.waitForFinished(30000));
        EXPECT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        return readAll(out);
    }
    QString file(const QString& name, const QByteArray& bytes, bool executable = false) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        if (executable)
            out.setPermissions(out.permissions() | QFile::ExeOwner);
        return path;
    }
    // A package of the members and one image, written as the builders write it.
    QString package(const QByteArray& libraries, const QByteArray& player) {
        const QString path = dir.filePath(QStringLiteral("Holiday"));
        QString error;
        EXPECT_TRUE(package::writePackageFile(
            path,
            package::fncAssembleTemplate(readAll(built(QStringLiteral("quillomar-launcher"))),
                                         libraries, player),
            {{QStringLiteral("one.jpg"), QByteArray("jpeg bytes")}}, std::nullopt, &error))
            << error.toStdString();
        return path;
    }
    // Runs a package with the test's cache folder; returns its exit code.
    int run(const QString& path, const QStringList& arguments = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("REPORT"), dir.filePath(QStringLiteral("report")));
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/earlier"));
        process.setProcessEnvironment(environment);
        process.start(path, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QStringList cacheEntries() const {
        QStringList names;
        for (QDirIterator it(cache.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            names.append(QDir(cache.path()).relativeFilePath(it.next()));
        names.sort();
        return names;
    }
    QString packagesFolder() const { return cache.filePath(QStringLiteral("quillomar-packages")); }

    QTemporaryDir dir;
    QTemporaryDir cache;
    QString errors;
    int members = 0;
};

// The stand-in player reports what it was started with.
const QByteArray kPlayer = "#!/bin/sh\n"
                           "printf '%s\\n' \"$QUILLOMAR_PACKAGE\" \"$LD_LIBRARY_PATH\" "
                           "\"$QT_PLUGIN_PATH\" \"$*\" > \"$REPORT\"\n";

} // namespace

TEST_F(Launcher, UnpacksOnceIntoPrivateFoldersAndStartsThePlayerOnThePackage) {
    const QByteArray libraries =
        member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "library bytes"),
                QStringLiteral("plugins/platforms/libqstandin.so=") + file("plugin", "plugin")});
    const QByteArray player = member({QStringLiteral("player=") + file("player", kPlayer, true)});
    const QString path = package(libraries, player);

    ASSERT_EQ(run(path, {QStringLiteral("/p"), QStringLiteral("4711")}), 0) << errors.toStdString();
    const QStringList report = QString::fromUtf8(readAll(dir.filePath("report"))).split(u'\n');
    ASSERT_GE(report.size(), 4);
    const QString libraryFolder =
        packagesFolder() + QLatin1Char('/') +
        QString::fromLatin1(
            QCryptographicHash::hash(libraries, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(report[0], QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(report[1], libraryFolder + QStringLiteral("/lib:/earlier"));
    EXPECT_TRUE(report[2].startsWith(libraryFolder + QStringLiteral("/plugins")));
    EXPECT_EQ(report[3], QStringLiteral("/p 4711"));
    EXPECT_EQ(readAll(libraryFolder + QStringLiteral("/lib/libstandin.so.1")), "library bytes");

    // Two member folders, nobody else's to write in, and nothing half-made beside them.
    const QStringList folders =
        QDir(packagesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 2) << folders.join(u' ').toStdString();
    for (const QString& name : folders + QStringList{QString()}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(packagesFolder() + QLatin1Char('/') + name), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << name.toStdString();
    }

    // A second start finds the folders and unpacks nothing again.
    QFile::remove(libraryFolder + QStringLiteral("/lib/libstandin.so.1"));
    ASSERT_EQ(run(path), 0) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(libraryFolder + QStringLiteral("/lib/libstandin.so.1")));
}

TEST_F(Launcher, RefusesADamagedMemberOrAPathOutsideItsFolderAndLeavesNothing) {
    const QByteArray player = member({QStringLiteral("player=") + file("player", kPlayer, true)});
    QByteArray damaged = member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "bytes")});
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    const QByteArray escaping =
        member({QStringLiteral("lib/../../escaped=") + file("lib", "bytes")});
    for (const QByteArray& libraries : {damaged, escaping}) {
        ASSERT_EQ(run(package(libraries, player)), 127);
        EXPECT_TRUE(errors.contains(QStringLiteral("cannot start"))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report"))));
        EXPECT_EQ(cacheEntries(), QStringList{QStringLiteral("quillomar-packages")});
        EXPECT_FALSE(QFileInfo::exists(cache.filePath(QStringLiteral("escaped"))));
    }
    // The launcher alone carries nothing to start.
    EXPECT_EQ(run(built(QStringLiteral("quillomar-launcher"))), 127);
    EXPECT_TRUE(errors.contains(QStringLiteral("carries no program"))) << errors.toStdString();
}
