#pragma once
// The longest stretch the GUI thread spent working between two ticks of a short timer, in ms of
// its own CPU time: work that keeps the event loop from answering. Time the thread waits for a
// core on a busy machine is not counted; it is not the window's doing.
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <time.h>

// The longest the window's thread may work at a stretch, in its own CPU time: a repaint or a
// click waits no longer. The sanitizers' allocator and shadow memory make the same work cost two to
// three times as much.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kWindowWorkLimitMs = 150;
#else
inline constexpr qint64 kWindowWorkLimitMs = 100;
#endif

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
