#pragma once
// The longest stretch between two ticks of a short timer on the window's thread: how long the
// window went without answering, as wall time and as the thread's own CPU time, which a busy
// machine does not stretch (time the thread waits for a core is not the window's doing).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <time.h>

class WindowPauses {
  public:
    WindowPauses() {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        mWall.start();
        mCpuAtTick = threadCpuMs();
        mLongestWall = 0;
        mLongestCpu = 0;
        mTimer.start();
    }
    void stop() {
        tick();
        mTimer.stop();
    }
    qint64 longestWall() const { return mLongestWall; }
    qint64 longestCpu() const { return mLongestCpu; }

  private:
    void tick() {
        mLongestWall = std::max(mLongestWall, mWall.restart());
        const qint64 cpu = threadCpuMs();
        mLongestCpu = std::max(mLongestCpu, cpu - mCpuAtTick);
        mCpuAtTick = cpu;
    }
    static qint64 threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    QTimer mTimer;
    QElapsedTimer mWall;
    qint64 mCpuAtTick = 0;
    qint64 mLongestWall = 0;
    qint64 mLongestCpu = 0;
};
