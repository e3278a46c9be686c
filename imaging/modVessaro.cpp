// The batch JPEG save loop.
#include "modVessaro.h"

#include "BasketItem.h"
#include "BatchSource.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "SetupRecord.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modMetadata.h"
#include "modProcessTasks.h"
#include "modSaveBatch.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <future>

void BatchObserver::pumpEvents() {
    QCoreApplication::processEvents();
}

QString BatchSummary::text() const {
    QString text =
        QStringLiteral("Saved %1, skipped %2, failed %3.").arg(saved).arg(skipped).arg(failed);
    if (cancelled)
        text += QStringLiteral(" The batch was cancelled.");
    for (const BatchItemResult& item : items) {
        if (item.reason.isEmpty())
            continue;
        text +=
            QStringLiteral("\n%1 %2: %3")
                .arg(item.outcome == BatchItemResult::Outcome::Failed ? QStringLiteral("Failed")
                                                                      : QStringLiteral("Skipped"),
                     item.source, item.reason);
    }
    return text;
}

namespace modVessaro {

namespace {

using Outcome = BatchItemResult::Outcome;
const QString kExtension = QStringLiteral("jpg");

QString canonicalKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder an image is written to, ending in "/".
QString outputFolder(const setup::BatchSaveSettings& s, const QAbstractItemModel& lvPages, int row,
                     const QString& path) {
    QString folder;
    if (s.UseDestinationFolder != 0) {
        folder = s.DestinationFolder.trimmed();
    } else {
        // A page of a split multi-page file is written beside the file it came from.
        const QString source = lvPages.index(row, BasketItem::Path).data().toString().trimmed();
        if (!source.isEmpty() && source != path)
            folder = QFileInfo(source).isDir() ? source : modFileSystem::fncGetFolderPart(source);
        if (folder.isEmpty())
            folder = modFileSystem::fncGetFolderPart(path);
    }
    modFileSystem::fncAddBackslash(folder);
    return folder;
}

struct NameResult {
    QString baseName; // without folder and extension
    QString problem;  // a token that could not be expanded (the name goes on without it)
};

NameResult baseName(const setup::BatchSaveSettings& s, ImageBox& box, const QString& rowText,
                    const QString& path, int position, bool* counterOk) {
    NameResult result;
    *counterOk = true;
    switch (s.NamingMode) {
    case 1: {
        const QString prefix = modSaveBatch::fncRetrieveNamingString(box, s.PrefixToken, path,
                                                                     kExtension, &result.problem);
        const QString suffix = modSaveBatch::fncRetrieveNamingString(box, s.SuffixToken, path,
                                                                     kExtension, &result.problem);
        result.baseName = prefix + modSaveBatch::fncSeparator(s.Separator1) +
                          modSaveBatch::fncSafeNamePart(rowText) +
                          modSaveBatch::fncSeparator(s.Separator2) + suffix;
        break;
    }
    case 2: {
        qint64 number = 0;
        if (s.CounterStart == QLatin1String("[Starting 1]")) {
            number = position;
        } else if (s.CounterStart == QLatin1String("[Starting 1001]")) {
            number = position + 1000;
        } else {
            const auto start = modConvert::fncParseNumber(s.CounterStart);
            const auto start16 = start ? modConvert::fncRoundToInt16(*start) : std::nullopt;
            *counterOk = start16.has_value();
            number = start16.value_or(0) + qint64(position) - 1;
        }
        result.baseName = modSaveBatch::fncSafeNamePart(s.GenericName) + QString::number(number);
        break;
    }
    default:
        result.baseName = modSaveBatch::fncSafeNamePart(rowText);
        break;
    }
    return result;
}

// The run's record of names it may not reuse.
struct RunNames {
    QSet<QString> written;              // outputs of this run
    QHash<QString, int> pendingSources; // sources of rows still to come, with their count

    bool reserved(const QString& key) const {
        return written.contains(key) || pendingSources.value(key) > 0;
    }
};

// The file to write, or an empty text with the reason when the image is skipped.
QString chooseOutput(const QString& folder, const QString& base, bool overwrite,
                     const RunNames& names, QString* skipReason) {
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            (n == 1 ? base : base + QStringLiteral("_%1").arg(n)) + QLatin1Char('.') + kExtension;
        const QString path = folder + name;
        const QString key = canonicalKey(path);
        if (name.startsWith(QLatin1Char('.')) || QFileInfo(key).path() != canonicalKey(folder)) {
            *skipReason = QStringLiteral("the name \"%1\" does not stay in %2").arg(name, folder);
            return {};
        }
        if (names.reserved(key))
            continue;
        if (QFileInfo::exists(path) && !overwrite) {
            if (n == 1) {
                *skipReason = QStringLiteral("%1 exists and Overwrite is off").arg(path);
                return {};
            }
            continue;
        }
        return path;
    }
    *skipReason = QStringLiteral("no free name for %1").arg(base);
    return {};
}

} // namespace

