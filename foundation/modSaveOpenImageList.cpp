#include "modSaveOpenImageList.h"

#include "BasketItem.h"
#include "TaskListRows.h"
#include "clsFile.h"
#include "clsFileInfo.h"
#include "modUserMessage.h"

#include <QFileInfo>
#include <QSet>

namespace modSaveOpenImageList {
namespace {

constexpr int kMaxListedProblems = 20;

// Why a list file could not be written, for the user: a folder that is not there is said as such.
QString writeFailure(const QString& fileName, const clsFile& file) {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 does not exist").arg(folder);
    return file.fLastError();
}

// A list file the system would not write (a full disk, a folder not the user's) is no fault of
// the program's: its reason goes to the caller, who tells it, or is told here in a plain message.
void tellNotWritten(const QString& fileName, const clsFile& file, QString* why) {
    if (why)
        *why = writeFailure(fileName, file);
    else
        modUserMessage::subShowMessage(fncNotWrittenText(fileName, writeFailure(fileName, file)),
                                       modUserMessage::MessageIcon::Exclamation);
}

// Writes the lines, or gives False with the reason told (tellNotWritten). Basket lines with
// descriptions are escaped: a description may hold quotes and line breaks.
bool writeLines(const QString& fileName, const QList<QStringList>& lines, QString* why,
                bool basketDescriptions = false) {
    clsFile file;
    if (!file.OpenForWrite(fileName)) {
        tellNotWritten(fileName, file, why);
        return false;
    }
    for (const QStringList& fields : lines) {
        if (basketDescriptions)
            file.write_ImageBasket(fields[0], fields[1]);
        else
            file.writeFields(fields);
    }
    if (!file.closefile()) {
        tellNotWritten(fileName, file, why);
        return false;
    }
    return true;
}

// Once a list file is read: one whose fields mix two character sets, or whose texts hold bytes
// that stand for no character, is told once.
void tellCharsets(const clsFile& file, const QString& fileName) {
    if (file.fMixedCharsets())
        modUserMessage::subTellMixedCharsets(fileName);
    if (file.fUndefinedBytes())
        modUserMessage::subTellUndefinedBytes(fileName);
}

// The non-blank lines of a one-field file, unquoted.
std::optional<QStringList> readOneFieldLines(const QString& fileName) {
    clsFile file;
    if (!file.OpenForRead(fileName))
        return std::nullopt;
    QStringList values;
    for (file.subSkipBlankLines(); !file.fEof(); file.subSkipBlankLines())
        values << fncStripQuotes(file.readLine().trimmed());
    tellCharsets(file, fileName);
    return values;
}

} // namespace

void subApplyExtension(QString& fileName, const QString& extension) {
    if (fileName.right(extension.size()).toLower() != extension)
        fileName += extension;
}

QString fncNotWrittenText(const QString& fileName, const QString& why) {
    if (why.isEmpty())
        return QStringLiteral("Please try again!");
    return QStringLiteral("%1 could not be written: %2.").arg(fileName, why);
}

QString fncStripQuotes(QString text) {
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        text.chop(1);
        text.remove(0, 1);
    }
    return text;
}

namespace {

// The distinct paths of the basket rows in order of first appearance, each with the description
// of its first row.
void distinctPaths(const QAbstractItemModel& lvPages, QStringList& paths,
                   QStringList* descriptions = nullptr) {
    QSet<QString> seen;
    for (int row = 0; row < lvPages.rowCount(); ++row) {
        const QString path = lvPages.index(row, BasketItem::Path).data().toString();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        paths << path;
        if (descriptions)
            *descriptions << lvPages.index(row, BasketItem::Description).data().toString();
    }
}

} // namespace

QStringList fncPathsAListCannotHold(const QAbstractItemModel& lvPages) {
    QStringList paths;
    distinctPaths(lvPages, paths);
    QStringList broken;
    for (const QString& path : paths)
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
            broken << path;
    return broken;
}

bool fncSaveImageBasket(int format, QString& fileName, const QAbstractItemModel& lvPages,
                        QString* why) {
    if (lvPages.rowCount() == 0)
        return false;
    if (format == int(BasketFormat::ImageList) && !fncPathsAListCannotHold(lvPages).isEmpty())
        return false;
    QStringList distinct;
    QStringList descriptions;
    distinctPaths(lvPages, distinct, &descriptions);
    if (format == int(BasketFormat::ImageList))
        subApplyExtension(fileName, QStringLiteral(".ibf"));
    else if (format == int(BasketFormat::WithDescriptions))
        subApplyExtension(fileName, QStringLiteral(".ibd"));

    QList<QStringList> lines;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (format == int(BasketFormat::ImageList))
            lines << QStringList{distinct[i]};
        else
            lines << QStringList{distinct[i], descriptions[i]};
    }
    return writeLines(fileName, lines, why, format != int(BasketFormat::ImageList));
}

std::optional<QList<BasketEntry>> fncReadImageBasket(const QString& fileName) {
    const QString ending = fileName.right(4).toLower();
    QList<BasketEntry> entries;
    if (ending == QLatin1String(".ibf")) {
        const std::optional<QStringList> paths = readOneFieldLines(fileName);
        if (!paths)
            return std::nullopt;
        for (const QString& path : *paths)
            entries << BasketEntry{path, QString()};
        return entries;
    }
    if (ending != QLatin1String(".ibd"))
        return std::nullopt;

    clsFile file;
    if (!file.OpenForRead(fileName))
        return std::nullopt;
    for (file.subSkipBlankLines(); !file.fEof(); file.subSkipBlankLines()) {
        BasketEntry entry;
        if (!file.read_ImageBasket(entry.path, entry.description))
            return std::nullopt; // a line of three or more fields: not a basket file
        entries << entry;
    }
    tellCharsets(file, fileName);
    return entries;
}

