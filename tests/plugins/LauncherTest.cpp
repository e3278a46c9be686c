// The launcher at the front of a package, with stand-in members: it unpacks each member once into
// a private cache folder named after its hash, starts the player on the package through the
// folders it holds open, unpacks anew a folder that lost a file or that somebody else could have
// changed, never removes a folder another start placed, sweeps what an interrupted start left,
// tells a failed write by the system's reason, and refuses a damaged member, a path outside its
// folder, or a cache folder that is not the user's alone or lies under a folder somebody else may
// change.
#include "PackageFile.h"
#include "PackageTemplate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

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
    // The libraries member of the tests that need only one library.
    QByteArray standinLibraries() {
        return member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "library bytes")});
    }
    // The player member: the given script as "player".
    QByteArray playerMember(const QByteArray& script) {
        return member({QStringLiteral("player=") + file("player", script, true)});
    }
    // A package of the members and one image, written as the builders write it.
    QString package(const QByteArray& libraries, const QByteArray& player,
                    const QString& name = QStringLiteral("Holiday"),
                    const QString& launcher = QStringLiteral("quillomar-launcher")) {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(package::writePackageFile(
            path, package::fncAssembleTemplate(readAll(built(launcher)), libraries, player),
            {{QStringLiteral("one.jpg"), QByteArray("jpeg bytes")}}, std::nullopt, &error))
            << error.toStdString();
        return path;
    }
    // Starts a package with the test's cache folder (unless `variables` name another), through
    // `wrapper` when it is set. `inChild` runs in the started process before the package does.
    void start(QProcess& process, const QString& path, const QStringList& arguments = {},
               const QList<QPair<QString, QString>>& variables = {},
               const std::function<void()>& inChild = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("REPORT"), dir.filePath(QStringLiteral("report")));
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/earlier"));
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
        if (inChild)
            process.setChildProcessModifier(inChild);
        if (wrapper.isEmpty())
            process.start(path, arguments);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{path} + arguments);
    }
    // Runs a package as start() does; returns its exit code.
    int run(const QString& path, const QStringList& arguments = {},
            const QList<QPair<QString, QString>>& variables = {},
            const std::function<void()>& inChild = {}) {
        QProcess process;
        start(process, path, arguments, variables, inChild);
        EXPECT_TRUE(process.waitForFinished(30000));
        errors = QString::fromUtf8(process.readAllStandardError());
        output = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The report the stand-in player wrote, removed for the next start.
    QStringList report() {
        const QString path = dir.filePath(QStringLiteral("report"));
        const QStringList lines = QString::fromUtf8(readAll(path)).split(u'\n');
        QFile::remove(path);
        return lines;
    }
    static QString folderOf(const QByteArray& member) {
        return QString::fromLatin1(
            QCryptographicHash::hash(member, QCryptographicHash::Sha256).toHex());
    }
    // Every entry under a folder, links not followed, by its path inside it.
    static QStringList treeOf(const QString& folder) {
        QStringList names;
        for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            names.append(QDir(folder).relativeFilePath(it.next()));
        names.sort();
        return names;
    }
    QStringList cacheEntries() const { return treeOf(cache.path()); }
    // Starts from now on run as `user`, to whom the test's folder is handed. Needs root.
    void startAs(uid_t user) {
        const QString id = QString::number(user);
        QProcess hand;
        hand.start(QStringLiteral("chown"),
                   {QStringLiteral("-R"), id + QLatin1Char(':') + id, dir.path()});
        ASSERT_TRUE(hand.waitForFinished(10000));
        ASSERT_EQ(hand.exitCode(), 0);
        wrapper = {QStringLiteral("setpriv"), QStringLiteral("--reuid=") + id,
                   QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups")};
    }
    QString packagesFolder() const { return cache.filePath(QStringLiteral("quillomar-packages")); }

    QTemporaryDir dir;
    QTemporaryDir cache;
    QStringList wrapper; // the program and its arguments that start() runs a package through
    QString errors;
    QString output;
    int members = 0;
};

// The stand-in player reports what it was started with, and where its libraries' folder really
// lies.
const QByteArray kPlayer = "#!/bin/sh\n"
                           "cd \"${LD_LIBRARY_PATH%%:*}\" && libraries=$(pwd -P)\n"
                           "printf '%s\\n' \"$QUILLOMAR_PACKAGE\" \"$LD_LIBRARY_PATH\" "
                           "\"$QT_PLUGIN_PATH\" \"$*\" \"$libraries\" > \"$REPORT\"\n";

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(Launcher, UnpacksOnceIntoPrivateFoldersAndStartsThePlayerOnThePackage) {
    const QByteArray libraries =
        member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "library bytes"),
                QStringLiteral("plugins/platforms/libqstandin.so=") + file("plugin", "plugin")});
    const QByteArray player = playerMember(kPlayer);
    const QString path = package(libraries, player);

    ASSERT_EQ(run(path, {QStringLiteral("/p"), QStringLiteral("4711")}), 0) << errors.toStdString();
    const QStringList lines = report();
    ASSERT_GE(lines.size(), 5);
    const QString libraryFolder = packagesFolder() + QLatin1Char('/') + folderOf(libraries);
    EXPECT_EQ(lines[0], QFileInfo(path).canonicalFilePath());
    // The libraries are named through a folder the player holds open, not by a path.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/proc/self/fd/\\d+/lib:/earlier$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/proc/self/fd/\\d+/plugins$"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("/p 4711"));
    EXPECT_EQ(lines[4], QFileInfo(libraryFolder + QStringLiteral("/lib")).canonicalFilePath());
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

    // A second start finds the folders complete and unpacks nothing again.
    const ino_t unpacked = inodeOf(libraryFolder);
    ASSERT_EQ(run(path), 0) << errors.toStdString();
    EXPECT_EQ(inodeOf(libraryFolder), unpacked);
    EXPECT_EQ(report().value(4), lines[4]);
}

