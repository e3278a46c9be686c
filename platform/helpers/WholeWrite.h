#pragma once
// Writing files whole, with the system's reason when they cannot be.
//
// Qt's file writes hide a full disk: a write that the system takes only in part returns a short
// count with no error, and QSaveFile's own buffer, flushed in part when it commits, leaves a cut
// file that commit() reports written. So save files are opened without that buffer, and a short
// write is followed by the rest, which then fails with the system's reason ("No space left on
// device") in the file's errorString().
#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

namespace wholewrite {

// Opens the save file for writing, unbuffered.
bool open(QSaveFile& file);

// True when every byte was written; otherwise the device's errorString() says why.
bool writeAll(QIODevice& device, const QByteArray& bytes);

// Opens, writes and commits; false with the reason in file.errorString() when any step fails,
// and then the file it would replace stays as it was. Work cancelled before the commit
// (Cancellation.h) commits nothing and throws.
bool save(QSaveFile& file, const QByteArray& bytes);

// Writes the bytes whole to path, in place of the file there, as save does; false with the reason
// in *why, the old file staying as it was. A file whose name leaves no room for the temporary
// sibling save names after it (a long name, in many-byte characters) is replaced all the same,
// through a temporary file of a short name.
bool replace(const QString& path, const QByteArray& bytes, QString* why);

// replace() in two steps, for a thread that must keep answering while the disk takes the bytes:
// stage() writes them beside the file and waits until the disk holds them; commit() then puts
// them in place of the file (a sync, which may still wait for the disk, and a rename). Each may
// run on any thread, one at a time. Dropped without a commit, the staged copy goes and the file
// stays as it was.
class Staged {
  public:
    explicit Staged(const QString& path);
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    bool stage(const QByteArray& bytes);
    bool commit();
    // Why stage() or commit() failed.
    QString errorString() const { return m_why; }

  private:
    const QString m_path;
    QSaveFile m_file;
    QTemporaryFile m_shortName; // when the name leaves no room for the save file's sibling
    bool m_throughShortName = false;
    QString m_why;
};

} // namespace wholewrite
