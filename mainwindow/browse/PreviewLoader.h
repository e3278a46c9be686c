#pragma once
// Loading a file into the preview's image box and switching between the file as loaded
// ("Original") and the file with the confirmed task list applied ("Optimized").
//
// The loader keeps an untouched copy of every image it loads (gOriginalImage), taken before any
// task runs, so "Original" restores it and "Optimized" always applies the tasks to the file as
// loaded, never twice. The task replay is handed in: the main window passes the task engine's run
// over its task lists.
#include "FirstRowPreview.h"
#include "ImageBox.h"
#include "TaskRecord.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class PreviewLoader {
  public:
    // Applies the confirmed task list to the image in the box; false when a task failed.
    using TaskReplay = std::function<bool(ImageBox&)>;

    // The box loads TIFF and JPEG files itself (a multipage TIFF shows its first page); every
    // other file goes through the image loader.
    static bool fncIsDirectExtension(const QString& lowerExtension);

    // What tells one version of a file from the next: a file written anew, or replaced under its
    // name by another picture, differs in one of these.
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp fncStampOf(const QString& path);

    // A file read and decoded, not yet shown: made by fncPrepare on any thread.
    struct Prepared {
        QString path;
        FileStamp stamp; // of the file as it was before it was read
        bool direct = false;
        ImageBox::PreparedFile file; // for the box's own formats
        QImage picture;              // from the image loader, for every other file
        QString why;                 // the image loader's reason when it gave no picture
        QByteArray profile;          // the colour profile the picture's file carries, to show it
        // Set when file.image is a reduced-scale decode standing in for the whole picture, whose
        // upright size this is; empty when the picture is the whole one.
        QSize reducedFrom;
        bool reduced() const { return !reducedFrom.isEmpty(); }
        // For the "Optimized" preview: the task list's records as they stood when the decode
        // began, and what they made of the picture, worked beside the decode; the run is empty
        // when no records were given.
        std::vector<TaskRecord> records;
        PreviewRun optimized;
    };
    // Reads and decodes the file at its own size. With a pane (in screen pixels), a photo whose
    // decoder reads it at a reduced scale (a JPEG by any name, a JPEG 2000 file, a PNG that is
    // not interlaced) comes as the smallest such picture that still fills the pane as the whole
    // one would, upright like it; every other file comes whole (libtiff offers no reduced decode
    // of a TIFF). With `records`, a whole picture is also worked by them on the same thread
    // (fncPreviewRun, which asks `wanted` before each row).
    static Prepared fncPrepare(const QString& path, QSize pane = {},
                               const std::vector<TaskRecord>& records = {},
                               const std::function<bool()>& wanted = {});
    // The size a picture of `upright` takes fitted into `pane`, never enlarged.
    static QSize fncFittedSize(QSize upright, QSize pane);
    // Why a prepared file cannot be shown, in words for the user: it is gone, or what the
    // decoder found. Empty when it can be shown.
    static QString fncUnreadableText(const QString& path, const Prepared& prepared);
    // The same reason without the file's name ("it is no longer there", what the decoder found).
    static QString fncUnreadableReason(const QString& path, const Prepared& prepared);
    // Why a file that gave no thumbnail is left out of the basket, read once more whole for
    // the reason; never empty. Any thread.
    static QString fncLeftOutReason(const QString& path);

    // Clears the box and loads `path`; with `optimized` the task list is applied afterwards.
    // False, with the box empty and the kept copy unchanged, when nothing reads the file.
    bool fncReadFile(const QString& path, ImageBox& box, bool optimized, const TaskReplay& replay);
    // fncReadFile's second half: shows what fncPrepare made. With `optimized` the picture its
    // records made is shown when it has one, else the task list is replayed.
    bool fncShowPrepared(Prepared prepared, ImageBox& box, bool optimized,
                         const TaskReplay& replay);

    // The preview type chosen: "Optimized" shows the image as loaded with the tasks applied,
    // once, whatever the box showed before; "Original" restores the image as loaded. Nothing
    // happens to an empty box.
    void subApplyPreviewType(ImageBox& box, bool optimized, const TaskReplay& replay) const;

    ImageSnapshot gOriginalImage;
    QString gOriginalFile; // the file gOriginalImage was read from
    // Where a task-list row that cannot be applied to the picture is told (the window's status
    // bar); unset, it goes to the error reporter.
    std::function<void(const QString&)> tellFailure;

  private:
    // fncPrepare's read and decode.
    static Prepared fncDecode(const QString& path, QSize pane);
};