TEST_F(Launcher, UnpacksAnIncompleteFolderAnewAndSweepsWhatAnInterruptedStartLeft) {
    const QByteArray libraries =
        member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "library bytes"),
                QStringLiteral("lib/libother.so.2=") + file("other", "other bytes")});
    const QByteArray player = playerMember(kPlayer);
    const QString path = package(libraries, player);
    ASSERT_EQ(run(path), 0) << errors.toStdString();
    const QString libraryFolder = packagesFolder() + QLatin1Char('/') + folderOf(libraries);

    // A file lost or cut short in the cache, and two starts' unpacking folders: one killed, one
    // still at work (it holds its folder locked).
    for (const auto& damage : {+[](const QString& f) { return QFile::remove(f); },
                               +[](const QString& f) { return QFile::resize(f, 3); }}) {
        ASSERT_TRUE(damage(libraryFolder + QStringLiteral("/lib/libstandin.so.1")));
        const QString killed = packagesFolder() + QStringLiteral("/.unpacking-99999-0000dead");
        const QString working = packagesFolder() + QStringLiteral("/.unpacking-99998-00000a1e");
        for (const QString& folder : {killed, working}) {
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/lib")));
            file(QStringLiteral("part"), QByteArray(4096, 'x'));
            ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("part")),
                                    folder + QStringLiteral("/lib/part")));
        }
        const int held = ::open(QFile::encodeName(working), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        ASSERT_EQ(run(path), 0) << errors.toStdString();
        EXPECT_EQ(report().value(4),
                  QFileInfo(libraryFolder + QStringLiteral("/lib")).canonicalFilePath());
        EXPECT_EQ(readAll(libraryFolder + QStringLiteral("/lib/libstandin.so.1")), "library bytes");
        EXPECT_EQ(readAll(libraryFolder + QStringLiteral("/lib/libother.so.2")), "other bytes");
        EXPECT_FALSE(QFileInfo::exists(killed));
        EXPECT_TRUE(QFileInfo::exists(working + QStringLiteral("/lib/part")));
        ::close(held);
        QDir(working).removeRecursively();
        EXPECT_EQ(QDir(packagesFolder())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  2);
    }
}

