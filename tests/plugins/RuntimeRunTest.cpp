// The template programs run for real under X, from packages made of the built templates and
// renamed as a user would: the screensaver shows its first picture full screen and ends on a key,
// its preview sits inside the host window at the host's size, its settings store twelve keys, a
// preview admits one more instance; the greeting and the slideshow show their picture; the
// templates alone end quietly.
#include "PluginProcess.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

using namespace pluginprocess;

namespace {

// Four clearly separated colours, so that no quadrant's colour can pass for another within
// near()'s default tolerance of 24.
const std::array<QColor, 4> kQuadrants = {QColor(220, 30, 30), QColor(30, 200, 40),
                                          QColor(30, 40, 220), QColor(230, 220, 30)};
const QString kTemplate = QStringLiteral("Fireworks.lqplugin");

// The quadrant image comes first; the white and grey images only fill out the package. When a test
// sees the quadrants, it is the first picture that is shown.
QString threePicturePackage(const QTemporaryDir& dir, const QString& name) {
    return makePackage(dir, name, kTemplate,
                       {quadrantJpeg({400, 300}, kQuadrants),
                        quadrantJpeg({200, 200}, {Qt::white, Qt::white, Qt::white, Qt::white}),
                        quadrantJpeg({300, 100}, {Qt::gray, Qt::gray, Qt::gray, Qt::gray})});
}

// Samples the centre of each quadrant, away from the borders where JPEG blends colours. For a
// 400×300 picture, qx=100 and qy=75, giving (100,75), (300,75), (100,225) and (300,225) from the
// picture's top-left corner on screen, checked in the order TL, TR, BL, BR.
bool showsQuadrants(const QImage& shot, QRect picture) {
    const int qx = picture.width() / 4;
    const int qy = picture.height() / 4;
    const QPoint centres[] = {{qx, qy}, {3 * qx, qy}, {qx, 3 * qy}, {3 * qx, 3 * qy}};
    for (int i = 0; i < 4; ++i)
        if (!near(shot.pixel(picture.topLeft() + centres[i]), kQuadrants[std::size_t(i)]))
            return false;
    return true;
}

} // namespace

TEST(ScreensaverRun, ShowsTheFirstPictureCentredAndEndsOnAKey) {
    QTemporaryDir dir;
    // The settings name "Garden" on the next line is this file name without ".scr".
    const QString path = threePicturePackage(dir, QStringLiteral("Garden.scr"));
    ASSERT_FALSE(path.isEmpty());
    subStoreQuietSettings(QStringLiteral("Garden"));

    // Pictures are decoded from memory: nothing lands in the temporary folder, and the user's
    // clipboard stays as it was.
    QTemporaryDir temp;
    // The clipboard is set before the program starts, so the comparison at the end shows that the
    // program left it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    auto saver = start(path, {QStringLiteral("/S")}, temp.path());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Expects the picture at its own size, centred on the primary screen. On a 1920×1080 screen,
    // for example, it starts at (760,390).
    const QRect picture(QPoint((screen.width() - 400) / 2, (screen.height() - 300) / 2),
                        QSize(400, 300));
    // Polls fresh screenshots for up to 15 s, because the program needs time to start and decode
    // the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsQuadrants(grabScreen(), picture); }, 15000));
    const QImage shot = grabScreen();
    // The black around the picture comes from the BgColor "0" stored by subStoreQuietSettings.
    EXPECT_TRUE(near(shot.pixel(picture.left() - 20, picture.top() - 20), Qt::black));
    shot.save(QDir(testsupport::screensDir()).filePath(QStringLiteral("screensaver-run.png")));

    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(saver->processId())).has_value(); }, 5000));
    // Keycode 38 is the key these tests use to end a running show.
    subSendKey(*window, 38);
    ASSERT_TRUE(saver->waitForFinished(10000));
    EXPECT_EQ(saver->exitCode(), 0);
    QDirIterator written(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // gtest evaluates the streamed message only when the expectation fails, so next() runs only
    // when a file exists and then names it.
    EXPECT_FALSE(written.hasNext()) << written.next().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
}

