#pragma once
// Opening a file named from outside (a folder, a basket, a task list, the command line) for
// reading, refused at once unless it is a regular file: a FIFO named like a photo would block the
// caller, and a link to a device such as /dev/urandom would never end.
#include <QFile>
#include <QString>

namespace regularfile {

// Opens `path` read-only into `file` when it is a regular file. On failure `why` (when given)
// holds the reason for the user: the system's own ("Permission denied", "No such file or
// directory") or that the path names no regular file. Never blocks on a FIFO.
bool open(QFile& file, const QString& path, QString* why = nullptr);

} // namespace regularfile