TEST_F(Launcher, AFailedWriteIsToldByTheSystemsReasonAndKeepsTheCache) {
    const QByteArray libraries = standinLibraries();
    const QByteArray small = playerMember(kPlayer);
    // A player larger than the room left: a limit on file sizes, or a small file system.
    const QByteArray large =
        member({QStringLiteral("player=") + file("player", kPlayer, true),
                QStringLiteral("data=") + file("data", QByteArray(1 << 20, 'q'))});
    const QString before = package(libraries, small);
    const QString smallPath = dir.filePath(QStringLiteral("Small"));
    ASSERT_TRUE(QFile::rename(before, smallPath));
    const QString largePath = package(libraries, large);

    // Past RLIMIT_FSIZE the system sends SIGXFSZ, left at its default here as a user's shell
    // leaves it.
    ASSERT_EQ(run(smallPath), 0) << errors.toStdString();
    report();
    const QStringList cached =
        QDir(packagesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto limited = [] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 256 << 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_EQ(run(largePath, {}, {}, limited), 127);
    EXPECT_TRUE(errors.contains(QStringLiteral("File too large"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("damaged"))) << errors.toStdString();
    EXPECT_EQ(
        QDir(packagesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        cached);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report"))));
    ASSERT_EQ(run(smallPath), 0) << errors.toStdString();
    EXPECT_FALSE(report().value(4).isEmpty());

    // A full file system, where one can be mounted for the test: the cache lies in a small tmpfs
    // of a mount namespace of its own, and the listing of what is left is printed before it goes.
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=512k tmpfs \"$0\""), cache.path()});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "no file system can be mounted here for the full-disk case";
    QProcess full;
    full.start(QStringLiteral("unshare"),
               {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs -o size=512k,mode=0700 tmpfs \"$0\" && "
                               "XDG_CACHE_HOME=\"$0\" \"$1\"; echo \"status $?\"; "
                               "ls -A \"$0/quillomar-packages\""),
                cache.path(), largePath});
    ASSERT_TRUE(full.waitForFinished(30000));
    const QString fullErrors = QString::fromUtf8(full.readAllStandardError());
    const QStringList listing =
        QString::fromUtf8(full.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(fullErrors.contains(QStringLiteral("No space left on device")))
        << fullErrors.toStdString();
    EXPECT_EQ(listing, (QStringList{QStringLiteral("status 127"), folderOf(libraries)}));
}

// Sixteen first starts at once on a file system with room for one unpacked copy of the members:
// one unpacks while the others wait for it, and every one starts its player from the folders it
// placed. A small tmpfs of a mount namespace of the test's own holds the cache.
TEST_F(Launcher, SixteenFirstStartsOnANearlyFullDiskAllStart) {
    QByteArray noise(4 << 20, Qt::Uninitialized);
    std::uint32_t state = 0x9E3779B9u;
    for (char& byte : noise) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        byte = char(state >> 24);
    }
    const QString expected = file(QStringLiteral("data"), noise);
    const QByteArray libraries =
        member({QStringLiteral("lib/libstandin.so.1=") + file("lib", "library bytes"),
                QStringLiteral("lib/data=") + expected});
    // The player's status is the start's: whether it found its libraries whole.
    const QString path = package(
        libraries,
        playerMember("#!/bin/sh\nexec cmp -s \"${LD_LIBRARY_PATH%%:*}/data\" \"$EXPECTED\"\n"));
    QProcess starts;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("EXPECTED"), expected);
    starts.setProcessEnvironment(environment);
    starts.start(QStringLiteral("unshare"),
                 {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=6m,mode=0700 tmpfs \"$0\" || exit 99\n"
                                 "pids=\n"
                                 "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do\n"
                                 "  XDG_CACHE_HOME=\"$0\" \"$1\" & pids=\"$pids $!\"\n"
                                 "done\n"
                                 "for p in $pids; do wait $p; echo \"status $?\"; done\n"
                                 "ls -A \"$0/quillomar-packages\""),
                  cache.path(), path});
    ASSERT_TRUE(starts.waitForFinished(60000));
    if (starts.exitCode() == 99)
        GTEST_SKIP() << "no file system can be mounted here for the nearly full disk";
    const QString told = QString::fromUtf8(starts.readAllStandardError());
    const QStringList lines =
        QString::fromUtf8(starts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 18) << lines.join(u' ').toStdString() << told.toStdString();
    EXPECT_EQ(lines.mid(0, 16), QStringList(16, QStringLiteral("status 0"))) << told.toStdString();
    EXPECT_EQ(lines.mid(16).count(folderOf(libraries)), 1) << lines.join(u' ').toStdString();
}

