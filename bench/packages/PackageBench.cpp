// Builds a package headless from the photos named on the command line, through the builders the
// package dialogs call, with the template programs of the program's resources, and prints the
// time it took:
//   packagebench --kind slideshow|screensaver|greeting --out FILE [--quality N] [--photos N]
//   PHOTO...
// --photos limits the photos converted at once (default: one per core; 1 gives the one-at-a-time
// time to compare with). The CPU time (user and system) is printed beside the wall time.
// A slideshow and a screensaver take every photo; a greeting takes the first. An existing FILE is
// replaced.
#include "BatchPipeline.h"
#include "FileSizeSignal.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "ScriptedDialogService.h"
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
    parser.addOptions({kind, out, quality, inFlight});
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
    const PackageJob job{&basket, &tasks, &box, nullptr, nullptr};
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
    if (outcome.status != BuildStatus::Written) {
        std::fprintf(stderr, "no package was written\n");
        return 1;
    }
    std::printf("%s  %d images  %lld bytes  %.3f s  CPU %.3f s\n", qPrintable(outcome.output),
                outcome.images, static_cast<long long>(QFileInfo(outcome.output).size()), seconds,
                cpuSeconds);
    return 0;
}
