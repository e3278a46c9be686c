#pragma once
// Keeps the window answering through a long run of short steps on the GUI thread (rows listed,
// rows added): pending events are pumped once a slice of work has passed, not after every step,
// so a run of thousands of steps costs the steps and a few dozen pumps, while the window never
// waits longer than a slice and one step.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

class EventSlices {
  public:
    EventSlices() { mSlice.start(); }
    // True when the steps since the last pump have taken a slice.
    bool due() const { return mSlice.hasExpired(kSliceMs); }
    // What is left of the slice, in ms: how long a step may wait before the next pump.
    qint64 remainingMs() const { return std::max<qint64>(0, kSliceMs - mSlice.elapsed()); }
    void pump(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
        QCoreApplication::processEvents(flags);
        mSlice.restart();
    }

  private:
    static constexpr qint64 kSliceMs = 20;
    QElapsedTimer mSlice;
};
