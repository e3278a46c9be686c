// The main program's resources make each template program: started alone (a template without
// images is no package), the launcher unpacks the built player and the libraries it carries,
// and the player starts on them and ends quietly.
#include "PackageTemplate.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PluginResources, EachTemplateStartsTheBuiltPlayerFromWhatItCarries) {
    const struct {
        const char* resource;
        const char* program;
    } templates[] = {{"SLIDESHOW", "SlideShow.template"},
                     {"GREETING", "Fireworks.greeting"},
                     {"SCREENSAVER", "Fireworks.lqplugin"}};
    const QString bin = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QTemporaryDir cache;
    for (const auto& t : templates) {
        QTemporaryDir dir;
        const std::optional<QByteArray> program =
            package::fncTemplateProgram(QString::fromLatin1(t.resource));
        ASSERT_TRUE(program) << t.resource;
        EXPECT_TRUE(program->startsWith(readAll(bin + QStringLiteral("quillomar-launcher"))));
        QFile file(dir.filePath(QStringLiteral("template")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*program);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(file.fileName(), {});
        ASSERT_TRUE(process.waitForFinished(60000)) << t.resource;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << t.resource;
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

        // The player that ran is the built one, byte for byte.
        const QByteArray built = readAll(bin + QString::fromLatin1(t.program));
        bool found = false;
        for (QDirIterator it(cache.path(), {QStringLiteral("player")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            found |= readAll(it.next()) == built;
        EXPECT_TRUE(found) << t.resource;
    }
    // The three share one unpacked copy of the libraries and the X11 platform plugin.
    int platformPlugins = 0;
    for (QDirIterator it(cache.path(), {QStringLiteral("libqxcb.so")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++platformPlugins;
    EXPECT_EQ(platformPlugins, 1);
}
