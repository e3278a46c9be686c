#include "BatchSaveOptions.h"

#include "OutputFolder.h"
#include "modConvert.h"
#include "modFileSystem.h"
#include "modSaveBatch.h"

#include <algorithm>

namespace batchsaveoptions {

const QStringList& fncNamingTokens() {
    return modSaveBatch::fncNamingTokens();
}

const QStringList& fncSeparators() {
    return modSaveBatch::fncSeparatorChoices();
}

const QStringList& fncCounterTokens() {
    static const QStringList tokens{QStringLiteral("[Starting 1]"),
                                    QStringLiteral("[Starting 1001]")};
    return tokens;
}

QString fncClampCounter(const QString& text) {
    const std::optional<double> number = modConvert::fncParseNumber(text);
    if (!number)
        return text;
    if (*number > kCounterMaximum)
        return QString::number(kCounterMaximum);
    if (*number < kCounterMinimum)
        return QString::number(kCounterMinimum);
    return text;
}

CounterProblem fncCheckCounter(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return CounterProblem::Empty;
    if (fncCounterTokens().contains(trimmed) || modConvert::fncParseNumber(text))
        return CounterProblem::None;
    return CounterProblem::NotNumeric;
}

QString fncCounterMessage(CounterProblem problem) {
    switch (problem) {
    case CounterProblem::Empty:
        return QStringLiteral("The count variable cannot be empty!");
    case CounterProblem::NotNumeric:
        return QStringLiteral("Count should be numeric!");
    case CounterProblem::None:
        break;
    }
    return {};
}

BatchSaveForm fncFormFromRecord(const setup::BatchSaveSettings& record) {
    BatchSaveForm form;
    form.quality = std::clamp<int>(record.JPEGQuality, kQualityMinimum, kQualityMaximum);
    form.progressive = record.Progressive != 0;
    form.grayscale = record.Grayscale != 0;
    form.prefix = record.PrefixToken;
    form.suffix = record.SuffixToken;
    form.separator1 = record.Separator1;
    form.separator2 = record.Separator2;
    form.namingMode = record.NamingMode;
    form.genericName = record.GenericName;
    form.counter = record.CounterStart;
    form.destinationMode = record.UseDestinationFolder;
    form.destinationFolder = record.DestinationFolder;
    form.overwrite = record.Overwrite != 0;
    form.processTasks = record.ProcessTasks != 0;
    form.importExif = record.ImportEXIF != 0;
    form.importIptc = record.ImportIPTC != 0;
    form.exifTemplate = record.EXIFTemplate;
    form.iptcTemplate = record.IPTCTemplate;
    return form;
}

QString fncStoredFolder(const QString& text) {
    QString folder = text;
    return modFileSystem::fncAddBackslash(folder);
}

QString SaveProblem::fncMessage() const {
    return counter != CounterProblem::None ? fncCounterMessage(counter) : folder;
}

SaveProblem fncApplySave(const BatchSaveForm& form, setup::BatchSaveSettings& record) {
    // The batch may only start from a Save that passed every check.
    record.Proceed = false;
    record.SuffixToken = form.suffix;
    record.PrefixToken = form.prefix;
    record.Separator1 = form.separator1;
    record.Separator2 = form.separator2;
    record.GenericName = form.genericName;
    // Clamped here too: a number typed and saved with Enter never left its box.
    record.CounterStart = fncClampCounter(form.counter);
    record.Overwrite = form.overwrite ? 1 : 0;
    record.JPEGQuality = setup::Integer(std::clamp(form.quality, kQualityMinimum, kQualityMaximum));
    record.Progressive = form.progressive ? 1 : 0;
    record.Grayscale = form.grayscale ? 1 : 0;

    SaveProblem problem;
    problem.counter = fncCheckCounter(form.counter);
    if (problem.counter != CounterProblem::None)
        return problem;
    QString destination = form.destinationFolder;
    if (form.destinationMode == 1) {
        const outputfolder::ReadyFolder ready = outputfolder::fncReadyFolder(destination);
        if (!ready.problem.isEmpty()) {
            problem.folder = ready.problem;
            return problem;
        }
        destination = ready.folder;
    }

    record.DestinationFolder = fncStoredFolder(destination);
    record.EXIFTemplate = form.exifTemplate;
    record.IPTCTemplate = form.iptcTemplate;
    record.ImportEXIF = form.importExif ? 1 : 0;
    record.ImportIPTC = form.importIptc ? 1 : 0;
    record.ProcessTasks = form.processTasks ? 1 : 0;
    record.Proceed = true;
    return problem;
}

} // namespace batchsaveoptions
