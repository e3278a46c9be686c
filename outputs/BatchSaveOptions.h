#pragma once
// What the batch JPEG options dialog offers and how its answers reach BatchSaveSettings, without
// widgets: the lists of its combo boxes, the counter rule and the Save and Exit steps.
//
// The dialog copies its controls into a BatchSaveForm and calls fncApplySave; the batch runs only
// when the record's Proceed is set, which happens only once every check has passed.
#include "SetupRecord.h"

#include <QString>
#include <QStringList>

namespace batchsaveoptions {

// The naming tokens of the prefix and postfix lists, in the order offered (the naming routine's).
const QStringList& fncNamingTokens();
// The ten separator choices (the naming routine's).
const QStringList& fncSeparators();
// The counter choices "[Starting 1]" and "[Starting 1001]".
const QStringList& fncCounterTokens();

constexpr int kCounterMinimum = 1;
constexpr int kCounterMaximum = 30000;
constexpr int kQualityMinimum = 1;
constexpr int kQualityMaximum = 100;
// What an emptied quality box shows at once.
inline const QString kQualityWhenEmpty = QStringLiteral("70");

// The counter box after it lost the focus: a number is forced into 1..30000, any other text
// (the counter tokens) is left as it is.
QString fncClampCounter(const QString& text);

enum class CounterProblem { None, Empty, NotNumeric };
CounterProblem fncCheckCounter(const QString& text);
// The message shown for a problem; empty for None.
QString fncCounterMessage(CounterProblem problem);

// The controls of the dialog as plain values.
struct BatchSaveForm {
    int quality = 80;
    bool progressive = false;
    bool grayscale = false;
    QString prefix;
    QString suffix;
    QString separator1;
    QString separator2;
    int namingMode = 0;
    QString genericName;
    QString counter;
    int destinationMode = 0;
    QString destinationFolder;
    bool overwrite = true;
    bool processTasks = true;
    bool importExif = false;
    bool importIptc = false;
    QString exifTemplate;
    QString iptcTemplate;
};

// The form as the dialog opens on the record.
BatchSaveForm fncFormFromRecord(const setup::BatchSaveSettings& record);

// What stopped a Save; neither part set when the record is ready for the batch.
struct SaveProblem {
    CounterProblem counter = CounterProblem::None;
    QString folder; // why the photos cannot go to the chosen folder
    bool fncStopped() const { return counter != CounterProblem::None || !folder.isEmpty(); }
    QString fncMessage() const;
};

// Save: the encoding and naming fields are stored first, then the counter is checked, then the
// folder the photos go to when it is one of their own (typed or chosen: made when missing, and it
// must take files, outputfolder::fncReadyFolder). Only when both pass are the folder, the
// templates and the task choice stored and Proceed set, so a folder that cannot be written is
// told while the dialog is open, before any photo is read.
SaveProblem fncApplySave(const BatchSaveForm& form, setup::BatchSaveSettings& record);

// The folder as stored: with one trailing separator, or empty when blank.
QString fncStoredFolder(const QString& text);

} // namespace batchsaveoptions
