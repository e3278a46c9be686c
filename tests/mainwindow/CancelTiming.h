#pragma once
// What the tests of a Cancel pressed in a status window share: the process's CPU time from the
// click to the end of the work, its bound, and the status window on screen.
#include "frmStatus.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <time.h>

// The CPU time, of all the program's threads, from a Cancel to the work's end: the photos under
// way stopping and giving their memory back, which the sanitizers' allocator makes costlier.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kLongestCancelMs = 2500;
#else
inline constexpr qint64 kLongestCancelMs = 1000;
#endif

// The CPU time the whole process has spent, in ms: all its threads, whatever waits for a core.
inline qint64 processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The status window on screen, or null.
inline frmStatus* shownStatusWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<frmStatus*>(widget); status && status->isVisible())
            return status;
    return nullptr;
}

// Calls onHide when the widget it filters is hidden.
class HideWatch : public QObject {
  public:
    std::function<void()> onHide;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Hide && onHide)
            onHide();
        return false;
    }
};
