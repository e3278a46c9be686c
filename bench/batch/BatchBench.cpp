// Runs the batch JPEG save headless on the photos named on the command line and prints one line
// per image and a total:
//   batchbench [--tasks FILE.tbf] --out DIR [--quality N] [--naming 0|1|2] [--prefix TOKEN]
//              [--suffix TOKEN] [--generic NAME] [--overwrite] [--progressive] [--grey]
//              [--photos N] [--budget MIB] PHOTO...
// Without --tasks the photos are only re-encoded. --photos limits the photos worked on at once
// (default: one per core), --budget the decoded pixels in flight (default 1024 MiB).
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "modINI.h"
#include "modSaveOpenImageList.h"
#include "modVessaro.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <cstdio>

namespace {

class PrintingObserver : public BatchObserver {
  public:
    void pumpEvents() override {} // nothing to keep responsive here
    void itemFinished(const BatchItemResult& item) override {
        const char* outcome = item.outcome == BatchItemResult::Outcome::Saved    ? "saved"
                              : item.outcome == BatchItemResult::Outcome::Failed ? "FAILED"
                                                                                 : "skipped";
        std::printf("%4d  %7lld ms  %-7s %s%s%s\n", item.row,
                    static_cast<long long>(item.milliseconds), outcome,
                    qPrintable(QFileInfo(item.source).fileName()),
                    item.output.isEmpty() ? "" : " -> ", qPrintable(item.output));
        if (!item.reason.isEmpty())
            std::printf("        %s\n", qPrintable(item.reason));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tasks(QStringLiteral("tasks"), QStringLiteral("Task list (.tbf)."),
                                   QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("dir"));
    const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("JPEG quality."),
                                     QStringLiteral("n"), QStringLiteral("85"));
    const QCommandLineOption naming(QStringLiteral("naming"),
                                    QStringLiteral("Naming mode 0, 1, 2."), QStringLiteral("mode"),
                                    QStringLiteral("0"));
    const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("Prefix token."),
                                    QStringLiteral("token"), QStringLiteral("[No Prefix]"));
    const QCommandLineOption suffix(QStringLiteral("suffix"), QStringLiteral("Suffix token."),
                                    QStringLiteral("token"), QStringLiteral("[No Prefix]"));
    const QCommandLineOption generic(QStringLiteral("generic"), QStringLiteral("Generic name."),
                                     QStringLiteral("name"), QStringLiteral("Image"));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("Replace existing outputs."));
    const QCommandLineOption progressive(QStringLiteral("progressive"),
                                         QStringLiteral("Progressive JPEG."));
    const QCommandLineOption grey(QStringLiteral("grey"), QStringLiteral("8-bit grey output."));
    const QCommandLineOption photos(QStringLiteral("photos"),
                                    QStringLiteral("Photos worked on at once (0: per core)."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption budget(QStringLiteral("budget"),
                                    QStringLiteral("Decoded pixels in flight, in MiB."),
                                    QStringLiteral("mib"), QStringLiteral("1024"));
    parser.addOptions({tasks, out, quality, naming, prefix, suffix, generic, overwrite, progressive,
                       grey, photos, budget});
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("Photos to process."));
    parser.process(app);
    if (!parser.isSet(out) || parser.positionalArguments().isEmpty()) {
        parser.showHelp(2);
    }

    QStandardItemModel lvEdit, lvEditPreview, lvEditBatch;
    if (parser.isSet(tasks) &&
        !modSaveOpenImageList::fncOpenTaskBasket(parser.value(tasks), lvEdit, lvEditPreview,
                                                 lvEditBatch, false)) {
        std::fprintf(stderr, "cannot read the task list %s\n", qPrintable(parser.value(tasks)));
        return 2;
    }
    QStandardItemModel basket;
    for (const QString& photo : parser.positionalArguments()) {
        const QFileInfo info(photo);
        QList<QStandardItem*> row;
        for (int c = 0; c < BasketItem::ColumnCount; ++c)
            row << new QStandardItem();
        row[0]->setText(info.completeBaseName());
        row[0]->setData(info.absoluteFilePath(), kTagRole);
        row[BasketItem::Path]->setText(info.absoluteFilePath());
        basket.appendRow(row);
    }

    auto& s = modINI::gSetup.BatchSaveSettings;
    s.JPEGQuality = qint16(parser.value(quality).toInt());
    s.Progressive = parser.isSet(progressive) ? 1 : 0;
    s.Grayscale = parser.isSet(grey) ? 1 : 0;
    s.NamingMode = qint16(parser.value(naming).toInt());
    s.PrefixToken = parser.value(prefix);
    s.SuffixToken = parser.value(suffix);
    s.Separator1 = QStringLiteral("_");
    s.Separator2 = QStringLiteral("_");
    s.GenericName = parser.value(generic);
    s.CounterStart = QStringLiteral("[Starting 1]");
    s.UseDestinationFolder = 1;
    s.DestinationFolder = QDir(parser.value(out)).absolutePath();
    s.Overwrite = parser.isSet(overwrite) ? 1 : 0;
    s.ProcessTasks = lvEditBatch.rowCount() > 0 ? 1 : 0;
    QDir().mkpath(s.DestinationFolder);

    batchpipeline::gLimits().photos = parser.value(photos).toInt();
    batchpipeline::gLimits().budgetBytes = parser.value(budget).toLongLong() << 20;

    ImageBox box;
    PrintingObserver observer;
    BatchSummary summary;
    QElapsedTimer clock;
    clock.start();
    const bool ok =
        modVessaro::fncSaveSinglePage(basket, lvEditBatch, box, &observer, nullptr, &summary);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("total %.3f s  %d images  saved %d  skipped %d  failed %d\n", seconds,
                basket.rowCount(), summary.saved, summary.skipped, summary.failed);
    return ok ? 0 : 1;
}
