#include "BackgroundPool.h"

#include <QThreadPool>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace backgroundpool {

QThreadPool& fncPool() {
    static QThreadPool pool;
    return pool;
}

void subStart(std::function<void()> task, int priority) {
    fncPool().start(
        [task = std::move(task)] {
            subRunBelowWindow();
            task();
        },
        priority);
}

void subRunBelowWindow() {
#ifdef Q_OS_LINUX
    // Linux keeps a nice value for each thread; a thread may lower its own priority freely.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const auto thread = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(now + kBelowWindow, 19));
#endif
}

} // namespace backgroundpool
