// The batch JPEG save loop.
#include "modVessaro.h"

#include "BandedSave.h"
#include "BasketItem.h"
#include "BatchPipeline.h"
#include "BatchSource.h"
#include "CanonicalPaths.h"
#include "FrameArtwork.h"
#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "ImageResult.h"
#include "JpegScaledDecode.h"
#include "ListRoles.h"
#include "Parallel.h"
#include "PixelMemory.h"
#include "ReaderTable.h"
#include "RegularFile.h"
#include "SetupRecord.h"
#include "TaskListRows.h"
#include "TaskParamText.h"
#include "WholeWrite.h"
#include "clsFileInfo.h"
#include "clsImageHeaderInfo.h"
#include "metadata/ImageMetadata.h"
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
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

void BatchObserver::pumpEvents() {
    QCoreApplication::processEvents();
}

QStringList BatchSummary::folders() const {
    QStringList list;
    for (const BatchItemResult& item : items) {
        if (item.outcome != BatchItemResult::Outcome::Saved)
            continue;
        const QString folder = QFileInfo(item.output).absolutePath();
        if (!list.contains(folder))
            list << folder;
    }
    return list;
}

QString BatchSummary::text() const {
    using Outcome = BatchItemResult::Outcome;
    if (!notStarted.isEmpty())
        return notStarted;
    QString text =
        QStringLiteral("Saved %1, skipped %2, failed %3.").arg(saved).arg(skipped).arg(failed);
    if (cancelled)
        text += notReached == 1 ? QStringLiteral(" The batch was cancelled; 1 photo was not "
                                                 "processed.")
                                : QStringLiteral(" The batch was cancelled; %1 photos were not "
                                                 "processed.")
                                      .arg(notReached);
    const QStringList where = folders();
    if (!where.isEmpty())
        text += QStringLiteral("\nSaved into %1").arg(where.join(QStringLiteral(", ")));
    // What went wrong leads, so that a box showing only the first lines shows it: the photos
    // that failed, then those skipped, then the notes on the run and on photos that were saved.
    for (const Outcome outcome : {Outcome::Failed, Outcome::Skipped}) {
        for (const BatchItemResult& item : items) {
            if (item.outcome != outcome || item.reason.isEmpty())
                continue;
            text += outcome == Outcome::Failed
                        ? QStringLiteral("\nFailed %1: %2").arg(item.source, item.reason)
                        : QStringLiteral("\nSkipped %1: %2").arg(item.source, item.reason);
        }
    }
    for (const QString& note : notes)
        text += QLatin1Char('\n') + note;
    for (const BatchItemResult& item : items)
        if (item.outcome == Outcome::Saved && !item.reason.isEmpty())
            text +=
                QStringLiteral("\nSaved %1 as %2: %3").arg(item.source, item.output, item.reason);
    return text;
}

