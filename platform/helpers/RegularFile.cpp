/*
 * Opens the path without blocking, refuses it unless fstat on that same descriptor reports a
 * regular file, then restores blocking reads and hands the descriptor to the QFile, which closes
 * it from then on.
 */
#include "RegularFile.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

bool open(QFile& file, const QString& path, QString* why) {
    const auto fail = [why](QString reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    // Opened without waiting, so a FIFO with no writer does not block before it can be refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(QCoreApplication::translate("RegularFile", "It is not a regular file."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor only once open succeeds, so each failure
    // path closes it here instead.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace regularfile