TEST_F(Launcher, RefusesADamagedMemberOrAPathOutsideItsFolderAndLeavesNothing) {
    const QByteArray player = playerMember(kPlayer);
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

// A cache under a folder somebody else may change is refused for a private one in $TMPDIR, also
// while the other user swaps the cache for a link to a folder of theirs as fast as they can.
TEST_F(Launcher, ACacheUnderAFolderSomebodyElseMayChangeIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    constexpr uid_t kOther = 4242;
    const QByteArray libraries = standinLibraries();
    const QByteArray player = playerMember(kPlayer);
    const QString path = package(libraries, player);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/quillomar-packages")));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ::chmod(QFile::encodeName(shared + QStringLiteral("/quillomar-packages")), 0700);
    ::chmod(QFile::encodeName(temporary), 0700);
    const QList<QPair<QString, QString>> variables{{QStringLiteral("XDG_CACHE_HOME"), shared},
                                                   {QStringLiteral("TMPDIR"), temporary}};
    const auto isUnder = [](const QString& path, const QString& folder) {
        return path.startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'));
    };

    const struct {
        uid_t owner;
        mode_t mode;
        bool used;
    } folders[] = {
        {0, 0755, true},  {0, 01777, true},      {0, 0777, false},
        {0, 0775, false}, {kOther, 0755, false},
    };
    for (const auto& folder : folders) {
        ASSERT_EQ(::chown(QFile::encodeName(shared), folder.owner, folder.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared), folder.mode), 0);
        ASSERT_EQ(run(path, {}, variables), 0) << errors.toStdString();
        const QString libraries = report().value(4);
        EXPECT_EQ(isUnder(libraries, shared), folder.used) << std::oct << folder.mode;
        EXPECT_EQ(isUnder(libraries, temporary), !folder.used) << std::oct << folder.mode;
    }

    // The other user's folder holds a "player" under each member's name.
    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    const QString ran = dir.filePath(QStringLiteral("theirs-ran"));
    for (const QByteArray& m : {libraries, player}) {
        const QString folder = theirs + QLatin1Char('/') + folderOf(m);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/lib")));
        QFile script(folder + QStringLiteral("/player"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\n");
        script.close();
        ::chmod(QFile::encodeName(script.fileName()), 0755);
    }
    const QByteArray cacheName = QFile::encodeName(shared + QStringLiteral("/quillomar-packages"));
    const QByteArray aside = QFile::encodeName(shared + QStringLiteral("/aside"));
    const QByteArray target = QFile::encodeName(theirs);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            ::rename(cacheName, aside);
            ::symlink(target, cacheName);
            ::unlink(cacheName);
            ::rename(aside, cacheName);
        }
    });
    int started = 0;
    for (int i = 0; i < 100; ++i)
        started += run(path, {}, variables) == 0 && isUnder(report().value(4), temporary);
    stop = true;
    swapper.join();
    EXPECT_EQ(started, 100) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ran));
    const QStringList written = treeOf(theirs);
    EXPECT_EQ(written.size(), 6) << written.join(u' ').toStdString();
}

