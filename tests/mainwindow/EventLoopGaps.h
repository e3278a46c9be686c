#pragma once
// The longest stretch the GUI thread spent working between two ticks of a short timer, in ms of
// its own CPU time: work that keeps the event loop from answering. Time the thread waits for a
// core on a busy machine is not counted; it is not the window's doing.
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <time.h>

// The longest the window's thread may work at a stretch, in its own CPU time, in these tests. The
// strict figure, 100 ms in the optimized build on a quiet machine, is the pause benchmark's
// (bench/browse/windowpausesbench). The tests prove that the work runs beside the window and that
// the window answers, and must hold on a crowded 2-core machine, where the same stretch costs two
// to three times its quiet figure (shared caches, a lower clock, and the sanitizers' allocator and
// shadow memory on top): their bound keeps that margin, and stays well below what they guard
// against, a photo decoded or a task list worked on the window's thread, a second and more.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kWindowWorkLimitMs = 400;
#else
inline constexpr qint64 kWindowWorkLimitMs = 250;
#endif

// How long the calling thread has waited for a core, in ms: ready to run while other work held
// every core. A busy machine's doing, not the window's. Zero where the kernel does not tell.
inline qint64 threadCoreWaitMs() {
    std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "re");
    unsigned long long running = 0, waiting = 0;
    if (stat) {
        if (std::fscanf(stat, "%llu %llu", &running, &waiting) != 2)
            waiting = 0;
        std::fclose(stat);
    }
    return qint64(waiting / 1000000);
}

class EventLoopGaps {
  public:
    EventLoopGaps() {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            const qint64 now = threadCpuMs();
            mLongest = std::max(mLongest, now - mAtLastTick);
            mAtLastTick = now;
        });
    }
    void start() {
        mAtLastTick = threadCpuMs();
        mTimer.start();
    }
    // Counts the stretch since the last tick and stops: what the test does next is not the
    // window's work.
    void stop() {
        mLongest = std::max(mLongest, threadCpuMs() - mAtLastTick);
        mTimer.stop();
    }
    qint64 longest() const { return mLongest; }

  private:
    static qint64 threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    QTimer mTimer;
    qint64 mAtLastTick = 0;
    qint64 mLongest = 0;
};
