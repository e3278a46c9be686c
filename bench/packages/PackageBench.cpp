// Builds a package headless from the photos named on the command line, through the builders the
// package dialogs call, with the template programs of the program's resources, and prints the
// time it took:
//   packagebench --kind slideshow|screensaver|greeting --out FILE [--quality N] [--photos N]
//   PHOTO...
// --photos limits the photos converted at once (default: one per core; 1 gives the one-at-a-time
// time to compare with). The CPU time (user and system) is printed beside the wall time.
// --cancel-after MS presses Cancel once the build has run that long, as the status window's button
// does, and prints the wall and CPU time from that press to the build's end.
// A slideshow and a screensaver take every photo; a greeting takes the first. An existing FILE is
// replaced.
#include "BatchPipeline.h"
#include "FileSizeSignal.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "ScriptedDialogService.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modScreensaver.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <cstdio>
#include <ctime>

using namespace modScreensaver;

namespace {

double cpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Presses Cancel, between two looks at the window's events, once the build has run `after` ms.
class CancelAfter : public PackageObserver {
  public:
    explicit CancelAfter(qint64 after) : mAfter(after) { mClock.start(); }
    void pumpEvents() override {
        if (mAfter < 0 || mPressedWall >= 0 || mClock.elapsed() < mAfter)
            return;
        modMain::gCancel = true;
        mPressedWall = mClock.elapsed();
        mPressedCpu = cpuMs();
        mDoneAtPress = mDone;
    }
    void setValue(int value) override { mDone = value; }
    // Prints what the press cost, once the build has ended.
    void report() const {
        if (mPressedWall < 0) {
            std::printf("the build ended before Cancel was pressed\n");
            return;
        }
        std::printf("Cancel pressed after %lld ms with %d images done: the build ended %lld ms "
                    "later, %.0f ms of CPU\n",
                    static_cast<long long>(mPressedWall), mDoneAtPress,
                    static_cast<long long>(mClock.elapsed() - mPressedWall), cpuMs() - mPressedCpu);
    }

  private:
    const qint64 mAfter;
    QElapsedTimer mClock;
    qint64 mPressedWall = -1;
    double mPressedCpu = 0;
    int mDone = 0;
    int mDoneAtPress = 0;
};

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    // The minimal platform sets up no font database: the offscreen one reads the system's font
    // configuration as the program ends, a fixed cost that is no part of the work timed.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption kind(QStringLiteral("kind"),
                                  QStringLiteral("slideshow, screensaver or greeting."),
                                  QStringLiteral("kind"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The package file."),
                                 QStringLiteral("file"));
    const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("JPEG quality."),
                                     QStringLiteral("n"), QStringLiteral("80"));
    const QCommandLineOption inFlight(QStringLiteral("photos"),
                                      QStringLiteral("Photos converted at once (0: per core)."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption cancelAfter(QStringLiteral("cancel-after"),
                                         QStringLiteral("Press Cancel after this many ms."),
                                         QStringLiteral("ms"), QStringLiteral("-1"));
    parser.addOptions({kind, out, quality, inFlight, cancelAfter});
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("Photos to pack."));
    parser.process(app);
    const QString which = parser.value(kind);
    const QStringList photos = parser.positionalArguments();
    if (!parser.isSet(out) || photos.isEmpty() ||
        !QStringList{QStringLiteral("slideshow"), QStringLiteral("screensaver"),
                     QStringLiteral("greeting")}
             .contains(which))
        parser.showHelp(2);

    batchpipeline::gLimits().photos = parser.value(inFlight).toInt();
    QStandardItemModel basket;
    QStandardItemModel tasks;
    for (const QString& photo : photos) {
        const QFileInfo info(photo);
        auto* row = new QStandardItem(info.fileName());
        row->setData(info.absoluteFilePath(), kTagRole);
        basket.appendRow(row);
    }
    ImageBox box;
    CancelAfter cancel(parser.value(cancelAfter).toLongLong());
    const PackageJob job{&basket, &tasks, &box, &cancel, nullptr};
    const int jpegQuality = parser.value(quality).toInt();
    const QString output = QFileInfo(parser.value(out)).absoluteFilePath();
    // The slideshow asks for its file: the answer is the one given, replacing what is there.
    shell::ScriptedDialogService answers;
    answers.answerSave(output);
    answers.answerMessage(shell::MsgAnswer::Yes);

    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    BuildOutcome outcome;
    if (which == QLatin1String("slideshow")) {
        SlideShowOptions = {0, 3};
        outcome = MkSlideShow(job, jpegQuality, 0);
    } else {
        const bool greeting = which == QLatin1String("greeting");
        const QString templatePath = fncGetExtractPluginPath(
            fncTemplateName(greeting ? PluginTemplate::Greeting : PluginTemplate::Screensaver));
        if (templatePath.isEmpty())
            return 1;
        if (greeting) {
            outcome = subMakeSingleScreensaver(job, templatePath, output, photos.first(),
                                               jpegQuality, 0, false, kGreetingLimit);
        } else {
            modINI::gSetup.ScreensaverSettings = {0, qint16(jpegQuality)};
            outcome = subGenerateScreenSaver(job, templatePath, output, false);
        }
        QFile::remove(templatePath);
    }
    const double seconds = clock.elapsed() / 1000.0;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    for (const QString& line : answers.messageTexts())
        std::fprintf(stderr, "%s\n", qPrintable(line));
    if (parser.isSet(cancelAfter))
        cancel.report();
    if (outcome.status != BuildStatus::Written) {
        std::fprintf(stderr, "no package was written\n");
        return 1;
    }
    std::printf("%s  %d images  %lld bytes  %.3f s  CPU %.3f s\n", qPrintable(outcome.output),
                outcome.images, static_cast<long long>(QFileInfo(outcome.output).size()), seconds,
                cpuSeconds);
    return 0;
}