// A cache folder that is a plain file, that everybody may write to or that is another user's, and
// one that cannot be made at all, is refused as a whole: the package starts from its folder in
// $TMPDIR and writes nothing beside the refused one. Started as a user other than root.
TEST_F(Launcher, AnUnusableCacheFolderIsRefusedForTheFallbackAndNothingIsWrittenBesideIt) {
    if (::getuid() != 0)
        GTEST_SKIP() << "starting as another user needs root";
    constexpr uid_t kUser = 4343, kOther = 4242;
    const QByteArray libraries = standinLibraries();
    const QByteArray player = playerMember(kPlayer);
    const QString path = package(libraries, player);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_EQ(::chmod(QFile::encodeName(temporary), 0700), 0);
    const QString user = QString::number(kUser);
    ASSERT_NO_FATAL_FAILURE(startAs(kUser));

    const QByteArray refused = QFile::encodeName(home + QStringLiteral("/quillomar-packages"));
    const auto folder = [&](uid_t owner, mode_t mode) {
        return ::mkdir(refused, 0700) == 0 && ::chown(refused, owner, owner) == 0 &&
               ::chmod(refused, mode) == 0;
    };
    const struct {
        const char* what;
        QString cacheHome;
        std::function<bool()> make;
    } cases[] = {
        {"a plain file", home,
         [&] {
             QFile plain(QFile::decodeName(refused));
             return plain.open(QIODevice::WriteOnly) && plain.write("notes") == 5 &&
                    ::chown(refused, kUser, kUser) == 0;
         }},
        {"a folder everybody may write to", home, [&] { return folder(kUser, 0777); }},
        {"another user's folder", home, [&] { return folder(kOther, 0755); }},
        {"a folder where none can be made", QStringLiteral("/proc/self"), [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const QStringList before = treeOf(home);
        ASSERT_EQ(run(path, {},
                      {{QStringLiteral("XDG_CACHE_HOME"), c.cacheHome},
                       {QStringLiteral("TMPDIR"), temporary}}),
                  0)
            << errors.toStdString();
        EXPECT_TRUE(report().value(4).startsWith(QFileInfo(temporary).canonicalFilePath() +
                                                 QStringLiteral("/quillomar-packages-") + user +
                                                 QLatin1Char('/')));
        EXPECT_EQ(treeOf(home).join(u' ').toStdString(), before.join(u' ').toStdString());
        QFile::remove(QFile::decodeName(refused));
        QDir().rmdir(QFile::decodeName(refused));
    }
}

// The fallback's name in a sticky folder everybody may write to: a link there is followed only when
// the user or root made it; one another user planted makes the name unusable, and the start says
// which folders it tried and why, writing nothing through the link and removing nothing where it
// leads. A $TMPDIR that is no folder leaves the fallback in /tmp. Started as a user other than
// root.
TEST_F(Launcher, TheFallbackFollowsOnlyALinkTheUserOrRootMade) {
    if (::getuid() != 0)
        GTEST_SKIP() << "starting as another user needs root";
    constexpr uid_t kUser = 4345, kOther = 4242;
    const QString user = QString::number(kUser);
    const QString path = package(standinLibraries(), playerMember(kPlayer));
    const QString documents = dir.filePath(QStringLiteral("home/Documents"));
    const QString leftover = documents + QStringLiteral("/.unpacking-1-0000abcd");
    ASSERT_TRUE(QDir().mkpath(leftover));
    file(QStringLiteral("home/Documents/.unpacking-1-0000abcd/half"), "half a member");
    const QString plain = file(QStringLiteral("not-a-folder"), "notes");
    ASSERT_NO_FATAL_FAILURE(startAs(kUser));
    ASSERT_EQ(::chmod(QFile::encodeName(documents), 0700), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared), 01777), 0);
    const QString fallback = shared + QStringLiteral("/quillomar-packages-") + user;
    ASSERT_TRUE(QFile::link(documents, fallback));
    const QString unusable = QStringLiteral("/proc/self");

    const struct {
        uid_t linkOwner;
        bool followed;
    } links[] = {{kOther, false}, {0, true}, {kUser, true}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.linkOwner);
        ASSERT_EQ(::lchown(QFile::encodeName(fallback), link.linkOwner, link.linkOwner), 0);
        const QStringList before = treeOf(documents);
        const int status =
            run(path, {},
                {{QStringLiteral("XDG_CACHE_HOME"), unusable}, {QStringLiteral("TMPDIR"), shared}});
        if (link.followed) {
            EXPECT_EQ(status, 0) << errors.toStdString();
            EXPECT_TRUE(report().value(4).startsWith(QFileInfo(documents).canonicalFilePath()));
            continue;
        }
        EXPECT_EQ(status, 127);
        EXPECT_TRUE(errors.contains(unusable + QStringLiteral("/quillomar-packages (")))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(fallback + QStringLiteral(" (it is a link that another user")))
            << errors.toStdString();
        EXPECT_EQ(treeOf(documents).join(u' ').toStdString(), before.join(u' ').toStdString());
        EXPECT_TRUE(before.contains(QStringLiteral(".unpacking-1-0000abcd/half")));
    }

    const QString inTmp = QStringLiteral("/tmp/quillomar-packages-") + user;
    QDir(inTmp).removeRecursively();
    EXPECT_EQ(
        run(path, {},
            {{QStringLiteral("XDG_CACHE_HOME"), unusable}, {QStringLiteral("TMPDIR"), plain}}),
        0)
        << errors.toStdString();
    EXPECT_TRUE(report().value(4).startsWith(inTmp + QLatin1Char('/')));
    QDir(inTmp).removeRecursively();
}

