// Renders each runtime's window to a PNG under the screens folder, for a person to look at:
// the screensaver with fireworks over its picture, its settings dialog, the greeting after a
// click, and the slideshow with its button panel.
#include "PackageFixtures.h"
#include "TestSupport.h"
#include "greeting/frmMain.h"
#include "screensaver/frmMain.h"
#include "screensaver/frmSetting.h"
#include "slideshow/frmMain.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void save(QWidget& window, const char* name) {
    const QString path = QDir(testsupport::screensDir())
                             .filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
}

} // namespace

TEST(PluginScreens, EachRuntimeWindow) {
    packagefixtures::TestPackage package({packagefixtures::fncPhotoJpeg({480, 320}, 7)});
    package::PackageReader& reader = package.reader;
    ASSERT_EQ(reader.images().size(), 1);

    pluginsettings::PluginSettings settings;
    settings.LaunchRate = 60;
    settings.RocketSpeed = 12;
    settings.ShowSmiley = settings.ShowStar = settings.ShowSpiral = true;
    settings.PlayMusic = false;
    settings.BgColor = 0x00301010;
    screensaver::frmMain saver(reader, settings, false, fireworks::fncFixedRandom());
    ASSERT_TRUE(saver.Form_Load(nullptr));
    saver.resize(800, 600);
    saver.show();
    QTest::qWait(2500);
    save(saver, "screensaver");
    saver.subEnd();

    QSettings store(package.dir.filePath(QStringLiteral("Saver.ini")), QSettings::IniFormat);
    screensaver::frmSetting dialog(store);
    dialog.show();
    save(dialog, "screensaver-settings");

    greeting::frmMain greeting(reader, fireworks::fncFixedRandom());
    ASSERT_TRUE(greeting.Form_Load(nullptr));
    greeting.show();
    QTest::mouseClick(&greeting, Qt::LeftButton, {}, QPoint(240, 200));
    QTest::qWait(400);
    save(greeting, "greeting");
    greeting.subEnd();

    slideshow::frmMain show(reader);
    show.setGeometry(0, 0, 800, 600);
    show.subApplyOptions({0x00402010, 3});
    ASSERT_TRUE(show.subShowImage(0));
    show.show();
    save(show, "slideshow");
}