namespace modVessaro {

namespace {

using Outcome = BatchItemResult::Outcome;
const QString kExtension = QStringLiteral("jpg");

QString canonicalKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The same text for every path that names one file, whatever symlinks or ".." lead to it: the
// resolved path of the file, or of its folder when the file does not exist yet. `canonical`
// resolves each folder once for a whole list of photos.
QString identityKey(const QString& path, CanonicalPaths& canonical) {
    const QString file = canonical.fncFilePath(path);
    if (!file.isEmpty())
        return file;
    const QFileInfo info(path);
    const QString folder = canonical.fncFolderPath(info.absolutePath());
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return canonicalKey(path);
}

QString identityKey(const QString& path) {
    CanonicalPaths canonical;
    return identityKey(path, canonical);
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
    QString renamed;  // what of the row's title a file name cannot hold, left out
};

// The text of a prefix or suffix token.
using TokenText = std::function<QString(const QString& token)>;

NameResult baseName(const setup::BatchSaveSettings& s, const TokenText& tokenText,
                    const QString& rowText, int position, bool* counterOk) {
    NameResult result;
    *counterOk = true;
    switch (s.NamingMode) {
    case 1: {
        const QString prefix = tokenText(s.PrefixToken);
        const QString suffix = tokenText(s.SuffixToken);
        // A separator goes with its token: without a prefix it would only lead the name
        // (".beach_.jpg" is hidden), without a suffix it would only trail it ("photo05_.jpg").
        const QString separator1 =
            prefix.isEmpty() ? QString() : modSaveBatch::fncSeparator(s.Separator1);
        const QString separator2 =
            suffix.isEmpty() ? QString() : modSaveBatch::fncSeparator(s.Separator2);
        result.baseName =
            prefix + separator1 + modSaveBatch::fncSafeNamePart(rowText) + separator2 + suffix;
        result.renamed = modSaveBatch::fncNameChangeReason(rowText);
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
        result.renamed = modSaveBatch::fncNameChangeReason(rowText);
        break;
    }
    return result;
}

// The run's record of names it may not reuse.
struct RunNames {
    // Keyed by identityKey, so a file or folder reached by two paths is one.
    QSet<QString> written;              // outputs of this run
    QHash<QString, int> pendingSources; // sources of rows still to come, with their count
    QSet<QString> sources;              // every source of the basket
    bool replaceOriginals = false;      // the user let the batch write over its sources
    bool originalsAsked = false;        // the question was put, before the run or at a photo
    // Puts the question for a photo whose name needed the photo itself, once it is named.
    std::function<bool()> askReplaceOriginal;

    bool reserved(const QString& key) const {
        return written.contains(key) || pendingSources.value(key) > 0;
    }
    bool mayReplaceOriginal() {
        if (!originalsAsked && askReplaceOriginal) {
            originalsAsked = true;
            replaceOriginals = askReplaceOriginal();
        }
        return replaceOriginals;
    }
};

// The file name of attempt n (1 first, then "_2", "_3"...). A name made from a long caption or
// title is shortened to what the file system takes, so that the photo is still written.
QString outputName(const QString& base, int n, bool* shortened = nullptr) {
    const QString tail =
        (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QLatin1Char('.') + kExtension;
    const QString fitted = modFileSystem::fncFittedToBytes(base, modFileSystem::kMaxNameBytes -
                                                                     int(tail.toUtf8().size()));
    if (shortened)
        *shortened = fitted != base;
    return fitted + tail;
}

// The file to write, or an empty text with the reason when the image is skipped; `renamed` says
// why the file is not the one the naming gave.
QString chooseOutput(const QString& folder, const QString& base, bool overwrite, RunNames& names,
                     QString* skipReason, QString* renamed) {
    for (int n = 1; n < 10000; ++n) {
        bool shortened = false;
        const QString name = outputName(base, n, &shortened);
        const QString path = folder + name;
        const QString key = canonicalKey(path);
        if (name.startsWith(QLatin1Char('.')) || QFileInfo(key).path() != canonicalKey(folder)) {
            *skipReason = QStringLiteral("the name \"%1\" does not stay in %2").arg(name, folder);
            return {};
        }
        if (names.reserved(identityKey(path))) {
            if (n == 1)
                *renamed =
                    QStringLiteral("the name %1 goes to another photo of this batch").arg(name);
            continue;
        }
        if (QFileInfo::exists(path) && !overwrite) {
            if (n == 1) {
                *skipReason = QStringLiteral("%1 exists and Overwrite is off").arg(path);
                return {};
            }
            continue;
        }
        if (names.sources.contains(identityKey(path)) && QFileInfo::exists(path) &&
            !names.mayReplaceOriginal()) {
            *skipReason = QStringLiteral("%1 is an original photo of this batch").arg(path);
            return {};
        }
        if (shortened) {
            const QString cut =
                QStringLiteral("the name asked for is longer than the file system takes and was "
                               "shortened");
            *renamed = renamed->isEmpty() ? cut : *renamed + QStringLiteral("; ") + cut;
        }
        return path;
    }
    *skipReason = QStringLiteral("no free name for %1").arg(base);
    return {};
}

// Prefix and suffix as far as they are known before the image is read: literal text, and the
// token that stands for no text.
QString knownTokenText(const QString& token) {
    return modSaveBatch::fncNamingTokens().contains(token) ? QString()
                                                           : modSaveBatch::fncSafeNamePart(token);
}

// True when the output names need the photo or the moment of the save (a naming token): they
// are known only once each photo is read.
bool namesNeedThePhoto(const setup::BatchSaveSettings& s) {
    // The first token, "[No Prefix]", stands for no text whatever the photo.
    const QStringList& tokens = modSaveBatch::fncNamingTokens();
    const auto needs = [&](const QString& token) {
        return tokens.contains(token) && token != tokens.constFirst();
    };
    return s.NamingMode == 1 && (needs(s.PrefixToken) || needs(s.SuffixToken));
}

// How many originals the batch would write over: rows whose output, named before the images are
// read, is an existing source of this row or an earlier one that no later row still needs (those
// are never replaced). Names that need the photo are left to the question at that photo.
int originalsReplaced(const setup::BatchSaveSettings& s, const QAbstractItemModel& lvPages,
                      const std::vector<QString>& paths, const std::vector<QString>& sourceKeys,
                      CanonicalPaths& canonical) {
    if (s.Overwrite != 1 || namesNeedThePhoto(s))
        return 0;
    QHash<QString, int> pending;
    QSet<QString> sources;
    for (const QString& key : sourceKeys) {
        ++pending[key];
        sources.insert(key);
    }
    QSet<QString> written; // a name written earlier in the run is given a suffix instead
    int count = 0;
    for (int row = 0; row < int(paths.size()); ++row) {
        --pending[sourceKeys[std::size_t(row)]];
        bool counterOk = true;
        const NameResult base = baseName(s, knownTokenText, lvPages.index(row, 0).data().toString(),
                                         row + 1, &counterOk);
        if (!counterOk || base.baseName.isEmpty())
            continue;
        const QString output =
            outputFolder(s, lvPages, row, paths[row]) + outputName(base.baseName, 1);
        const QString key = identityKey(output, canonical);
        if (pending.value(key) > 0 || written.contains(key))
            continue; // the run gives it a free suffix instead, which cannot be foreseen here
        if (sources.contains(key) && QFileInfo::exists(output))
            ++count;
        written.insert(key);
    }
    return count;
}

// The destination folder, made when it is missing; a reason when the batch cannot write there.
QString prepareDestination(const setup::BatchSaveSettings& s) {
    if (s.UseDestinationFolder == 0)
        return {};
    const QString folder = s.DestinationFolder.trimmed();
    if (folder.isEmpty())
        return QStringLiteral("No destination folder is chosen. Nothing was saved.");
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("The destination %1 is a file, not a folder. Nothing was saved.")
            .arg(folder);
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("The destination folder %1 cannot be created. Nothing was saved.")
            .arg(folder);
    // A folder that takes no file (write-protected, a read-only medium) is told before the first
    // photo is worked on, not once every photo has failed.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillomar-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("The destination folder %1 cannot be written: %2. Nothing was saved.")
            .arg(folder, probe.errorString());
    return {};
}

const QString kSourceSizeToken = QStringLiteral("[Source size]");

// "[Source size]" reads the shared file-information object, which only the GUI thread may use:
// its text is made there, before the photo goes to a worker.
QString sourceSizeText(const setup::BatchSaveSettings& s, const QString& path) {
    if (s.NamingMode != 1 ||
        (s.PrefixToken != kSourceSizeToken && s.SuffixToken != kSourceSizeToken))
        return {};
    clsFileInfo& info = modMain::gFileInfo();
    info.setFilePath(path);
    return modSaveBatch::fncSafeNamePart(info.fSizeFormated(0).trimmed());
}

// What a worker made of one basket row, for the GUI thread to commit.
struct PreparedPhoto {
    enum class Stage {
        LoadFailed,
        TasksFailed,
        CounterFailed,
        MetadataFailed,
        Encoded
    } stage = Stage::LoadFailed;
    QString problem;    // why it failed
    QImage picture;     // read through the general loader, for picTiff
    QImage edited;      // the image as it was encoded, for the working box (the last row's only)
    QString tag;        // the source resolution
    NameResult base;    // the name without folder and extension
    QByteArray encoded; // the file to write; empty when encoding failed (problem says why)
    std::vector<modGlobalErrorHandling::ErrorReport> reports; // raised while stamping
    QStringList templatesNotFound; // ticked templates whose file was not there, as summary lines
    QString metadataLeftOut;       // what of its metadata the photo was saved without
    bool banded = false;      // its pixels went to the encoder in bands, never whole (BandedSave.h)
    QStringList marksOutside; // texts and watermarks that fall outside the photo
};

// One row as the GUI thread hands it to a worker: everything read from the models and settings.
struct PhotoJob {
    int row = 0; // from 0
    QString path;
    QString rowText;
    QString sourceSize; // the text of "[Source size]" when the naming uses it
    setup::BatchSaveSettings settings;
    // Only the basket's last row keeps its edited picture for the working box: a finished photo
    // waiting for its turn holds its encoded file alone, a fraction of its pixels.
    bool keepEdited = false;
    bool keepPicture = false; // the caller asked for the general loader's picture
    bool leads = false;       // the batch's costliest photo, given cores to spare
};

// What a finished photo holds while it waits to be committed.
qint64 footprintOf(const PreparedPhoto& photo) {
    return photo.encoded.size() + photo.picture.sizeInBytes() + photo.edited.sizeInBytes();
}

// The template readers remember which templates they have reported: one photo at a time.
std::mutex& templateLock() {
    static std::mutex lock;
    return lock;
}

// Decode, tasks, naming tokens, metadata stamp and encode of one photo, in a box of its own.
// Runs on a worker thread: it touches no model, no window and no shared setting.
void prepareInto(PreparedPhoto& result, const PhotoJob& job,
                 const std::vector<TaskRecord>& taskRecords, const FirstRowFold& fold) {
    const setup::BatchSaveSettings& s = job.settings;
    QStandardItemModel lvEditBatch;
    for (const TaskRecord& record : taskRecords)
        subAppendTaskRecord(lvEditBatch, record);
    ImageBox box;
    // What of the metadata the photo is saved without is named as the metadata panel names it.
    box.MetadataTagNames = &modMetadata::fncExifDisplayName;

    // Load. A large PNG or TIFF whose list works row by row goes into the encoder in bands.
    // Sources the fast JPEG road does not decode here go through decoders with state of their
    // own, one photo at a time.
    const bool boxFormat = readertable::boxReads(modFileSystem::fncGetFileExtension(job.path));
    const auto plan = bandedsave::planFor(taskRecords, fold, s.ProcessTasks == 1,
                                          {s.JPEGQuality, s.Progressive == 1, s.Grayscale != 0});
    const auto banded = boxFormat && plan ? bandedsave::encode(job.path, *plan, box) : std::nullopt;
    result.banded = banded.has_value();
    LoadedSource loaded;
    if (boxFormat && !banded)
        loaded = BatchSourcePipeline::read(job.path, s.ProcessTasks == 1 ? fold : FirstRowFold());
    std::unique_lock lock(fncGeneralLoaderLock(), std::defer_lock);
    if (!banded && !loaded.hasDecodedPixels())
        lock.lock();
    const bool ok =
        banded || fncLoadBatchImage(loaded, job.path, box, s.ProcessTasks == 1, &result.problem,
                                    job.keepPicture ? &result.picture : nullptr);
    if (lock.owns_lock())
        lock.unlock();
    if (!ok)
        return;
    const QSize source =
        banded ? banded->sourceSize : QSize(loaded.sourceWidth(box), loaded.sourceHeight(box));
    box.Tag = QStringLiteral("%1x%2").arg(source.width()).arg(source.height());
    result.tag = box.Tag;

    // Tasks (a banded photo's are done).
    if (s.ProcessTasks == 1 && !banded) {
        QString failure;
        const modProcessTasks::PlacementNotes placement;
        const bool applied = loaded.runTasks(lvEditBatch, box, &failure);
        result.marksOutside = placement.lines();
        if (!applied) {
            result.stage = PreparedPhoto::Stage::TasksFailed;
            result.problem = QStringLiteral("the task list failed: ") + failure;
            return;
        }
    }

    // The save options first, so that "[Resulting size]" measures what will be written.
    box.JpegQuality = s.JPEGQuality;
    box.JpegProgressive = s.Progressive == 1;
    box.ColorFormat =
        s.Grayscale != 0 ? int(ColorFormatCode::Greys256) : int(ColorFormatCode::TrueColor24);

    // Name (the free name is chosen when the photo is committed).
    bool counterOk = true;
    QString tokenProblem;
    // A banded photo's box holds its metadata alone: its picture is the encoded one.
    std::optional<modSaveBatch::EncodedPicture> encoded;
    if (banded)
        encoded = modSaveBatch::EncodedPicture{
            banded->size, [&box, &banded] {
                return box.EncodedWithMetadata(banded->jpeg, banded->size, banded->thumbnail);
            }};
    const TokenText tokenText = [&](const QString& token) {
        if (token == kSourceSizeToken)
            return job.sourceSize;
        return modSaveBatch::fncRetrieveNamingString(box, token, job.path, kExtension,
                                                     &tokenProblem, encoded ? &*encoded : nullptr);
    };
    result.base = baseName(s, tokenText, job.rowText, job.row + 1, &counterOk);
    result.base.problem = tokenProblem;
    if (!counterOk) {
        result.stage = PreparedPhoto::Stage::CounterFailed;
        result.problem =
            QStringLiteral("the counter start \"%1\" is no number").arg(s.CounterStart);
        return;
    }

    // Metadata. A template that is there but cannot be applied fails the photo, as a watermark
    // that cannot be read does: saved, it would lack what the user asked for.
    // A ticked template whose file is gone is passed over, and the summary names it.
    QString templateProblem;
    const auto templateThere = [&](const QString& kind, const QString& path) {
        if (modFileSystem::fncFileExists(path))
            return true;
        result.templatesNotFound << QStringLiteral("The %1 template %2 was not found and was not "
                                                   "applied.")
                                        .arg(kind, path);
        return false;
    };
    const QString exifTemplate = s.EXIFTemplate.trimmed();
    if (s.ImportEXIF == 1 && !exifTemplate.isEmpty() &&
        templateThere(QStringLiteral("EXIF"), exifTemplate)) {
        std::lock_guard lock(templateLock());
        modMetadata::subLoadEXIFFile(exifTemplate, box, &templateProblem);
    }
    box.ExifSetTag(QStringLiteral("Software"), modMetadata::gSoftwareName);
    const QString iptcTemplate = s.IPTCTemplate.trimmed();
    if (templateProblem.isEmpty() && s.ImportIPTC == 1 && !iptcTemplate.isEmpty() &&
        templateThere(QStringLiteral("IPTC"), iptcTemplate)) {
        std::lock_guard lock(templateLock());
        modMetadata::subLoadIPTCFile(iptcTemplate, box, &templateProblem);
    }
    if (!templateProblem.isEmpty()) {
        result.stage = PreparedPhoto::Stage::MetadataFailed;
        result.problem = templateProblem;
        return;
    }

    // Encode.
    result.stage = PreparedPhoto::Stage::Encoded;
    result.encoded = banded ? box.EncodedWithMetadata(banded->jpeg, banded->size, banded->thumbnail)
                            : box.EncodedFile(QStringLiteral("photo.") + kExtension);
    if (result.encoded.isEmpty())
        result.problem = box.LastError().description;
    result.metadataLeftOut = box.MetadataLeftOut();
    if (job.keepEdited)
        result.edited = box.Picture();
}

PreparedPhoto preparePhoto(const PhotoJob& job, const std::vector<TaskRecord>& taskRecords,
                           const FirstRowFold& fold) {
    PreparedPhoto result;
    modGlobalErrorHandling::ReportCollector collector;
    const imageops::detail::SideBySideWork sideBySide(job.leads);
    prepareInto(result, job, taskRecords, fold);
    result.reports = std::move(collector.reports);
    return result;
}

// Roughly the bytes of a photo's decode.
// The batch waits for it before the photo starts, so it reads the header alone through our own
// probe, and only of a regular file whose size can hold the image it claims: a pipe or a header
// that makes a decoder allocate gigabytes would hold the batch. A row refused here costs next to
// nothing; its worker reports why.
qint64 estimatedDecodeBytes(const QString& path, const QByteArray& head, const FirstRowFold& fold) {
    constexpr qint64 kRefusedRowCost = 1;
    QFile file;
    if (!regularfile::open(file, path) || imageclaim::refusal(file, file.size()).refused())
        return kRefusedRowCost;
    const bool jpeg = file.peek(2) == QByteArrayLiteral("\xFF\xD8");
    file.close();
    clsImageHeaderInfo header;
    const bool known = header.ReadJPEG_TIFF_PNG_Header(path) || header.ReadGIF_BMP_Header(path);
    QSize decoded(header.Width(), header.Height());
    if (!known || decoded.isEmpty())
        decoded = QSize(6000, 4000);
    // The first resize fits the upright photo (a portrait by its tag is fitted as a portrait); the
    // reduced decode's area is the same laid either way.
    if (fold.resize && jpeg) {
        const QSize upright = imageorientation::uprightSize(decoded, imageorientation::read(head));
        if (const auto target = fold.resize->target(upright))
            decoded = jpegscale::coveringScaledSize(upright, *target);
    }
    return qint64(decoded.width()) * decoded.height() * 4;
}

} // namespace

WorkerNeeds fncWorkerNeeds(const std::vector<TaskRecord>& taskRecords,
                           const std::vector<QString>& paths) {
    WorkerNeeds needs{false, false};
    for (const TaskRecord& record : taskRecords) {
        // Read as the task engine reads the kind; a row it cannot read fails before any drawing.
        switch (TaskType(taskparamtext::small(record.functionID).value_or(0))) {
        case TaskType::Text:
        case TaskType::Watermark:
            needs.fonts = true;
            break;
        case TaskType::Frame:
        case TaskType::Mask:
        case TaskType::Shadow:
            needs.frameArtwork = true;
            break;
        default:
            break;
        }
    }
    for (const QString& path : paths)
        if (!readertable::boxReads(modFileSystem::fncGetFileExtension(path)))
            needs.fonts = true;
    return needs;
}

void subPrepareForWorkers(WorkerNeeds needs) {
    imagemetadata::initialise();
    if (needs.frameArtwork)
        frameartwork::frmFrameDummy();
    if (needs.fonts && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QFontDatabase::families();
}

bool fncTaskListHoldsTwoPictures(const std::vector<TaskRecord>& taskRecords,
                                 const FirstRowFold& fold) {
    const auto first = taskRecords.begin() + (fold.foldsRow() && !taskRecords.empty() ? 1 : 0);
    return std::any_of(first, taskRecords.end(), modProcessTasks::fncRowHoldsTwoPictures);
}

qint64 fncEstimatedPhotoCost(const QString& path, const FirstRowFold& fold, bool secondPicture) {
    // A progressive JPEG's decode holds its coefficients (packed), at any output scale, beside the
    // decoded picture; the tasks may later hold two pictures. The larger of the two is the peak.
    QFile file(path);
    const bool readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    const QByteArray head = readable ? file.read(256 * 1024) : QByteArray();
    const qint64 decoded = estimatedDecodeBytes(path, head, fold);
    return std::max(secondPicture ? 2 * decoded : decoded,
                    decoded + jpegscale::coefficientBufferBytes(head, file.size()));
}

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

    RunNames names;
    std::vector<QString> paths(count);
    // Each source's identity once, its folder resolved once for all the photos in it: a basket of
    // thousands of photos would otherwise hold the window before the first is read.
    std::vector<QString> sourceKeys(count);
    CanonicalPaths canonical;
    for (int row = 0; row < count; ++row) {
        paths[row] = lvPages.index(row, 0).data(kTagRole).toString();
        sourceKeys[row] = identityKey(paths[row], canonical);
        ++names.pendingSources[sourceKeys[row]];
        names.sources.insert(sourceKeys[row]);
    }

    // Before anything is written: the originals, and the folder to write into.
    const setup::BatchSaveSettings& before = modINI::gSetup.BatchSaveSettings;
    const int originals = originalsReplaced(before, lvPages, paths, sourceKeys, canonical);
    names.askReplaceOriginal = [&watch] { return watch.confirmReplaceOriginals(1); };
    if (originals > 0) {
        names.originalsAsked = true;
        names.replaceOriginals = watch.confirmReplaceOriginals(originals);
        if (!names.replaceOriginals)
            summary.notStarted =
                originals == 1
                    ? QStringLiteral("Nothing was saved: the original photo stays as it is.")
                    : QStringLiteral("Nothing was saved: the %1 original photos stay as they are.")
                          .arg(originals);
    }
    if (summary.notStarted.isEmpty())
        summary.notStarted = prepareDestination(before);
    if (!summary.notStarted.isEmpty()) {
        if (summaryOut)
            *summaryOut = summary;
        const bool declined = originals > 0 && !names.replaceOriginals;
        return declined; // the user's No is no failure; a folder that cannot be written is
    }
    watch.setMaximum(count);
    watch.setValue(0);
    watch.setProgressBarVisible(true);
    // A cancel asked of an earlier job that never tests the flag (adding to the basket) is no
    // request to stop this batch before its first photo.
    modMain::gCancel = false;
    // The progress shows before the photos are prepared for.
    watch.pumpEvents();

    std::vector<TaskRecord> taskRecords;
    for (int row = 0; row < lvEditBatch.rowCount(); ++row)
        taskRecords.push_back(fncTaskRecordAt(lvEditBatch, row));
    const WorkerNeeds needs = fncWorkerNeeds(taskRecords, paths);
    subPrepareForWorkers({needs.fonts, false});
    const FirstRowFold fold = fncFirstRowFold(lvEditBatch);
    const bool secondPicture =
        before.ProcessTasks == 1 && fncTaskListHoldsTwoPictures(taskRecords, fold);

    // The photos' large images use the same memory over and over; it goes once the workers end.
    auto keepMemory = std::make_unique<imageops::KeepImageMemory>();
    auto pipelineHolder = std::make_unique<batchpipeline::OrderedPipeline<PreparedPhoto>>(
        batchpipeline::gLimits(), footprintOf);
    batchpipeline::OrderedPipeline<PreparedPhoto>& pipeline = *pipelineHolder;
    // Photos start costliest first, their costs read while the window answers.
    auto feeder = std::make_unique<batchpipeline::AheadFeeder<PreparedPhoto>>(
        pipeline, batchpipeline::gLimits(), count,
        [&paths, &fold, secondPicture](int row) {
            return fncEstimatedPhotoCost(paths[std::size_t(row)], fold, secondPicture);
        },
        [&](int row, bool leads) {
            PhotoJob job;
            job.row = row;
            job.path = paths[row];
            job.rowText = lvPages.index(row, 0).data().toString();
            job.settings = modINI::gSetup.BatchSaveSettings;
            job.sourceSize = sourceSizeText(job.settings, job.path);
            job.keepEdited = row == count - 1;
            job.keepPicture = picTiff != nullptr;
            job.leads = leads;
            return [job, &taskRecords, &fold] { return preparePhoto(job, taskRecords, fold); };
        },
        [&watch] { watch.pumpEvents(); });
    int waitingFor = 0;
    // While a slow photo holds up the commits, the photos after it keep the workers busy. A
    // Cancel meanwhile stops every photo under way where it is.
    const auto pump = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        return !modMain::gCancel;
    };
    const auto whileWaiting = [&] { feeder->whileWaiting(waitingFor, pump); };
    PreparedPhoto last; // the last photo saved

    const auto cancelledAt = [&](int row) {
        modMain::gCancel = false;
        summary.cancelled = true;
        summary.notReached = count - row;
    };
    for (int row = 0; row < count; ++row) {
        watch.pumpEvents();
        if (modMain::gCancel) {
            cancelledAt(row);
            break;
        }
        feeder->submitWhileRoom(row);
        // The artwork loads while the first photos decode: its holder is made once, and a worker
        // that reaches its task first waits for it.
        if (row == 0 && needs.frameArtwork)
            frameartwork::frmFrameDummy();
        const setup::BatchSaveSettings& s = modINI::gSetup.BatchSaveSettings;
        QElapsedTimer clock;
        clock.start();
        BatchItemResult item;
        item.row = row + 1;
        item.source = paths[row];
        --names.pendingSources[sourceKeys[row]];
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

        const QString folder = outputFolder(s, lvPages, row, paths[row]);
        modGlobalErrorHandling::gCurrentActivity =
            QStringLiteral("Saving %1 in batch").arg(paths[row]);
        waitingFor = row;
        watch.working(row + 1, count, paths[row]);
        std::optional<PreparedPhoto> taken = pipeline.take(row, whileWaiting);
        if (!taken) { // cancelled while it was under way: it is not written
            cancelledAt(row);
            break;
        }
        PreparedPhoto photo = std::move(*taken);
        modGlobalErrorHandling::subReplayReports(photo.reports);
        for (const QString& line : photo.templatesNotFound)
            if (!summary.notes.contains(line))
                summary.notes << line;
        if (picTiff && !photo.picture.isNull())
            *picTiff = photo.picture;
        if (photo.stage != PreparedPhoto::Stage::Encoded) {
            finish(Outcome::Failed, photo.problem);
            continue;
        }
        if (photo.base.baseName.startsWith(QLatin1Char('.')) || photo.base.baseName.isEmpty()) {
            finish(Outcome::Failed,
                   QStringLiteral("the name \"%1.%2\" would be hidden or empty; choose another "
                                  "name, prefix or separator")
                       .arg(photo.base.baseName, kExtension));
            continue;
        }
        QString skipReason;
        QString renamed;
        const QString output = chooseOutput(folder, photo.base.baseName, s.Overwrite == 1, names,
                                            &skipReason, &renamed);
        item.output = output;
        if (output.isEmpty()) {
            finish(Outcome::Skipped, skipReason);
            continue;
        }
        if (photo.encoded.isEmpty()) {
            finish(Outcome::Failed, photo.problem);
            continue;
        }
        // The disk takes the file while the window answers; it is put in place only when no
        // Cancel came meanwhile, so that nothing is written after the click.
        wholewrite::Staged file(output);
        const bool staged = batchpipeline::fncRunAside(
            [&file, &photo] { return file.stage(photo.encoded); }, whileWaiting);
        if (modMain::gCancel) {
            cancelledAt(row);
            break;
        }
        // The commit syncs the file once more, which may wait for the disk a tenth of a second and
        // more: the window paints and answers meanwhile, and takes a click only once the file is
        // in place, so that a Cancel still finds nothing written after it.
        const auto whileCommitting = [&] {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (modMain::gCancel)
                pipeline.cancel();
            else
                feeder->submitWhileRoom(waitingFor);
        };
        if (!staged ||
            !batchpipeline::fncRunAside([&file] { return file.commit(); }, whileCommitting)) {
            finish(Outcome::Failed, QStringLiteral("The file %1 could not be written: %2")
                                        .arg(output, file.errorString()));
            continue;
        }
        names.written.insert(identityKey(output));
        last = std::move(photo);
        QStringList notes{last.base.problem, last.base.renamed, renamed, last.metadataLeftOut};
        notes += last.marksOutside;
        notes.removeAll(QString());
        finish(Outcome::Saved, notes.join(QStringLiteral("; ")));
    }
    // The photos under way stop (a cancel leaves some), the picture of the last photo saved is
    // read back from its file when it was not kept, and the memory kept for the photos goes back,
    // all while the window answers.
    pipeline.cancel();
    const QImage lastPicture = batchpipeline::fncRunAside(
        [&] {
            feeder.reset();
            pipelineHolder.reset();
            QImage picture = last.edited;
            // The last row was not saved, or was saved without ever being whole in memory,
            // which a read back here would undo.
            if (picture.isNull() && !last.encoded.isEmpty() && !last.banded)
                picture = QImage::fromData(last.encoded, "JPEG");
            keepMemory.reset();
            return picture.isNull() ? picture : imageops::toWorkingFormat(picture);
        },
        [&watch] { watch.pumpEvents(); });
    // A Cancel pressed as the batch ended asks nothing of the next job.
    modMain::gCancel = false;

    // The working box ends with the last image saved, as it did when it did the work itself.
    box.ClearImage();
    if (!lastPicture.isNull()) {
        box.setBitmapHandle(lastPicture);
        box.Tag = last.tag;
    }

    watch.setProgressBarVisible(false);
    if (summaryOut)
        *summaryOut = summary;
    return summary.failed == 0;
}

} // namespace modVessaro