void ImageBasketTarget::subAddEntries(const QList<BasketEntry>& entries) {
    if (entries.isEmpty())
        return;
    subShowProgress(1, int(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BasketEntry& entry = entries.at(i);
        if (clsFileInfo::CheckIfFileExists(entry.path))
            subAddEntry(entry.path, entry.description);
        else
            subEntryGone(entry.path);
        subShowProgress(int(i + 1), int(entries.size()));
    }
}

bool fncOpenImageBasket(const QString& fileName, ImageBasketTarget& basket) {
    const std::optional<QList<BasketEntry>> entries = fncReadImageBasket(fileName);
    if (!entries)
        return false;
    basket.subClearBasket();
    basket.subAddEntries(*entries);
    basket.subHideProgress();
    return true;
}

bool fncSaveTaskBasket(QString& fileName, const QAbstractItemModel& lvEditBatch, QString* why) {
    if (lvEditBatch.rowCount() == 0)
        return false;
    subApplyExtension(fileName, QStringLiteral(".tbf"));
    clsFile file;
    if (!file.OpenForWrite(fileName)) {
        tellNotWritten(fileName, file, why);
        return false;
    }
    for (int row = 0; row < lvEditBatch.rowCount(); ++row)
        file.write_EditingList(fncTaskRecordFields(fncTaskRecordAt(lvEditBatch, row)));
    if (!file.closefile()) {
        tellNotWritten(fileName, file, why);
        return false;
    }
    return true;
}

bool fncOpenTaskBasket(const QString& fileName, QStandardItemModel& lvEdit,
                       QStandardItemModel& lvEditPreview, QStandardItemModel& lvEditBatch,
                       bool useGenericIcon) {
    clsFile file;
    if (!file.OpenForRead(fileName))
        return false;

    QList<TaskRecord> records;
    QStringList problems;
    int badLines = 0;
    for (file.subSkipBlankLines(); !file.fEof(); file.subSkipBlankLines()) {
        std::array<QString, kTaskRecordFieldCount> fields;
        QString problem;
        std::optional<TaskRecord> record;
        if (!file.read_EditingList(fields))
            problem = QStringLiteral("a task needs %1 fields").arg(kTaskRecordFieldCount);
        else
            record = fncTaskRecordFromFields(fields, &problem);
        if (record) {
            records << *record;
        } else if (++badLines <= kMaxListedProblems) {
            problems << QStringLiteral("Line %1: %2").arg(file.fLineNumber()).arg(problem);
        }
    }

    // A file in which no line is a task is no task list (the caller says so): the lists stay.
    if (records.isEmpty() && badLines > 0)
        return false;
    tellCharsets(file, fileName);
    lvEdit.removeRows(0, lvEdit.rowCount());
    lvEditPreview.removeRows(0, lvEditPreview.rowCount());
    lvEditBatch.removeRows(0, lvEditBatch.rowCount());
    for (const TaskRecord& record : records) {
        subAppendTaskRecord(lvEditBatch, record);
        subAppendTaskNameRow(lvEdit, record, useGenericIcon);
        subAppendTaskNameRow(lvEditPreview, record, useGenericIcon);
    }

    // A mistyped list is the file's fault, not the program's: told in a plain message, once.
    if (badLines > 0) {
        if (badLines > kMaxListedProblems)
            problems << QStringLiteral("and %1 more").arg(badLines - kMaxListedProblems);
        modUserMessage::subShowMessage(
            QStringLiteral("%1: %2 of its tasks were skipped.\n%3")
                .arg(fileName, QString::number(badLines), problems.join(QLatin1Char('\n'))),
            modUserMessage::MessageIcon::Exclamation);
    }
    return true;
}

bool fncSaveMetadataBasket(QString& fileName, const QAbstractItemModel& list, QString* why) {
    if (list.rowCount() == 0)
        return false;
    // A list whose rows hold no caption at all shows nothing: written, it would replace the
    // user's file with empty lines.
    QList<QStringList> lines;
    bool anyCaption = false;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QString caption = list.index(row, 0).data().toString();
        anyCaption = anyCaption || !caption.isEmpty();
        lines << QStringList{caption};
    }
    if (!anyCaption)
        return false;
    subApplyExtension(fileName, QStringLiteral(".mbf"));
    return writeLines(fileName, lines, why);
}

bool fncOpenMetadataBasket(const QString& fileName, QAbstractItemModel& list) {
    const std::optional<QStringList> entries = readOneFieldLines(fileName);
    if (!entries)
        return false;
    list.removeRows(0, list.rowCount());
    // A list that has never held a row may have no column yet to hold the captions.
    if (list.columnCount() == 0 && !list.insertColumn(0))
        return false;
    list.insertRows(0, int(entries->size()));
    for (qsizetype i = 0; i < entries->size(); ++i)
        if (!list.setData(list.index(int(i), 0), entries->at(i)))
            return false;
    return true;
}

} // namespace modSaveOpenImageList
