// Packages built by the program's own builders from photo files run for real under X, started
// by their launcher from a cache of what they carry: the slideshow shows its first photo on its
// background and ends on a double-click, the screensaver (started with /S) shows its first photo
// and ends on a key.
#include "ImageBox.h"
#include "ListRoles.h"
#include "PluginProcess.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "modINI.h"
#include "modScreensaver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace pluginprocess;

namespace {

const std::array<QColor, 4> kQuadrants = {QColor(220, 30, 30), QColor(30, 200, 40),
                                          QColor(30, 40, 220), QColor(230, 220, 30)};

class PackageRun : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        // The photos: four coloured quadrants first, then a plain grey one.
        addPhoto(QStringLiteral("first.jpg"), quadrantJpeg({400, 300}, kQuadrants));
        addPhoto(QStringLiteral("second.jpg"),
                 quadrantJpeg({200, 200}, {Qt::gray, Qt::gray, Qt::gray, Qt::gray}));
        // Core pointer events, so that the double-click sent below reaches the slideshow.
        qputenv("QT_XCB_NO_XI2", "1");
        // The packages unpack what they carry into a cache of this test's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    }
    void TearDown() override {
        qunsetenv("QT_XCB_NO_XI2");
        qunsetenv("XDG_CACHE_HOME");
    }

    void addPhoto(const QString& name, const QByteArray& jpeg) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        auto* row = new QStandardItem(name);
        row->setData(path, kTagRole);
        basket.appendRow(row);
    }
    modScreensaver::PackageJob job() { return {&basket, &tasks, &box, nullptr, nullptr}; }

    // The first photo, centred on the screen at its own size.
    static bool showsFirstPhoto() {
        const QImage shot = grabScreen();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QPoint origin((screen.width() - 400) / 2, (screen.height() - 300) / 2);
        const QPoint centres[] = {{100, 75}, {300, 75}, {100, 225}, {300, 225}};
        for (int i = 0; i < 4; ++i)
            if (!near(shot.pixel(origin + centres[i]), kQuadrants[std::size_t(i)]))
                return false;
        return true;
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
    QStandardItemModel basket;
    QStandardItemModel tasks;
    ImageBox box;
    shell::ScriptedDialogService dialogs;
};

} // namespace

TEST_F(PackageRun, SlideshowShowsTheFirstPhotoAndEndsOnADoubleClick) {
    modScreensaver::SlideShowOptions = {0x00402010, 5};
    dialogs.answerSave(dir.filePath(QStringLiteral("Holiday")));
    const modScreensaver::BuildOutcome outcome = modScreensaver::MkSlideShow(job(), 95, 0);
    ASSERT_EQ(outcome.status, modScreensaver::BuildStatus::Written);

    auto show = start(outcome.output, {});
    ASSERT_TRUE(QTest::qWaitFor(showsFirstPhoto, 15000));
    EXPECT_TRUE(near(grabScreen().pixel(10, 10), QColor(0x10, 0x20, 0x40)));
    grabScreen().save(
        QDir(testsupport::screensDir()).filePath(QStringLiteral("package-slideshow-run.png")));
    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(show->processId())).has_value(); }, 5000));
    subSendDoubleClick(*window, 10, 10);
    ASSERT_TRUE(show->waitForFinished(10000));
    EXPECT_EQ(show->exitCode(), 0);
}

TEST_F(PackageRun, ScreensaverShowsTheFirstPhotoAndEndsOnAKey) {
    subStoreQuietSettings(QStringLiteral("Garden"));
    modINI::gSetup.ScreensaverSettings = {0, 95};
    const QString templatePath =
        modScreensaver::fncGetExtractPluginPath(QStringLiteral("SCREENSAVER"));
    const QString output = dir.filePath(QStringLiteral("Garden.scr"));
    const modScreensaver::BuildOutcome outcome =
        modScreensaver::subGenerateScreenSaver(job(), templatePath, output, true);
    QFile::remove(templatePath);
    ASSERT_EQ(outcome.status, modScreensaver::BuildStatus::Written);

    auto saver = start(output, {QStringLiteral("/S")});
    ASSERT_TRUE(QTest::qWaitFor(showsFirstPhoto, 15000));
    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(saver->processId())).has_value(); }, 5000));
    subSendKey(*window, 38);
    ASSERT_TRUE(saver->waitForFinished(10000));
    EXPECT_EQ(saver->exitCode(), 0);
}