TEST(ScreensaverRun, PreviewSitsInsideItsHostAtTheHostsSize) {
    QTemporaryDir dir;
    const QString path = threePicturePackage(dir, QStringLiteral("Preview.scr"));
    auto host = std::make_unique<QWidget>();
    // winId() below gives the widget a native X window, whose id the preview receives as its host.
    host->setGeometry(40, 40, 320, 240);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    const auto hostId = quint32(host->winId());

    auto saver = start(path, {QStringLiteral("/p"), QString::number(hostId)});
    // Waits until the host has exactly one child that covers it from (0,0). On failure, the
    // message gives the number of children found.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fncChildGeometries(hostId) == QList<QRect>{QRect(0, 0, 320, 240)}; }, 15000))
        << fncChildGeometries(hostId).size();
    // The picture is stretched over the whole preview.
    const QRect preview(host->geometry().topLeft(), QSize(320, 240));
    // Stretched over 320×240, the quadrant centres are at qx=80 and qy=60.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsQuadrants(grabScreen(), preview); }, 10000));
    grabScreen().copy(preview).save(
        QDir(testsupport::screensDir()).filePath(QStringLiteral("screensaver-preview.png")));

    // The preview ends with its host, cleanly.
    host.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(saver->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver->exitCode(), 0);
}

// Uses its own QProcess instead of start(), because start() forwards the output channels and
// readAllStandardError would then be empty in any case.
TEST(ScreensaverRun, APreviewWithoutAnXServerEndsQuietly) {
    QTemporaryDir dir;
    QProcess saver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    saver.setProcessEnvironment(environment);
    saver.start(threePicturePackage(dir, QStringLiteral("Headless.scr")),
                {QStringLiteral("/p"), QStringLiteral("4711")});
    ASSERT_TRUE(saver.waitForFinished(10000));
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);
    EXPECT_EQ(saver.readAllStandardError(), QByteArray());
}

TEST(ScreensaverRun, ConfigureAndOkStoreTheTwelveKeysOfThisPackage) {
    QTemporaryDir dir;
    const QString path = threePicturePackage(dir, QStringLiteral("Night.scr"));
    auto saver = start(path, {QStringLiteral("/c:4711")});
    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(saver->processId())).has_value(); }, 10000));
    subSendKey(*window, 36); // Return presses "Ok"
    ASSERT_TRUE(saver->waitForFinished(10000));
    EXPECT_EQ(saver->exitCode(), 0);

    // "100" is the dialog reader's default LaunchRate, so pressing Ok with nothing changed stores
    // the defaults.
    auto store = shell::fncOpenSettingsStore(QStringLiteral("Night"));
    store->beginGroup(QStringLiteral("SETTINGS"));
    EXPECT_EQ(store->childKeys().size(), 12);
    EXPECT_EQ(store->value(QStringLiteral("LaunchRate")).toString(), QStringLiteral("100"));
}

TEST(ScreensaverRun, APreviewLetsOneMoreInstanceOfItsPackageRun) {
    QTemporaryDir dir;
    const QString path = threePicturePackage(dir, QStringLiteral("Twice.scr"));
    subStoreQuietSettings(QStringLiteral("Twice"));
    auto host = std::make_unique<QWidget>();
    host->setGeometry(40, 40, 160, 120);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    const auto hostId = quint32(host->winId());
    auto preview = start(path, {QStringLiteral("/p"), QString::number(hostId)});
    // Any child is enough here; the geometry itself is checked by the preview test above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fncChildGeometries(hostId).isEmpty(); }, 15000));

    // The preview's marker lets a full show start beside it; that show takes the marker away,
    // so a third start is refused.
    auto show = start(path, {QStringLiteral("/S")});
    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(show->processId())).has_value(); }, 10000));
    // The refused third start must still exit with code 0, and the first show must keep running.
    auto third = start(path, {QStringLiteral("/S")});
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(show->state(), QProcess::Running);

    // The show is ended first and the host destroyed after it, so each process ends in its own
    // way.
    subSendKey(*window, 38);
    EXPECT_TRUE(show->waitForFinished(10000));
    host.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->state() == QProcess::NotRunning; }, 10000));
}

