#pragma once
// Saving and reopening the working lists as small text files: the image basket (.ibf, one path a
// line; .ibd, path and description), the task list (.tbf, 19 fields a line) and the album
// dialog's metadata entries (.mbf). The lists are item models; the callers own the dialogs and
// the messages they show on False. Line form and reading rules: clsFile.h.
//
// Every procedure returns True on success and False on failure. A save of an empty list writes
// no file; a save replaces the file whole or leaves it untouched. A save that fails to write
// puts why into `why` when given (its folder is not there, the system's reason). An open that fails
// (unreadable file, not a list file of its kind) leaves the lists as they were.
#include "TaskRecord.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <optional>

namespace modSaveOpenImageList {

enum class BasketFormat { ImageList = 1, WithDescriptions = 2 };

// One line of a basket file.
struct BasketEntry {
    QString path;
    QString description;
    bool operator==(const BasketEntry&) const = default;
};

// What opening a basket file needs of the basket it fills (the main window: lvPages, its
// thumbnails, the scratch list and the progress bar).
class ImageBasketTarget {
  public:
    virtual ~ImageBasketTarget() = default;
    // Removes every basket row and thumbnail; page files on disk stay.
    virtual void subClearBasket() = 0;
    // Adds the rows of one listed file (one per page of a multipage file) with this description.
    virtual void subAddEntry(const QString& path, const QString& description) = 0;
    // A listed file that is gone from the disk: it gets no row; the target may tell the user.
    virtual void subEntryGone(const QString& /*path*/) {}
    // Progress over the listed files: shown with value 1 and the maximum, advanced, hidden.
    virtual void subShowProgress(int value, int maximum) {}
    virtual void subHideProgress() {}
    // Adds the listed files, in order. By default each is checked here, in turn, with progress:
    // one that is there goes to subAddEntry, one that is gone to subEntryGone. A target that
    // checks the files itself, away from the caller's thread, takes them all at once instead.
    virtual void subAddEntries(const QList<BasketEntry>& entries);
};

// Appends `extension` (".ibf") unless the name already ends in it, in any letter case.
void subApplyExtension(QString& fileName, const QString& extension);

// The distinct basket paths that a list file (.ibf) cannot hold: it keeps one path a line, as
// it is, so a path with a line break would read back as pieces. The description file keeps them.
QStringList fncPathsAListCannotHold(const QAbstractItemModel& lvPages);
// Writes one line per distinct "Path" of the basket rows (case-sensitive, in order of first
// appearance); .ibd lines carry the "Description" of the first row of that path. Any format
// number other than 1 writes .ibd lines without adding an extension. A list file is not written
// (False) while a path is one it cannot hold.
bool fncSaveImageBasket(int format, QString& fileName, const QAbstractItemModel& lvPages,
                        QString* why = nullptr);
// Reads a basket file (.ibf or .ibd by its name): nullopt when it cannot be read or is no basket.
std::optional<QList<BasketEntry>> fncReadImageBasket(const QString& fileName);
// Replaces the basket with the files a basket file lists (the target's subAddEntries).
// A file that is not a basket file leaves the basket as it was and gives False.
bool fncOpenImageBasket(const QString& fileName, ImageBasketTarget& basket);

// Writes the hidden task list, one record a line.
bool fncSaveTaskBasket(QString& fileName, const QAbstractItemModel& lvEditBatch,
                       QString* why = nullptr);
// Reads a task-list file into the three lists. Each line is checked before it is added anywhere;
// bad lines are reported once, with their line numbers, and the good ones load. A file that holds
// lines but no task at all gives False and leaves the lists as they were.
bool fncOpenTaskBasket(const QString& fileName, QStandardItemModel& lvEdit,
                       QStandardItemModel& lvEditPreview, QStandardItemModel& lvEditBatch,
                       bool useGenericIcon);

// The metadata entries are column 0 of the list. A list none of whose rows holds a caption gives
// False and writes no file.
bool fncSaveMetadataBasket(QString& fileName, const QAbstractItemModel& list,
                           QString* why = nullptr);
bool fncOpenMetadataBasket(const QString& fileName, QAbstractItemModel& list);

// The message line of a save that failed: the file and why, or "Please try again!" when there is
// no reason to give.
QString fncNotWrittenText(const QString& fileName, const QString& why);

// A line of a one-field file without its enclosing quotes; a line without them comes back whole.
QString fncStripQuotes(QString text);

} // namespace modSaveOpenImageList