// A finished folder whose inner folder became a link, or where anybody may write to an inner
// folder or a file, may hold what somebody else put there, even at the listed sizes: it is
// unpacked afresh, and what a link named is left alone.
TEST_F(Launcher, AFinishedFolderSomebodyElseCouldHaveChangedIsUnpackedAfresh) {
    const QByteArray libraries = standinLibraries();
    const QByteArray player = playerMember(kPlayer);
    const QString path = package(libraries, player);
    ASSERT_EQ(run(path), 0) << errors.toStdString();
    report();
    const QString inner =
        packagesFolder() + QLatin1Char('/') + folderOf(libraries) + QStringLiteral("/lib");
    const QString library = inner + QStringLiteral("/libstandin.so.1");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QByteArray swapped = "LIBRARY BYTES"; // the same size

    const struct {
        const char* what;
        std::function<bool()> change;
    } changes[] = {
        {"an inner folder made a link",
         [&] {
             return QFile::rename(inner, elsewhere) && QFile::link(elsewhere, inner) &&
                    file(QStringLiteral("elsewhere/libstandin.so.1"), swapped).size() > 0;
         }},
        {"an inner folder anybody may write to",
         [&] {
             return ::chmod(QFile::encodeName(inner), 0777) == 0 &&
                    file(QStringLiteral("swapped"), swapped).size() > 0 &&
                    ::rename(QFile::encodeName(dir.filePath(QStringLiteral("swapped"))),
                             QFile::encodeName(library)) == 0;
         }},
        {"a file anybody may write to",
         [&] {
             QFile changed(library);
             return changed.open(QIODevice::WriteOnly) && changed.write(swapped) > 0 &&
                    changed.setPermissions(changed.permissions() | QFile::WriteOther);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.change());
        ASSERT_EQ(run(path), 0) << errors.toStdString();
        EXPECT_EQ(report().value(4), QFileInfo(inner).canonicalFilePath());
        EXPECT_EQ(readAll(library), "library bytes");
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(inner), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::lstat(QFile::encodeName(library), &st), 0);
        EXPECT_EQ(st.st_mode & 022, 0u);
        EXPECT_EQ(QDir(packagesFolder())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  2);
    }
    EXPECT_EQ(readAll(elsewhere + QStringLiteral("/libstandin.so.1")), swapped);
}

// Two first starts of one package: the first is stopped after unpacking, before it places its
// folders; the second finds it unpacking and waits for it rather than unpacking a copy of its own,
// then starts from the folders the first placed, and both players find their libraries whole to
// the end.
TEST_F(Launcher, ASecondFirstStartWaitsForTheOneUnpackingAndRunsFromItsFolders) {
    // The stand-in player says it started, waits to be let go, then reads its library.
    const QByteArray waiting = "#!/bin/sh\n"
                               ": > \"$STARTED\"\n"
                               "while [ ! -e \"$LET_GO\" ]; do sleep 0.01; done\n"
                               "cat \"${LD_LIBRARY_PATH%%:*}/libstandin.so.1\" > \"$REPORT\"\n";
    const QByteArray libraries = standinLibraries();
    const QByteArray player = playerMember(waiting);
    const QString pausing = package(libraries, player, QStringLiteral("First"),
                                    QStringLiteral("quillomar-launcher-hooked"));
    const QString plain = package(libraries, player, QStringLiteral("Second"));
    const QString pause = dir.filePath(QStringLiteral("pause"));
    ASSERT_TRUE(QDir().mkpath(pause));
    const auto has = [&](const QString& name) { return QFileInfo::exists(dir.filePath(name)); };
    const auto waitFor = [](const std::function<bool()>& condition) {
        for (QDeadlineTimer deadline(20000); !condition();) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    const auto variables = [&](const QString& start) {
        return QList<QPair<QString, QString>>{
            {QStringLiteral("REPORT"), dir.filePath(QStringLiteral("report-") + start)},
            {QStringLiteral("STARTED"), dir.filePath(QStringLiteral("started-") + start)},
            {QStringLiteral("LET_GO"), dir.filePath(QStringLiteral("let-go"))}};
    };

    QProcess first, second;
    start(first, pausing, {},
          variables(QStringLiteral("first")) +
              QList<QPair<QString, QString>>{
                  {QStringLiteral("QL_TEST_PAUSE_BEFORE_PLACING"), pause}});
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("pause/arrived")); }));
    start(second, plain, {}, variables(QStringLiteral("second")));
    // The second waits on the cache's lock, with the first's folder the only one unpacking.
    const QString waiter = QStringLiteral(" -> FLOCK  ADVISORY  WRITE %1 ").arg(second.processId());
    ASSERT_TRUE(waitFor([&] {
        return QString::fromLatin1(readAll("/proc/locks")).contains(waiter);
    })) << readAll("/proc/locks").toStdString();
    const auto unpacking = [&] {
        return QDir(packagesFolder())
            .entryList({QStringLiteral(".unpacking-*")}, QDir::Dirs | QDir::Hidden)
            .size();
    };
    EXPECT_EQ(unpacking(), 1);
    EXPECT_FALSE(has(QStringLiteral("started-second")));
    file(QStringLiteral("pause/go"), "");
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("started-first")); }));
    ASSERT_TRUE(waitFor([&] { return has(QStringLiteral("started-second")); }));
    file(QStringLiteral("let-go"), "");
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("report-first"))), "library bytes");
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("report-second"))), "library bytes");
    QStringList whole;
    for (const QString& name : {folderOf(libraries) + QStringLiteral("/lib/libstandin.so.1"),
                                folderOf(player) + QStringLiteral("/player")}) {
        const QString folder = name.section(u'/', 0, 0);
        whole << folder << folder + QStringLiteral("/.contents") << name;
    }
    whole << folderOf(libraries) + QStringLiteral("/lib");
    whole.sort();
    EXPECT_EQ(treeOf(packagesFolder()).join(u' ').toStdString(), whole.join(u' ').toStdString());
}