TEST(ScreensaverRun, TemplatesAloneAndUnknownSwitchesEndQuietly) {
    // Covers the templates without images: a show, a preview, an unknown switch, and an empty
    // first argument, which yields the command line " /s" and so Other.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("/S")}, QStringList{QStringLiteral("/p"), QStringLiteral("1")},
          QStringList{QStringLiteral("/x")}, QStringList{QString(), QStringLiteral("/s")}}) {
        auto saver = start(builtProgram(kTemplate), arguments);
        ASSERT_TRUE(saver->waitForFinished(10000)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(saver->exitCode(), 0);
    }
    // A package whose preview window does not exist ends quietly too.
    QTemporaryDir dir;
    auto lost = start(threePicturePackage(dir, QStringLiteral("Lost.scr")),
                      {QStringLiteral("/p"), QStringLiteral("123456789")});
    ASSERT_TRUE(lost->waitForFinished(10000));
    EXPECT_EQ(lost->exitCode(), 0);
    // The greeting and slideshow templates are started without arguments.
    for (const char* program : {"Fireworks.greeting", "SlideShow.template"}) {
        auto alone = start(builtProgram(QString::fromLatin1(program)), {});
        ASSERT_TRUE(alone->waitForFinished(10000)) << program;
        EXPECT_EQ(alone->exitCode(), 0) << program;
    }
}

TEST(GreetingRun, ShowsItsPictureInAWindowOfItsSizeAndEndsOnAKey) {
    QTemporaryDir dir;
    const QString path =
        makePackage(dir, QStringLiteral("Birthday.exe"), QStringLiteral("Fireworks.greeting"),
                    {quadrantJpeg({320, 200}, kQuadrants)});
    // The greeting is started without arguments and is expected to show its only picture centred
    // at 320×200.
    auto greeting = start(path, {});
    std::optional<quint32> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (window = fncWindowOfProcess(greeting->processId())).has_value(); }, 10000));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect picture(QPoint((screen.width() - 320) / 2, (screen.height() - 200) / 2),
                        QSize(320, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsQuadrants(grabScreen(), picture); }, 10000));
    subSendKey(*window, 38);
    ASSERT_TRUE(greeting->waitForFinished(10000));
    EXPECT_EQ(greeting->exitCode(), 0);
}

TEST(SlideshowRun, ShowsTheFirstPictureOnItsBackgroundAndRefusesASecondInstance) {
    QTemporaryDir dir;
    const QString path =
        makePackage(dir, QStringLiteral("Holiday.exe"), QStringLiteral("SlideShow.template"),
                    {quadrantJpeg({400, 300}, kQuadrants), quadrantJpeg({100, 100}, kQuadrants)},
                    package::SlideShowOptions{0x00402010, 20});
    auto show = start(path, {});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect picture(QPoint((screen.width() - 400) / 2, (screen.height() - 300) / 2),
                        QSize(400, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsQuadrants(grabScreen(), picture); }, 15000));
    // The corner pixel must match the background option 0x00402010 with its low byte as red,
    // giving (0x10,0x20,0x40).
    EXPECT_TRUE(near(grabScreen().pixel(10, 10), QColor(0x10, 0x20, 0x40)));

    // The second instance must finish within the time limit while the first keeps running; the
    // first is then killed because it does not end on its own here.
    auto second = start(path, {QStringLiteral("/S")});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(show->state(), QProcess::Running);
    show->kill();
    show->waitForFinished(10000);
}

