#pragma once
// The pool of threads that work beside the window for many files at once: the folder view's reads
// and thumbnails, the basket's checks.
//
// Its threads are its own. Qt's global pool is left to Qt, which borrows its threads for the
// window's own scaling and conversion of large pictures and waits for them: with the reads queued
// there, the window would wait behind them, idle. And its threads run below the window's priority,
// so however many of them are busy, the window's thread and the display it talks to get a core
// first when the user moves the pointer or presses a key.
#include <functional>

class QThreadPool;

namespace backgroundpool {

// How far below the window's priority the pool's threads run (a nice value added on Linux).
inline constexpr int kBelowWindow = 10;

// Runs `task` on one of the pool's threads; tasks of a higher `priority` start first.
void subStart(std::function<void()> task, int priority = 0);

// The pool itself, for waiting on it and for its counts.
QThreadPool& fncPool();

// Puts the calling thread below the window's priority, once for each thread. Does nothing where
// the system offers no such priority.
void subRunBelowWindow();

} // namespace backgroundpool