bool fncSaveSinglePage(const QAbstractItemModel& lvPages, const QAbstractItemModel& lvEditBatch,
                       ImageBox& box, BatchObserver* observer, QImage* picTiff,
                       BatchSummary* summaryOut) {
    BatchSummary summary;
    const int count = lvPages.rowCount();
    if (count == 0) {
        if (summaryOut)
            *summaryOut = summary;
        return true;
    }
    BatchObserver defaultObserver;
    BatchObserver& watch = observer ? *observer : defaultObserver;
    watch.setMaximum(count);
    watch.setValue(0);
    watch.setVisible(true);

    RunNames names;
    std::vector<QString> paths(count);
    for (int row = 0; row < count; ++row) {
        paths[row] = lvPages.index(row, 0).data(kTagRole).toString();
        ++names.pendingSources[canonicalKey(paths[row])];
    }

    BatchSourcePipeline sources(paths, lvEditBatch);
    for (int row = 0; row < count; ++row) {
        watch.pumpEvents();
        if (modMain::gCancel) {
            modMain::gCancel = false;
            summary.cancelled = true;
            break;
        }
        const setup::BatchSaveSettings& s = modINI::gSetup.BatchSaveSettings;
        QElapsedTimer clock;
        clock.start();
        BatchItemResult item;
        item.row = row + 1;
        item.source = paths[row];
        --names.pendingSources[canonicalKey(paths[row])];
        auto finish = [&](Outcome outcome, const QString& reason) {
            item.outcome = outcome;
            item.reason = reason;
            item.milliseconds = clock.elapsed();
            (outcome == Outcome::Saved    ? summary.saved
             : outcome == Outcome::Failed ? summary.failed
                                          : summary.skipped)++;
            summary.items.push_back(item);
            watch.itemFinished(item);
            watch.setValue(row + 1);
        };

        box.ClearImage();
        const QString folder = outputFolder(s, lvPages, row, paths[row]);
        modGlobalErrorHandling::gCurrentActivity =
            QStringLiteral("Saving %1 in batch").arg(paths[row]);

        // Load.
        QString problem;
        LoadedSource loaded = sources.take(row);
        if (!fncLoadBatchImage(loaded, paths[row], box, s.ProcessTasks == 1, &problem, picTiff)) {
            finish(Outcome::Failed, problem);
            continue;
        }
        box.Tag =
            QStringLiteral("%1x%2").arg(loaded.sourceWidth(box)).arg(loaded.sourceHeight(box));

        // Tasks.
        if (s.ProcessTasks == 1) {
            QString failure;
            if (!loaded.runTasks(lvEditBatch, box, &failure)) {
                finish(Outcome::Failed, QStringLiteral("the task list failed: ") + failure);
                continue;
            }
        }

        // The save options first, so that "[Resulting size]" measures what will be written.
        box.JpegQuality = s.JPEGQuality;
        box.JpegProgressive = s.Progressive == 1;
        box.ColorFormat =
            s.Grayscale != 0 ? int(ColorFormatCode::Greys256) : int(ColorFormatCode::TrueColor24);

        // Name.
        const QString rowText = lvPages.index(row, 0).data().toString();
        bool counterOk = true;
        const NameResult base = baseName(s, box, rowText, paths[row], row + 1, &counterOk);
        if (!counterOk) {
            finish(Outcome::Failed,
                   QStringLiteral("the counter start \"%1\" is no number").arg(s.CounterStart));
            continue;
        }
        QString skipReason;
        const QString output =
            chooseOutput(folder, base.baseName, s.Overwrite == 1, names, &skipReason);
        item.output = output;
        if (output.isEmpty()) {
            finish(Outcome::Skipped, skipReason);
            continue;
        }

        // Metadata.
        const QString exifTemplate = s.EXIFTemplate.trimmed();
        if (s.ImportEXIF == 1 && !exifTemplate.isEmpty() &&
            modFileSystem::fncFileExists(exifTemplate))
            modMetadata::subLoadEXIFFile(exifTemplate, box);
        box.ExifSetTag(QStringLiteral("Software"), modMetadata::gSoftwareName);
        const QString iptcTemplate = s.IPTCTemplate.trimmed();
        if (s.ImportIPTC == 1 && !iptcTemplate.isEmpty() &&
            modFileSystem::fncFileExists(iptcTemplate))
            box.IptcLoadFile(iptcTemplate);

        // Save.
        if (!box.SaveFile(output)) {
            finish(Outcome::Failed, box.LastError().description);
            continue;
        }
        names.written.insert(canonicalKey(output));
        finish(Outcome::Saved, base.problem);
    }

    watch.setVisible(false);
    if (summary.failed > 0)
        modGlobalErrorHandling::subReportError(summary.text(), 0, 0,
                                               QStringLiteral("fncSaveSinglePage"));
    if (summaryOut)
        *summaryOut = summary;
    return summary.failed == 0;
}

} // namespace modVessaro