TEST(RuntimeSignals, TheGreetingAndTheScreensaverEndOnSigtermAndSigint) {
    QTemporaryDir dir;
    // With music on, the audio library starts; it must not keep the signals for itself.
    auto store = shell::fncOpenSettingsStore(QStringLiteral("Signals"));
    store->setValue(QStringLiteral("SETTINGS/PlayMusic"), QStringLiteral("1"));
    store.reset();
    const QString greeting =
        makePackage(dir, QStringLiteral("Signals.exe"), QStringLiteral("Fireworks.greeting"),
                    {quadrantJpeg({64, 64}, kQuadrants)});
    const QString saver = makePackage(dir, QStringLiteral("Signals.scr"), kTemplate,
                                      {quadrantJpeg({64, 64}, kQuadrants)});
    // Each package receives each signal once in its own fresh process; SCOPED_TRACE labels the
    // failures with the path and the signal.
    for (const auto& [path, arguments] : {std::pair{greeting, QStringList{}},
                                          std::pair{saver, QStringList{QStringLiteral("/S")}}}) {
        for (const int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(testing::Message() << path.toStdString() << " signal " << signal);
            auto program = start(path, arguments);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return fncWindowOfProcess(program->processId()).has_value(); }, 10000));
            ::kill(pid_t(program->processId()), signal);
            EXPECT_TRUE(program->waitForFinished(10000));
            // A program that ignored the signal is killed here, so it cannot affect the next
            // start.
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
    }
}

// A write past a file-size limit fails with EFBIG only where SIGXFSZ is ignored; at its default
// the signal ends the program. Every program of ours ignores it from the start of main(), also
// when it was started with the signal at its default.
TEST(RuntimeSignals, EveryProgramIgnoresTheFileSizeSignal) {
    QTemporaryDir dir;
    QTemporaryDir runtime; // the program's single-instance lock, apart from other tests'
    ::chmod(QFile::encodeName(runtime.path()), 0700);
    const QList<QByteArray> pictures{quadrantJpeg({64, 64}, kQuadrants)};
    const std::pair<QString, QStringList> programs[] = {
        {builtProgram(QStringLiteral("Quillomar")), {}},
        {builtProgram(QStringLiteral("QuillomarDecoder")), {}},
        {makePackage(dir, QStringLiteral("Limit.exe"), QStringLiteral("Fireworks.greeting"),
                     pictures),
         {}},
        {makePackage(dir, QStringLiteral("Limit.scr"), kTemplate, pictures),
         {QStringLiteral("/S")}},
        {makePackage(dir, QStringLiteral("Show.exe"), QStringLiteral("SlideShow.template"),
                     pictures),
         {QStringLiteral("/S")}},
    };
    // Reads the SigIgn hex mask from /proc, where bit n-1 stands for signal n. On Linux SIGXFSZ is
    // 25, so bit 24 (0x1000000) is tested; mid(7) skips the 7 characters of "SigIgn:".
    const auto ignored = [](qint64 pid) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("SigIgn:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
        return false;
    };
    for (const auto& [path, arguments] : programs) {
        SCOPED_TRACE(path.toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each program gets the private runtime folder made above, so its single-instance lock is
        // kept apart from other tests'.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        program.setProcessEnvironment(environment);
        // Runs in the child after fork and before exec, setting SIGXFSZ back to its default. An
        // ignored disposition would survive exec, so without this the test could pass only because
        // the test runner ignores the signal.
        program.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(path, arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
        // The wait's result is not used; it only gives the program time to start up, and the check
        // on the next line gives the verdict.
        const qint64 pid = program.processId();
        (void)QTest::qWaitFor(
            [&] { return ignored(pid) || program.state() != QProcess::Running; }, 20000);
        EXPECT_TRUE(ignored(pid));
        // Each program is killed whatever the verdict, since none of them ends on its own here.
        program.kill();
        program.waitForFinished(10000);
    }
}
