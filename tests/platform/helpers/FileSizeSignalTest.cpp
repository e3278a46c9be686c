// A write past a file-size limit in a program of ours fails with "File too large" instead of
// ending the program: tried in a child process, with the signal at its default as a shell leaves
// it and a limit of a few bytes.
#include "FileSizeSignal.h"

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(FileSizeSignal, AWritePastTheLimitFailsAndTheProgramGoesOn) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("big")).toLocal8Bit();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after a fork in a program with threads.
        std::signal(SIGXFSZ, SIG_DFL);
        filesizesignal::subIgnore();
        const rlimit limit{16, 16};
        const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        char bytes[64] = {};
        const ssize_t first = write(file, bytes, 16);
        const ssize_t past = write(file, bytes, sizeof bytes);
        _exit(first == 16 && past < 0 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