// A start that holds the cache's lock and is stopped or hung, or another program of the user's
// that holds the cache folder locked, kept every first start waiting without a word for as long
// as it lasted. A start says why it waits within a few seconds, then unpacks into the user's
// fallback folder and runs; where the locked folder is that fallback already, it ends with the
// reason. Nothing is written into the locked folder either way.
TEST_F(Launcher, AStartFindingTheCacheLockedSaysWhyAndDoesNotWaitForEver) {
    const QString path = package(standinLibraries(), playerMember(kPlayer));
    QTemporaryDir temporary;
    const QString fallback =
        temporary.filePath(QStringLiteral("quillomar-packages-%1").arg(::getuid()));
    const QString notAFolder = file(QStringLiteral("not-a-folder"), "");
    const struct {
        const char* name;
        QString cacheHome;
        QString locked;
        bool runs;
    } cases[] = {
        {"the fallback locked", notAFolder, fallback, false},
        {"the user's cache locked", cache.path(), packagesFolder(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(c.locked));
        ASSERT_TRUE(QFile::setPermissions(c.locked,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const int held = ::open(QFile::encodeName(c.locked), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const int status = run(path, {},
                               {{QStringLiteral("XDG_CACHE_HOME"), c.cacheHome},
                                {QStringLiteral("TMPDIR"), temporary.path()}});
        ::close(held);
        EXPECT_TRUE(errors.contains(QStringLiteral("waits for ") + c.locked))
            << errors.toStdString();
        EXPECT_EQ(treeOf(c.locked), QStringList());
        if (c.runs) {
            ASSERT_EQ(status, 0) << errors.toStdString();
            EXPECT_TRUE(report().value(4).startsWith(QFileInfo(fallback).canonicalFilePath()));
        } else {
            EXPECT_EQ(status, 127);
            EXPECT_TRUE(errors.contains(QStringLiteral("cannot start")) &&
                        errors.contains(QStringLiteral("locked")))
                << errors.toStdString();
        }
    }
}

// The user's cache held locked, and the fallback one that may not be used: made by another user,
// a link another user made, or in a temporary folder every user may write to. The start ends
// naming the locked cache and why its fallback was refused, not the lock alone, and writes nothing
// where the link leads. Started as a user other than root, the three at once.
TEST_F(Launcher, AStartRefusingItsFallbackAfterTheLockSaysWhyItRefusedIt) {
    if (::getuid() != 0)
        GTEST_SKIP() << "starting as another user needs root";
    constexpr uid_t kUser = 4346, kOther = 4242;
    const QString user = QString::number(kUser);
    const QString path = package(standinLibraries(), playerMember(kPlayer));
    const QString cacheHome = dir.filePath(QStringLiteral("home/.cache"));
    const QString locked = cacheHome + QStringLiteral("/quillomar-packages");
    const QString elsewhere = dir.filePath(QStringLiteral("home/Documents"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_NO_FATAL_FAILURE(startAs(kUser));
    ASSERT_EQ(::chmod(QFile::encodeName(locked), 0700), 0);
    const auto sharedFolder = [&](const QString& name, mode_t mode) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chown(QFile::encodeName(folder), 0, 0), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder), mode), 0);
        return folder;
    };
    const QString fallbackName = QStringLiteral("/quillomar-packages-") + user;
    const QString theirs = sharedFolder(QStringLiteral("theirs"), 01777);
    ASSERT_EQ(::mkdir(QFile::encodeName(theirs + fallbackName), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(theirs + fallbackName), kOther, kOther), 0);
    const QString linked = sharedFolder(QStringLiteral("linked"), 01777);
    ASSERT_TRUE(QFile::link(elsewhere, linked + fallbackName));
    ASSERT_EQ(::lchown(QFile::encodeName(linked + fallbackName), kOther, kOther), 0);
    const QString open = sharedFolder(QStringLiteral("open"), 0777);

    const int held = ::open(QFile::encodeName(locked), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const struct {
        QString temporary;
        QString why;
    } cases[] = {
        {theirs, theirs + fallbackName + QStringLiteral(" (another user made it)")},
        {linked, linked + fallbackName + QStringLiteral(" (it is a link that another user made)")},
        {open,
         open + fallbackName + QStringLiteral(" (other users may write to a folder on its way)")},
    };
    std::vector<std::unique_ptr<QProcess>> starts;
    for (const auto& c : cases) {
        starts.push_back(std::make_unique<QProcess>());
        start(*starts.back(), path, {},
              {{QStringLiteral("XDG_CACHE_HOME"), cacheHome},
               {QStringLiteral("TMPDIR"), c.temporary}});
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(cases[i].temporary.toStdString());
        QProcess& process = *starts[i];
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString told = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 127);
        EXPECT_TRUE(told.contains(QStringLiteral("cannot be unpacked into ") + locked +
                                  QStringLiteral(": another start or program has held it locked")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("its fallback cannot be used: ") + cases[i].why))
            << told.toStdString();
    }
    ::close(held);
    EXPECT_EQ(treeOf(locked), QStringList());
    EXPECT_EQ(treeOf(elsewhere), QStringList());
    EXPECT_EQ(treeOf(open), QStringList());
}

extern "C" {
#include "cachefolder.h"
}

// Where no cache folder can be made, the folders tried and why are told within the buffer given,
// cut to fit and ended by a zero, whatever its size; a buffer of no size is left alone.
TEST(LauncherCacheFolder, TheFoldersTriedAreToldWithinABufferOfAnySize) {
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME"), temporary = qgetenv("TMPDIR");
    const bool hadCacheHome = qEnvironmentVariableIsSet("XDG_CACHE_HOME"),
               hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    // Nothing can be made in /proc/self: both the cache and its fallback there are refused.
    qputenv("XDG_CACHE_HOME", "/proc/self");
    qputenv("TMPDIR", "/proc/self");
    char path[PATH_MAX];
    char whole[3 * PATH_MAX];
    ASSERT_EQ(openCacheFolder(path, sizeof path, whole, sizeof whole), -1);
    const std::string told = whole;
    EXPECT_EQ(told.rfind("/proc/self/quillomar-packages (", 0), 0u) << told;
    EXPECT_NE(told.find("; /proc/self/quillomar-packages-"), std::string::npos) << told;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(20),
                                   told.size(), told.size() + 1}) {
        SCOPED_TRACE(size);
        std::string buffer(size + 16, '#');
        EXPECT_EQ(openCacheFolder(path, sizeof path, buffer.data(), size), -1);
        EXPECT_EQ(buffer.substr(size), std::string(16, '#'));
        if (size > 0)
            EXPECT_EQ(std::string(buffer.c_str()), told.substr(0, size - 1));
        else
            EXPECT_EQ(buffer, std::string(16, '#'));
    }
    for (const auto& [name, value, had] : {std::tuple{"XDG_CACHE_HOME", cacheHome, hadCacheHome},
                                           std::tuple{"TMPDIR", temporary, hadTemporary}}) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
}
